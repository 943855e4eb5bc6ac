/*
 * Copies one open file over another in pieces of up to 64 KiB: each pread from the copy goes
 * through writeAll, and the running offset ends as the size the target is cut to before the sync.
 */
#include "shell/save/InPlaceWrite.h"
#include "shell/save/Calls.h"
#include "shell/save/SaveStream.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <unistd.h>
 #include <vector>

namespace Platform::Saving
{
    int writeInPlace (int copyFd, int targetFd)
    {
        constexpr size_t chunkSize = 1 << 16;
        std::vector<char> chunk (chunkSize);
        off_t offset = 0;

        if (::lseek (targetFd, 0, SEEK_SET) != 0)
            return errno;

        for (;;)
        {
            const auto n = ::pread (copyFd, chunk.data(), chunk.size(), offset);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
                return errno;

            if (n == 0)
                break;

            if (const auto error = writeAll (targetFd, chunk.data(), (size_t) n); error != 0)
                return error;

            offset += n;
        }

        // Cut only after the last write: 100 new bytes over an old 250 leave 150 stale ones to
        // drop.
        if (calls().ftruncate (targetFd, offset) != 0)
            return errno;

        return syncDescriptor (targetFd);
    }
}
#endif
