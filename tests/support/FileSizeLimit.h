#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <sys/resource.h>
#endif

namespace PlexaTest
{
    // Makes every file write of this process fail beyond a number of bytes, the way a full disk
    // does, while the object lives. Only where the system offers such a limit (not on Windows).
    class ScopedFileSizeLimit
    {
    public:
       #if ! JUCE_WINDOWS
        static constexpr bool available = true;

        explicit ScopedFileSizeLimit (juce::int64 bytes)
        {
            getrlimit (RLIMIT_FSIZE, &previous);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            auto limited = previous;
            limited.rlim_cur = (rlim_t) bytes;
            setrlimit (RLIMIT_FSIZE, &limited);
        }

        ~ScopedFileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

    private:
        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
       #else
        static constexpr bool available = false;
        explicit ScopedFileSizeLimit (juce::int64) {}
       #endif
    };
}
