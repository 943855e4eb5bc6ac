#include "support/DisplayOfItsOwn.h"

#if defined(__linux__)
 #include <cerrno>
 #include <chrono>
 #include <csignal>
 #include <cstdio>
 #include <cstdlib>

 #include <fcntl.h>
 #include <poll.h>
 #include <sys/prctl.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace PlexaTest
{
#if defined(__linux__)
    namespace PrivateXServer
    {
        // A loaded machine may take a few seconds to start the server (it compiles its keymap first).
        constexpr int startLimitMs = 20000;

        // In the child, between fork and exec: only calls that are safe there.
        [[noreturn]] void exec (char* const* arguments, int displayNumberOut, pid_t parent)
        {
            // The server ends with the test process, even when that is killed.
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit (127);

            fcntl (displayNumberOut, F_SETFD, 0);   // kept across exec: the server writes to it

            // Its notes on keymaps and fonts are of no use to a test's output.
            const int nothing = open ("/dev/null", O_RDWR);
            if (nothing >= 0)
                for (const int fd : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
                    dup2 (nothing, fd);

            execvp (arguments[0], arguments);
            _exit (127);
        }

        // The display number that the server writes once it takes connections; empty when it ends or
        // does not write it in time.
        std::string readDisplayNumber (int fd)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (startLimitMs);
            std::string number;

            for (;;)
            {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
                if (left <= 0)
                    return {};

                pollfd readable { fd, POLLIN, 0 };
                const auto ready = poll (&readable, 1, (int) left);
                if (ready < 0 && errno == EINTR)
                    continue;
                if (ready <= 0)
                    return {};

                char c = 0;
                const auto got = read (fd, &c, 1);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    return {};
                if (c == '\n')
                    return number;
                number += c;
            }
        }
    }

    DisplayOfItsOwn::DisplayOfItsOwn (bool wanted)
    {
        if (! wanted)
            return;

        int numberPipe[2];
        if (pipe2 (numberPipe, O_CLOEXEC) != 0)
            return;

        // The server picks a free display number itself (-displayfd), so servers started side by
        // side never ask for the same one.
        const auto fdText = std::to_string (numberPipe[1]);
        const char* arguments[] = { "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1280x1024x24",
                                    "-nolisten", "tcp", nullptr };

        const auto parent = getpid();
        const auto child = fork();

        if (child == 0)
            PrivateXServer::exec (const_cast<char* const*> (arguments), numberPipe[1], parent);

        close (numberPipe[1]);

        if (child < 0)
        {
            close (numberPipe[0]);
            return;
        }

        server = child;
        const auto number = PrivateXServer::readDisplayNumber (numberPipe[0]);
        close (numberPipe[0]);

        if (number.empty())
        {
            std::fprintf (stderr, "No X server of the test process's own started (Xvfb); the tests use DISPLAY.\n");
            stopServer();
            return;
        }

        if (const auto* previous = std::getenv ("DISPLAY"))
        {
            hadDisplay = true;
            previousDisplay = previous;
        }

        setenv ("DISPLAY", (":" + number).c_str(), 1);
    }

    DisplayOfItsOwn::~DisplayOfItsOwn()
    {
        if (! running())
            return;

        stopServer();

        if (hadDisplay)
            setenv ("DISPLAY", previousDisplay.c_str(), 1);
        else
            unsetenv ("DISPLAY");
    }

    void DisplayOfItsOwn::stopServer()
    {
        kill (server, SIGTERM);

        while (waitpid (server, nullptr, 0) < 0 && errno == EINTR)
        {
        }

        server = -1;
    }
#else
    DisplayOfItsOwn::DisplayOfItsOwn (bool) {}
    DisplayOfItsOwn::~DisplayOfItsOwn() {}
    void DisplayOfItsOwn::stopServer() {}
#endif
}
