#include "upgrader/ToolProcess.h"

#include <algorithm>
#include <iterator>

#if JUCE_WINDOWS
 #include "shell/WindowsApi.h"
#else
 #include <cerrno>
 #include <cmath>
 #include <fcntl.h>
 #include <poll.h>
 #include <signal.h>
 #include <sys/prctl.h>
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace quorlax
{
    namespace ToolProcessImpl
    {
        constexpr size_t readChunkBytes = 64 * 1024;

        // How long what is left in the output is still read after the tool ended: its helpers
        // are ended with it, so the output closes at once unless something outside holds it.
        constexpr int drainGraceMs = 2000;

        char lowerAscii (char c)
        {
            return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c;
        }

        // Cut points may fall inside a UTF-8 sequence: drop the broken pieces at both ends.
        std::string wholeCharacters (std::string bytes)
        {
            const auto continuation = [] (char c) { return (static_cast<unsigned char> (c) & 0xC0) == 0x80; };

            size_t first = 0;
            while (first < bytes.size() && first < 3 && continuation (bytes[first]))
                ++first;
            bytes.erase (0, first);

            // A last sequence that lacks bytes: its lead byte and what follows go.
            for (size_t back = 1; back <= std::min<size_t> (4, bytes.size()); ++back)
            {
                const auto c = static_cast<unsigned char> (bytes[bytes.size() - back]);
                if ((c & 0xC0) == 0x80)
                    continue;

                const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                if (length > back)
                    bytes.erase (bytes.size() - back);
                break;
            }

            return bytes;
        }
    }

    ToolOutputKeeper::ToolOutputKeeper (const juce::StringArray& markTexts)
    {
        for (const auto& markText : markTexts)
        {
            Mark mark;
            for (const auto c : markText.toStdString())
                mark.text += ToolProcessImpl::lowerAscii (c);

            if (mark.text.empty())
                continue;

            // For each matched length, the longest proper prefix that is also a suffix of it.
            mark.next.assign (mark.text.size(), 0);
            for (size_t i = 1, k = 0; i < mark.text.size(); ++i)
            {
                while (k > 0 && mark.text[i] != mark.text[k])
                    k = mark.next[k - 1];
                if (mark.text[i] == mark.text[k])
                    ++k;
                mark.next[i] = k;
            }

            marks.push_back (std::move (mark));
        }
    }

    void ToolOutputKeeper::append (const char* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            const char c = data[i];
            ++printed;

            // Nothing is taken from a NUL to the end of its piece (see the class).
            if (c == '\0')
                restOfPieceDropped = true;

            const bool dropped = restOfPieceDropped;
            if (c == '\n' || ++pieceUsed == pieceBytes - 1)
            {
                pieceUsed = 0;
                restOfPieceDropped = false;
            }

            if (dropped)
                continue;

            tail[static_cast<size_t> (total % tailBytes)] = c;
            ++total;

            if (capturing)
            {
                if (c == '\n' || c == '\r')
                {
                    capturing = false;
                }
                else
                {
                    kept.back().bytes += c;
                    capturing = --captureLeft > 0;
                }
            }

            const char lower = ToolProcessImpl::lowerAscii (c);
            for (auto& mark : marks)
            {
                while (mark.matched > 0 && mark.text[mark.matched] != lower)
                    mark.matched = mark.next[mark.matched - 1];
                if (mark.text[mark.matched] == lower)
                    ++mark.matched;

                if (mark.matched == mark.text.size())
                {
                    onMark (mark);
                    mark.matched = mark.next[mark.matched - 1];
                }
            }

            if (c == '\n')
                lineStart = total;
        }
    }

    void ToolOutputKeeper::onMark (Mark& mark)
    {
        // A line being kept already holds the mark whole: it began at least the context before
        // the mark that started it, and this one ends later on the same line.
        if (capturing || mark.keptLines >= linesPerMark)
            return;

        ++mark.keptLines;
        const auto markStart = total - mark.text.size();
        const auto from = std::max (lineStart, markStart > contextBytes ? markStart - contextBytes : 0);
        kept.push_back ({ from, recentBytes (from) });
        captureLeft = contextBytes;
        capturing = true;
    }

    std::string ToolOutputKeeper::recentBytes (juce::uint64 from) const
    {
        std::string bytes;
        bytes.reserve (static_cast<size_t> (total - from));
        for (auto i = from; i < total; ++i)
            bytes += tail[static_cast<size_t> (i % tailBytes)];
        return bytes;
    }

    juce::String ToolOutputKeeper::text() const
    {
        const auto fromUtf8 = [] (const std::string& bytes)
        {
            return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
        };

        if (total <= tailBytes)
            return fromUtf8 (recentBytes (0));

        const auto tailStart = total - tailBytes;
        juce::String text;

        for (const auto& line : kept)
            if (line.start < tailStart)
                text << fromUtf8 (ToolProcessImpl::wholeCharacters (line.bytes)) << "\n";

        text << "[" << juce::String (static_cast<juce::int64> (tailStart)) << " bytes of the tool's output left out]\n";
        return text + fromUtf8 (ToolProcessImpl::wholeCharacters (recentBytes (tailStart)));
    }

    juce::String windowsCommandLine (const juce::StringArray& arguments)
    {
        juce::String line;

        for (int i = 0; i < arguments.size(); ++i)
        {
            const auto& arg = arguments[i];
            if (i > 0)
                line << ' ';

            if (arg.isNotEmpty() && ! arg.containsAnyOf (" \t\n\v\""))
            {
                line << arg;
                continue;
            }

            // Backslashes count only before a quote: doubled there (and before the closing quote),
            // and a quote inside the argument is escaped.
            line << '"';
            int backslashes = 0;
            for (auto p = arg.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;
                if (c == '\\')
                {
                    ++backslashes;
                    continue;
                }

                if (c == '"')
                    line << juce::String::repeatedString ("\\", backslashes * 2 + 1) << '"';
                else
                    line << juce::String::repeatedString ("\\", backslashes) << juce::String::charToString (c);

                backslashes = 0;
            }
            line << juce::String::repeatedString ("\\", backslashes * 2) << '"';
        }

        return line;
    }

   #if ! JUCE_WINDOWS
    namespace ToolProcessImpl
    {
        // How the warden of a run tells the runner how the run ended: its exit code.
        enum WardenExit : int
        {
            toolEndedByItself = 0,
            toolEndedByWarden = 1,
            toolRefusedBySystem = 2,
            toolCannotRun = 3
        };

        // Failures of the calls that start a process: the system's limits, or anything else.
        bool isSystemLimit (int error)
        {
            return error == EAGAIN || error == ENOMEM || error == EMFILE || error == ENFILE;
        }

        WardenExit notStarted (int error)
        {
            return isSystemLimit (error) ? toolRefusedBySystem : toolCannotRun;
        }

        ToolStartFailure startFailure (int error)
        {
            return isSystemLimit (error) ? ToolStartFailure::systemLimit : ToolStartFailure::cannotRun;
        }

        // The descriptor the warden watches: the runner closes its end to have the run ended now.
        constexpr int controlFd = 3;

        // How often the run's end is looked for.
        constexpr int checkEveryMs = 10;

        // Everything from here to the runner runs in the children of a threaded process, where
        // only calls that are safe after fork may be made: no allocation, no locks, no JUCE.

        // Closes every descriptor from first up.
        void closeDescriptorsFrom (int first)
        {
           #ifdef SYS_close_range
            if (syscall (SYS_close_range, static_cast<unsigned> (first), ~0u, 0u) == 0)
                return;
           #endif

            rlimit limit {};
            const auto highest = getrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                     ? static_cast<int> (std::min<rlim_t> (limit.rlim_cur, 1 << 20))
                                     : (1 << 20);
            for (int fd = first; fd < highest; ++fd)
                close (fd);
        }

        // True once the child has ended. It is left unreaped, so its process id, and with it
        // the id of its process group, stays taken until waitpid.
        bool hasEnded (pid_t pid)
        {
            siginfo_t info {};
            if (waitid (P_PID, static_cast<id_t> (pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
                return errno != EINTR;

            return info.si_pid == pid;
        }

        // Sends SIGKILL to every child of the calling (single-threaded) process, as the system
        // lists them. False when the system cannot list them.
        bool killEveryChild()
        {
            const int fd = open ("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return false;

            char buffer[256];
            pid_t child = 0;
            for (;;)
            {
                const auto n = read (fd, buffer, sizeof (buffer));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;

                // Process ids in decimal, each followed by a blank.
                for (ssize_t i = 0; i < n; ++i)
                {
                    const char c = buffer[i];
                    if (c >= '0' && c <= '9')
                    {
                        child = child * 10 + (c - '0');
                    }
                    else
                    {
                        if (child > 0)
                            kill (child, SIGKILL);
                        child = 0;
                    }
                }
            }

            if (child > 0)
                kill (child, SIGKILL);

            close (fd);
            return true;
        }

        // The warden of a run: a process between the runner and the tool that runs nothing else.
        // It is the run's subreaper: whatever the tool starts comes back to it when its parent
        // ends, also what left the tool's process group or session. Once the tool has ended, or
        // the runner has closed the control (at the time limit, or the runner is gone), it ends
        // the tool, its group and everything that came back, until nothing of the run is left.
        int wardRun (char* const* argv)
        {
            prctl (PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);

            // The tool's start reports here: its end closes at a good exec, else it carries errno.
            int startReport[2];
            if (pipe2 (startReport, O_CLOEXEC) != 0)
                return notStarted (errno);

            const auto tool = fork();
            if (tool < 0)
                return notStarted (errno);

            if (tool == 0)
            {
                // A process group of its own, so that the tool and what it starts end together.
                setpgid (0, 0);
                if (dup3 (startReport[1], controlFd, O_CLOEXEC) == controlFd)
                {
                    closeDescriptorsFrom (controlFd + 1);
                    execv (argv[0], argv);
                }
                const int error = errno;
                [[maybe_unused]] const auto written = write (controlFd, &error, sizeof (error));
                _exit (127);
            }

            // Set here too, so the group exists whichever side runs first.
            setpgid (tool, tool);

            close (startReport[1]);
            int startError = 0;
            ssize_t reported = 0;
            do
                reported = read (startReport[0], &startError, sizeof (startError));
            while (reported < 0 && errno == EINTR);
            close (startReport[0]);

            if (reported == static_cast<ssize_t> (sizeof (startError)))
            {
                while (waitpid (tool, nullptr, 0) < 0 && errno == EINTR) {}
                return notStarted (startError);
            }

            // The output is the tool's alone: it closes once the tool and what it started are gone.
            close (STDOUT_FILENO);

            auto ending = toolEndedByWarden;
            for (;;)
            {
                if (hasEnded (tool))
                {
                    ending = toolEndedByItself;
                    break;
                }

                pollfd control { controlFd, POLLIN, 0 };
                if (poll (&control, 1, checkEveryMs) > 0)
                    break;
            }

            // The group goes while the ended (unreaped) tool still holds its id.
            kill (-tool, SIGKILL);
            kill (tool, SIGKILL);

            // What is left comes here as its parents end: ended and reaped until nothing is left.
            for (;;)
            {
                const bool listed = killEveryChild();

                int status = 0;
                const auto reaped = waitpid (-1, &status, WNOHANG);
                if (reaped < 0 && errno != EINTR)
                    break;

                if (reaped == 0)
                {
                    if (! listed)
                        break;

                    poll (nullptr, 0, 1);
                }
            }

            return ending;
        }

        // Reads what the output holds, waiting at most waitMs for something to come. False once
        // the output has ended (or failed).
        bool readSome (int fd, int waitMs, std::vector<char>& buffer, ToolOutputKeeper& output)
        {
            pollfd readable { fd, POLLIN, 0 };
            const auto ready = poll (&readable, 1, waitMs);
            if (ready <= 0)
                return ready == 0 || errno == EINTR;

            const auto n = read (fd, buffer.data(), buffer.size());
            if (n < 0)
                return errno == EINTR || errno == EAGAIN;

            if (n == 0)
                return false;

            output.append (buffer.data(), static_cast<size_t> (n));
            return true;
        }
    }

    bool readRunOutput (int fd, int timeoutMs, const std::function<bool()>& runEnded, ToolOutputKeeper& output)
    {
        using namespace ToolProcessImpl;

        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
        const auto msLeft = [deadline] { return deadline - juce::Time::getMillisecondCounterHiRes(); };
        std::vector<char> buffer (readChunkBytes);
        bool outputOpen = true;
        bool ended = false;

        // The output is read while the run goes on; the run's end, not the output's, ends it.
        while (! (ended = runEnded()) && msLeft() > 0.0)
        {
            const auto waitMs = juce::jlimit (0, checkEveryMs, static_cast<int> (std::ceil (msLeft())));
            if (outputOpen)
                outputOpen = readSome (fd, waitMs, buffer, output);
            else
                poll (nullptr, 0, waitMs);
        }

        if (! ended)
            return false;

        // What the tool printed before it ended is still in the output.
        const auto drainEnd = juce::Time::getMillisecondCounterHiRes() + drainGraceMs;
        while (outputOpen && juce::Time::getMillisecondCounterHiRes() < drainEnd)
            outputOpen = readSome (fd, checkEveryMs, buffer, output);

        return true;
    }

    ToolProcessResult runToolProcess (const juce::StringArray& commandLine, int timeoutMs, ToolOutputKeeper& output)
    {
        using namespace ToolProcessImpl;
        ToolProcessResult result;

        if (commandLine.isEmpty())
            return result;

        // Everything the children need is prepared before the fork.
        std::vector<std::string> arguments;
        for (const auto& argument : commandLine)
            arguments.push_back (argument.toStdString());

        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);

        int outputEnds[2];
        if (pipe2 (outputEnds, O_CLOEXEC) != 0)
        {
            result.startFailure = startFailure (errno);
            return result;
        }

        int controlEnds[2] = { -1, -1 };
        int devNull = -1;
        const bool opened = pipe2 (controlEnds, O_CLOEXEC) == 0
                             && (devNull = open ("/dev/null", O_RDWR | O_CLOEXEC)) >= 0;
        const auto openError = errno;
        const auto warden = opened ? fork() : -1;
        const auto forkError = errno;

        if (warden == 0)
        {
            // The warden's descriptors 0 to 3, in order. The program may run without standard
            // input or output, so these ends may sit anywhere, on each other's numbers too: each
            // is first moved above them all, then put at its number by dup2, which leaves the
            // copy open across the tool's exec (an end already at its number would stay
            // close-on-exec).
            const int ends[] = { devNull, outputEnds[1], devNull, controlEnds[0] };
            int moved[std::size (ends)];
            for (size_t i = 0; i < std::size (ends); ++i)
                if ((moved[i] = fcntl (ends[i], F_DUPFD_CLOEXEC, controlFd + 1)) < 0)
                    _exit (notStarted (errno));

            for (int i = 0; i < static_cast<int> (std::size (moved)); ++i)
                if (dup2 (moved[i], i) < 0)
                    _exit (notStarted (errno));

            closeDescriptorsFrom (controlFd + 1);
            _exit (wardRun (argv.data()));
        }

        for (const int fd : { outputEnds[1], controlEnds[0], devNull })
            if (fd >= 0)
                close (fd);

        if (warden < 0)
        {
            close (outputEnds[0]);
            if (controlEnds[1] >= 0)
                close (controlEnds[1]);
            result.startFailure = startFailure (opened ? forkError : openError);
            return result;
        }

        int status = -1;   // no exit: the run did not end by itself
        bool wardenGone = false;
        const auto wardenEnded = [&]
        {
            const auto reaped = waitpid (warden, &status, WNOHANG);
            wardenGone = reaped == warden || (reaped < 0 && errno != EINTR);
            return wardenGone;
        };

        const bool inTime = readRunOutput (outputEnds[0], timeoutMs, wardenEnded, output);

        // Closing the control has the warden end the run now, if it has not ended yet.
        close (controlEnds[1]);
        while (! wardenGone)
        {
            const auto reaped = waitpid (warden, &status, 0);
            wardenGone = reaped == warden || (reaped < 0 && errno != EINTR);
        }

        close (outputEnds[0]);

        const auto ending = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        result.started = ending != toolRefusedBySystem && ending != toolCannotRun;
        result.exited = inTime && ending == toolEndedByItself;
        if (! result.started)
            result.startFailure = ending == toolRefusedBySystem ? ToolStartFailure::systemLimit
                                                                : ToolStartFailure::cannotRun;
        return result;
    }
   #else
    namespace ToolProcessImpl
    {
        struct OwnedHandle
        {
            OwnedHandle() = default;
            explicit OwnedHandle (HANDLE h) : handle (h) {}
            ~OwnedHandle() { reset(); }

            void reset (HANDLE h = nullptr)
            {
                if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
                    CloseHandle (handle);
                handle = h;
            }

            bool valid() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

            HANDLE handle = nullptr;

            JUCE_DECLARE_NON_COPYABLE (OwnedHandle)
        };

        // Reads the tool's output to its end on a thread of its own (anonymous pipes have no
        // waiting read), so that the tool's end and the time limit are watched meanwhile.
        struct OutputReader
        {
            HANDLE pipe;
            ToolOutputKeeper& output;

            static DWORD WINAPI run (LPVOID context)
            {
                auto& reader = *static_cast<OutputReader*> (context);
                std::vector<char> buffer (readChunkBytes);
                DWORD n = 0;
                while (ReadFile (reader.pipe, buffer.data(), static_cast<DWORD> (buffer.size()), &n, nullptr) && n > 0)
                    reader.output.append (buffer.data(), n);
                return 0;
            }
        };

        std::wstring wide (const juce::String& text)
        {
            return std::wstring (text.toWideCharPointer());
        }

        // The job the tool runs in: closing it, or ending it, ends every process in it.
        HANDLE createKillingJob()
        {
            const auto job = CreateJobObjectW (nullptr, nullptr);
            if (job == nullptr)
                return nullptr;

            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            if (! SetInformationJobObject (job, JobObjectExtendedLimitInformation, &limits, sizeof (limits)))
            {
                CloseHandle (job);
                return nullptr;
            }

            return job;
        }

        // Why the last call that was to start the tool failed: the system's limits, or anything else.
        ToolStartFailure lastStartFailure()
        {
            switch (GetLastError())
            {
                case ERROR_NOT_ENOUGH_MEMORY:
                case ERROR_OUTOFMEMORY:
                case ERROR_NO_SYSTEM_RESOURCES:
                case ERROR_COMMITMENT_LIMIT:
                case ERROR_NOT_ENOUGH_QUOTA:
                case ERROR_TOO_MANY_OPEN_FILES:
                    return ToolStartFailure::systemLimit;
                default:
                    return ToolStartFailure::cannotRun;
            }
        }
    }

    ToolProcessResult runToolProcess (const juce::StringArray& commandLine, int timeoutMs, ToolOutputKeeper& output)
    {
        using namespace ToolProcessImpl;
        ToolProcessResult result;

        if (commandLine.isEmpty())
            return result;

        // Whatever fails before the tool is started is told by the system's last error.
        const auto notStarted = [&result]
        {
            result.startFailure = lastStartFailure();
            return result;
        };

        OwnedHandle job (createKillingJob());
        if (! job.valid())
            return notStarted();

        // The output pipe's writing end and the empty input and error are the only handles the
        // tool inherits.
        SECURITY_ATTRIBUTES inheritable { sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE };
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        if (! CreatePipe (&readEnd, &writeEnd, &inheritable, 0))
            return notStarted();

        OwnedHandle pipeOut (readEnd), pipeIn (writeEnd);
        SetHandleInformation (readEnd, HANDLE_FLAG_INHERIT, 0);

        OwnedHandle nul (CreateFileW (L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inheritable, OPEN_EXISTING, 0, nullptr));
        if (! nul.valid())
            return notStarted();

        SIZE_T listBytes = 0;
        InitializeProcThreadAttributeList (nullptr, 1, 0, &listBytes);
        std::vector<char> listStorage (listBytes);
        auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST> (listStorage.data());
        if (! InitializeProcThreadAttributeList (attributes, 1, 0, &listBytes))
            return notStarted();

        HANDLE inherited[] = { pipeIn.handle, nul.handle };
        const bool listed = UpdateProcThreadAttribute (attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                       inherited, sizeof (inherited), nullptr, nullptr);

        STARTUPINFOEXW startup {};
        startup.StartupInfo.cb = sizeof (startup);
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = nul.handle;
        startup.StartupInfo.hStdOutput = pipeIn.handle;
        startup.StartupInfo.hStdError = nul.handle;
        startup.lpAttributeList = attributes;

        const auto program = wide (commandLine[0]);
        auto line = wide (windowsCommandLine (commandLine));
        line.push_back (L'\0');

        // Started suspended: it joins the job before it can start anything of its own.
        PROCESS_INFORMATION process {};
        const bool created = listed
                             && CreateProcessW (program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                                CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                                                nullptr, nullptr, &startup.StartupInfo, &process);
        const auto failure = created ? ToolStartFailure::none : lastStartFailure();
        DeleteProcThreadAttributeList (attributes);
        pipeIn.reset();
        nul.reset();

        if (! created)
        {
            result.startFailure = failure;
            return result;
        }

        OwnedHandle tool (process.hProcess), mainThread (process.hThread);

        // Where jobs cannot nest (before Windows 8, in a program started inside a job) the tool
        // runs without one: then only the tool itself can be ended.
        const bool inJob = AssignProcessToJobObject (job.handle, tool.handle) != FALSE;

        result.started = true;
        OutputReader reader { pipeOut.handle, output };
        OwnedHandle readerThread (CreateThread (nullptr, 0, &OutputReader::run, &reader, 0, nullptr));
        ResumeThread (mainThread.handle);

        result.exited = WaitForSingleObject (tool.handle, static_cast<DWORD> (juce::jmax (0, timeoutMs))) == WAIT_OBJECT_0;

        // Whatever the tool started goes with it, and the tool too when it is still running.
        if (inJob)
            TerminateJobObject (job.handle, 1);
        else if (! result.exited)
            TerminateProcess (tool.handle, 1);

        if (readerThread.valid())
        {
            // The output closes once its writers are gone; a reader still waiting after that is
            // held by something outside the job and is given up.
            if (WaitForSingleObject (readerThread.handle, drainGraceMs) != WAIT_OBJECT_0)
                while (WaitForSingleObject (readerThread.handle, 50) != WAIT_OBJECT_0)
                    CancelSynchronousIo (readerThread.handle);
        }
        else
        {
            // Without a reader the tool may have stopped on a full pipe: its output is lost.
            result.exited = false;
        }

        WaitForSingleObject (tool.handle, INFINITE);
        return result;
    }
   #endif
}
