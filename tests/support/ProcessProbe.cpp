/*
 * Asks the operating system about a process id, through a process handle on Windows and through
 * the state letter in /proc elsewhere. The timed wait polls the running check until it turns false
 * or the time is up.
 */
#include "support/ProcessProbe.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#else
 #include <fstream>
 #include <string>
#endif

namespace PlexaTest
{
   #ifdef _WIN32
    bool processRunning (long long processId)
    {
        const auto process = OpenProcess (SYNCHRONIZE, FALSE, static_cast<DWORD> (processId));
        if (process == nullptr)
            return false;

        // A wait of 0 ms returns at once, and times out only while the process has not ended.
        const bool running = WaitForSingleObject (process, 0) == WAIT_TIMEOUT;
        CloseHandle (process);
        return running;
    }

    bool processGone (long long processId)
    {
        return ! processRunning (processId);
    }
   #else
    namespace ProcessProbeImpl
    {
        // The state letter of /proc/<id>/stat ('Z' for a zombie), or 0 when there is no entry.
        char processState (long long processId)
        {
            std::ifstream in ("/proc/" + std::to_string (processId) + "/stat");
            std::string stat;
            if (! std::getline (in, stat))
                return 0;

            // The name in parentheses may hold anything: the state follows its last ")".
            const auto close = stat.rfind (')');
            // Two past the bracket skips the space: in "7 (a) b) S 1" the last ")" is at index 7,
            // so the letter is read at 9.
            return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
        }
    }

    bool processRunning (long long processId)
    {
        const auto state = ProcessProbeImpl::processState (processId);
        return state != 0 && state != 'Z' && state != 'X';
    }

    bool processGone (long long processId)
    {
        return ProcessProbeImpl::processState (processId) == 0;
    }
   #endif

    bool processStopsRunning (long long processId, int waitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitMs);
        while (processRunning (processId))
        {
            // The deadline is looked at only after a probe found the process running, so one that
            // has already ended gives true even with a wait of 0.
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        return true;
    }
}
