/*
 * Carries a stream's bytes to a descriptor: SaveStream hands each write to writeAll, and after a
 * first error it writes nothing more.
 */
#include "shell/save/SaveStream.h"
#include "shell/save/Calls.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <utility>

namespace Platform::Saving
{
    int writeAll (int fd, const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto n = calls().write (fd, bytes, size);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return n < 0 ? errno : ENOSPC;

            // The system may take less than offered: with 60 of 100 bytes taken, the next pass
            // offers the last 40.
            bytes += n;
            size -= (size_t) n;
        }

        return 0;
    }

    int SaveStream::close()
    {
        if (fd < 0)
            return 0;

        // fd becomes -1 before the close, so the destructor's later call cannot close a number
        // that has been reused.
        return calls().close (std::exchange (fd, -1)) == 0 ? 0 : errno;
    }

    bool SaveStream::write (const void* data, size_t size)
    {
        if (failure == 0)
            failure = writeAll (fd, data, size);

        if (failure == 0)
            position += (juce::int64) size;

        return failure == 0;
    }
}
#endif
