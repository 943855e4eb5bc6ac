// A stand-in for the bootloader host tool, for tests. It takes the tool's arguments
//   -u [-t <ms>] -- get-property 1 | flash-erase-region <addr> <len> | write-memory <addr> <file>
//                 | read-memory <addr> <len> <file> | reset
// and answers with the tool's status lines ("Response status = ... Success." or an error) from a
// simulated unit whose state lives in files (FlashToolUnitState.h).
//
// The state folder is the folder this program sits in: a test copies the stand-in into a folder
// of its own and points the program's tool path at the copy, so tests running side by side never
// share a unit. (The arguments are the real tool's, so the folder cannot be passed as one.)

#include "FlashToolUnitState.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
 #include <fcntl.h>
 #include <io.h>
 #include <process.h>
#else
 #include <dirent.h>
 #include <unistd.h>
#endif

namespace
{
    namespace fs = std::filesystem;
    using FlashToolUnit::State;

    constexpr const char* noDevice = "Error: UsbHidPeripheral() cannot open USB HID device (vid=0x15a2, pid=0x0073, sn=).";

    fs::path ownFolder (const char* argv0)
    {
        std::error_code ec;
        auto self = fs::absolute (fs::path (argv0), ec);
        return ec ? fs::current_path() : self.parent_path();
    }

    // How long a lingering process holds the tool's output: far beyond the driver's limit in tests.
    constexpr auto lingerTime = std::chrono::seconds (20);

    long long ownProcessId()
    {
       #ifdef _WIN32
        return static_cast<long long> (_getpid());
       #else
        return static_cast<long long> (getpid());
       #endif
    }

    // Closes the standard output: the descriptor itself, not only the stream.
    void closeOutput()
    {
        std::cout.flush();
        std::fflush (stdout);
       #ifdef _WIN32
        _close (1);
       #else
        close (1);
       #endif
    }

    // What a process that a run left behind does: lives far beyond the driver's limit in tests,
    // holding the tool's output open or not.
    void stayBehind (bool keepOutput)
    {
        if (! keepOutput)
            closeOutput();
        std::this_thread::sleep_for (lingerTime);
    }

    // Starts a process that stays with the tool when the tool ends, as a tool's helper that
    // outlives it would: one that holds the tool's output open, or one that has closed it. Its id
    // is logged before the tool goes on.
    void startLingeringProcess (const char* self, const fs::path& folder, bool keepOutput)
    {
       #ifdef _WIN32
        const auto process = _spawnl (_P_NOWAIT, self, self, keepOutput ? "--linger" : "--detached", nullptr);
        if (process != -1)
            FlashToolUnit::logProcessId (folder / "children.log",
                                         static_cast<long long> (GetProcessId (reinterpret_cast<HANDLE> (process))));
       #else
        (void) self;
        const auto child = fork();
        if (child == 0)
        {
            stayBehind (keepOutput);
            _exit (0);
        }
        if (child > 0)
            FlashToolUnit::logProcessId (folder / "children.log", static_cast<long long> (child));
       #endif
    }

    // Starts a process that leaves the tool's session (and with it its process group) and closes
    // its output, then stays behind: the tool's child itself, or as a daemon is started, a child
    // of that process, which then ends. Its id is logged, and it has left, before the tool goes on.
    void startDetachedProcess (const char* self, const fs::path& folder, bool asDaemon)
    {
       #ifdef _WIN32
        (void) asDaemon;
        startLingeringProcess (self, folder, false);
       #else
        (void) self;
        int started[2];
        if (pipe (started) != 0)
            return;

        const auto child = fork();
        if (child == 0)
        {
            close (started[0]);
            setsid();

            if (asDaemon)
            {
                const auto daemon = fork();
                if (daemon == 0)
                {
                    close (started[1]);
                    stayBehind (false);
                    _exit (0);
                }
                if (daemon > 0)
                    FlashToolUnit::logProcessId (folder / "children.log", static_cast<long long> (daemon));
                _exit (0);
            }

            close (started[1]);
            stayBehind (false);
            _exit (0);
        }

        // Once every process that holds the pipe has closed it, the detached process has left.
        close (started[1]);
        char ignored = 0;
        while (child > 0 && read (started[0], &ignored, 1) > 0) {}
        close (started[0]);

        if (child > 0 && ! asDaemon)
            FlashToolUnit::logProcessId (folder / "children.log", static_cast<long long> (child));
       #endif
    }

    // Lines that hold none of the marks the driver grades by.
    void printNoise (std::uint64_t bytes)
    {
        const std::string line = "Progress: block of data passed through the link ........................................\n";
        for (std::uint64_t printed = 0; printed < bytes && std::cout; printed += line.size())
            std::cout << line;
    }

    // Prints the descriptors this process has open (on Windows: which of the handles the test
    // named in handles.txt are valid here).
    void listOpenHandles (const fs::path& folder)
    {
       #ifdef _WIN32
        std::ifstream in (folder / "handles.txt");
        unsigned long long value = 0;
        while (in >> value)
        {
            DWORD flags = 0;
            if (GetHandleInformation (reinterpret_cast<HANDLE> (static_cast<std::uintptr_t> (value)), &flags))
                std::cout << "open handle " << value << "\n";
        }
       #else
        (void) folder;
        if (auto* dir = opendir ("/proc/self/fd"))
        {
            while (const auto* entry = readdir (dir))
            {
                const std::string name (entry->d_name);
                if (! name.empty() && name[0] != '.' && std::stoi (name) != dirfd (dir))
                    std::cout << "open handle " << name << "\n";
            }
            closedir (dir);
        }
       #endif
    }

    void success (const std::string& command, const std::string& detail = {})
    {
        std::cout << "Inject command '" << command << "'\n";
        if (! detail.empty())
            std::cout << detail << "\n";
        std::cout << "Successful generic response to command '" << command << "'\n"
                  << "Response status = 0 (0x0) Success.\n";
    }

    int run (const char* self, const fs::path& folder, const std::vector<std::string>& args)
    {
        // -u [-t ms] -- command ...
        size_t i = 0;
        if (i < args.size() && args[i] == "-u")
            ++i;
        if (i + 1 < args.size() && args[i] == "-t")
            i += 2;
        if (i >= args.size() || args[i] != "--")
        {
            std::cout << "Error: expected -- before the command\n";
            return 2;
        }
        ++i;

        if (i >= args.size())
        {
            std::cout << "Error: no command\n";
            return 2;
        }

        const auto command = args[i];
        const std::vector<std::string> params (args.begin() + static_cast<std::ptrdiff_t> (i) + 1, args.end());
        auto state = State::load (folder);

        // A hanging tool: far longer than the driver's time-out in tests, and still bounded, so a
        // tool that could not be ended does not outlive its test for long.
        if (State::names (state.linger, command))
            startLingeringProcess (self, folder, true);

        if (State::names (state.leaveChild, command))
            startLingeringProcess (self, folder, false);

        if (State::names (state.detachChild, command))
            startDetachedProcess (self, folder, false);

        if (State::names (state.daemonChild, command))
            startDetachedProcess (self, folder, true);

        if (State::names (state.listHandles, command))
            listOpenHandles (folder);

        if (State::names (state.answerThenHang, command))
        {
            success (command);
            closeOutput();
            std::this_thread::sleep_for (std::chrono::seconds (10));
            return 0;
        }

        if (State::names (state.flood, command))
        {
            success (command);
            const auto end = std::chrono::steady_clock::now() + lingerTime;
            while (std::cout && std::chrono::steady_clock::now() < end)
                printNoise (1 << 20);
            return 0;
        }

        if (State::names (state.hang, command) || State::names (state.linger, command))
        {
            std::this_thread::sleep_for (std::chrono::seconds (10));
            return 1;
        }

        if (State::names (state.silent, command))
            return 0;

        // Only a unit that sits in its bootloader shows up as the tool's USB device.
        if (! state.present || ! state.bootloader)
        {
            std::cout << noDevice << "\n";
            return 1;
        }

        std::uint64_t address = 0, length = 0;

        if (command == "get-property" && params.size() == 1)
        {
            success (command, "Response word 1 = 1258488320 (0x4b020100)\nCurrent Version = K2.1.0");
            return 0;
        }

        if (command == "flash-erase-region" && params.size() == 2
            && FlashToolUnit::parseNumber (params[0], address) && FlashToolUnit::parseNumber (params[1], length)
            && FlashToolUnit::inFlash (address, length))
        {
            FlashToolUnit::eraseFlash (folder, address, length);
            success (command);
            return 0;
        }

        if (command == "write-memory" && params.size() == 2 && FlashToolUnit::parseNumber (params[0], address))
        {
            std::error_code ec;
            if (! fs::is_regular_file (params[1], ec))
            {
                std::cout << "Error: cannot open file " << params[1] << "\n";
                return 1;
            }

            auto bytes = FlashToolUnit::readFile (params[1]);
            if (state.alterImage && ! bytes.empty())
            {
                // The image file is not what the program prepared: a byte changed on its way.
                bytes[bytes.size() / 2] ^= 0x5A;
                FlashToolUnit::writeFile (params[1], bytes);
            }

            if (! FlashToolUnit::inFlash (address, bytes.size()))
            {
                std::cout << "Inject command 'write-memory'\nResponse status = 10200 (0x27d8) Memory Range Invalid\n";
                return 1;
            }

            if (state.writeError)
            {
                std::cout << "Inject command 'write-memory'\nResponse status = 105 (0x69) Flash Program Failed\n";
                return 1;
            }

            constexpr size_t linkBlockBytes = 1016;
            FlashToolUnit::writeFlash (folder, address, state.splitsWrites ? FlashToolUnit::everyOtherBlock (bytes, linkBlockBytes)
                                                                            : bytes);
            success (command, "Wrote " + std::to_string (bytes.size()) + " of " + std::to_string (bytes.size()) + " bytes.");
            return 0;
        }

        if (command == "read-memory" && params.size() == 3
            && FlashToolUnit::parseNumber (params[0], address) && FlashToolUnit::parseNumber (params[1], length)
            && FlashToolUnit::inFlash (address, length))
        {
            auto bytes = FlashToolUnit::readFlash (folder, address, length);
            if (state.readDiffers && ! bytes.empty())
                bytes[bytes.size() / 2] ^= 0x5A;

            if (! state.readWritesNoFile && ! FlashToolUnit::writeFile (params[2], bytes))
            {
                std::cout << "Error: cannot write file " << params[2] << "\n";
                return 1;
            }

            success (command, "Read " + std::to_string (length) + " of " + std::to_string (length) + " bytes.");
            return 0;
        }

        if (command == "reset" && params.empty())
        {
            // The unit leaves its bootloader and starts its firmware.
            state.bootloader = false;
            state.save (folder);
            success (command);
            return 0;
        }

        std::cout << "Error: invalid command or arguments: " << command << "\n";
        return 2;
    }
}

int main (int argc, char** argv)
{
    const auto folder = ownFolder (argv[0]);
    const std::vector<std::string> args (argv + 1, argv + argc);

    if (args.size() == 1 && (args[0] == "--linger" || args[0] == "--detached"))
    {
        stayBehind (args[0] == "--linger");
        return 0;
    }

    FlashToolUnit::logCall (folder, args);
    FlashToolUnit::logProcessId (folder / "pids.log", ownProcessId());

    std::error_code ec;
    if (fs::exists (folder / "output.txt", ec))
    {
        // Byte for byte, without Windows' line-end translation.
       #ifdef _WIN32
        _setmode (_fileno (stdout), _O_BINARY);
       #endif
        const auto text = FlashToolUnit::readFile (folder / "output.txt");
        std::cout.write (reinterpret_cast<const char*> (text.data()), static_cast<std::streamsize> (text.size()));
        return 0;
    }

    const auto result = run (argv[0], folder, args);
    printNoise (State::load (folder).noiseBytes);
    return result;
}
