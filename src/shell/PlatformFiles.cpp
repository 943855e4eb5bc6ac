/*
 * Reads a file into the caller's block, with one body for POSIX systems and one for Windows. Both
 * empty the block first, check the file's kind and size before allocating, and leave the block
 * empty on any result but ok. A missing file gives failed in the POSIX body and notRegularFile in
 * the Windows one.
 */
#include "shell/Platform.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace Platform
{
   #if ! JUCE_WINDOWS
    FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& contents)
    {
        contents.reset();

        // Opened without waiting for a writer (a pipe would block in open), then checked on the
        // descriptor itself, so the file cannot be swapped between the check and the read.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
            return FileRead::failed;

        struct stat info {};
        auto result = FileRead::ok;

        if (::fstat (fd, &info) != 0)
            result = FileRead::failed;
        else if (! S_ISREG (info.st_mode))
            result = FileRead::notRegularFile;
        else if ((juce::int64) info.st_size > maxBytes)
            result = FileRead::tooLarge;

        if (result == FileRead::ok)
        {
            const auto size = (size_t) info.st_size;
            contents.setSize (size, false);
            size_t done = 0;

            // A file that grows while it is read counts as too large; one that shrinks ends early.
            while (done < size)
            {
                // One read may deliver less than was asked for, so each pass writes at offset done
                // and asks for the rest.
                const auto n = ::read (fd, static_cast<char*> (contents.getData()) + done, size - done);

                if (n < 0 && errno == EINTR)
                    continue;

                if (n <= 0)
                    break;

                done += (size_t) n;
            }

            char extra = 0;

            // If the size was 10 and 6 bytes came, the block is cut to 6 and the result stays ok.
            // If all 10 came and an eleventh can be read, the result is tooLarge, even when
            // maxBytes is higher.
            if (done < size)
                contents.setSize (done);
            else if (::read (fd, &extra, 1) > 0)
                result = FileRead::tooLarge;
        }

        ::close (fd);

        if (result != FileRead::ok)
            contents.reset();

        return result;
    }

   #else
    FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& contents)
    {
        contents.reset();

        if (! file.existsAsFile())
            return FileRead::notRegularFile;

        juce::FileInputStream in (file);

        if (! in.openedOk())
            return FileRead::failed;

        const auto size = in.getTotalLength();

        if (size > maxBytes)
            return FileRead::tooLarge;

        contents.setSize ((size_t) size, false);
        const auto n = in.read (contents.getData(), (int) size);

        if (n < 0)
        {
            contents.reset();
            return FileRead::failed;
        }

        // The block was sized without being cleared, so it is cut to the bytes that arrived.
        contents.setSize ((size_t) n);
        return FileRead::ok;
    }
   #endif
}
