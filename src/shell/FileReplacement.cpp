#include "shell/FileReplacement.h"
#include "shell/Platform.h"

#include <utility>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <fstream>
 #include <string>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace Platform
{
    namespace
    {
        juce::String temporaryNamePrefix (const juce::File& target, bool hidden)
        {
            return (hidden ? "." : "") + target.getFileNameWithoutExtension() + "_temp";
        }

        // The file a save goes to: the end of a chain of links, or the target itself.
        juce::File followLinks (juce::File file)
        {
            for (int i = 0; i < 40 && isLink (file); ++i)
                file = file.getLinkedTarget();

            return file;
        }

       #if ! JUCE_WINDOWS
        // Writes straight to a descriptor that the replacement opened itself, so the bytes go
        // into the file that was made private and into no other put in its place.
        class DescriptorOutputStream final : public juce::OutputStream
        {
        public:
            explicit DescriptorOutputStream (int fileDescriptor) : fd (fileDescriptor) {}
            ~DescriptorOutputStream() override  { close(); }

            // False when any write or the close failed.
            bool close()
            {
                if (fd >= 0)
                    failed = (::close (std::exchange (fd, -1)) != 0) || failed;

                return ! failed;
            }

            bool hasFailed() const noexcept     { return failed; }
            int descriptor() const noexcept     { return fd; }

            void flush() override {}
            juce::int64 getPosition() override  { return position; }
            bool setPosition (juce::int64) override  { return false; }

            bool write (const void* data, size_t size) override
            {
                auto* bytes = static_cast<const char*> (data);

                while (size > 0 && ! failed)
                {
                    const auto n = ::write (fd, bytes, size);

                    if (n < 0 && errno == EINTR)
                        continue;

                    if (n <= 0)
                    {
                        failed = true;
                        break;
                    }

                    bytes += n;
                    size -= (size_t) n;
                    position += n;
                }

                return ! failed;
            }

        private:
            int fd;
            juce::int64 position = 0;
            bool failed = false;
        };

        // The mode bits a new file loses; read without changing it, as umask() itself would.
        mode_t currentUmask()
        {
            std::ifstream status ("/proc/self/status");
            std::string line;

            while (std::getline (status, line))
                if (line.rfind ("Umask:", 0) == 0)
                    return (mode_t) std::stoul (line.substr (6), nullptr, 8);

            return 022;
        }

        // Removes files of this user's that an interrupted save of target left behind.
        void removeLeftovers (const juce::File& target, bool hidden)
        {
            for (const auto& f : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
            {
                struct stat info {};

                if (FileReplacement::isTemporaryFileOf (f, target, hidden)
                     && ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0
                     && S_ISREG (info.st_mode) && info.st_uid == ::geteuid())
                    ::unlink (f.getFullPathName().toRawUTF8());
            }
        }
       #else
        void removeLeftovers (const juce::File& target, bool hidden)
        {
            for (const auto& f : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
                if (FileReplacement::isTemporaryFileOf (f, target, hidden) && ! isLink (f))
                    f.deleteFile();
        }
       #endif
    }

    bool FileReplacement::isTemporaryFileOf (const juce::File& candidate, const juce::File& target, bool hidden)
    {
        const auto name = candidate.getFileName();
        const auto prefix = temporaryNamePrefix (target, hidden);
        const auto extension = target.getFileExtension();

        if (! name.startsWith (prefix) || ! name.endsWith (extension))
            return false;

        const auto middle = name.substring (prefix.length(), name.length() - extension.length());
        // Eight hex digits, as the random part is written, so a user's own "x_temp1" stays.
        return middle.length() == 8 && middle.containsOnly ("0123456789abcdef");
    }

    FileReplacement::FileReplacement (const juce::File& file, bool hidden)
        : target (followLinks (file))
    {
        if (target == juce::File() || isLink (target) || target.isDirectory()
             || ! target.getParentDirectory().isDirectory())
            return;

        removeLeftovers (target, hidden);

        temporary = target.getSiblingFile (temporaryNamePrefix (target, hidden)
                                             + juce::String::toHexString (juce::Random().nextInt()).paddedLeft ('0', 8)
                                             + target.getFileExtension());

       #if ! JUCE_WINDOWS
        struct stat info {};

        if (::stat (target.getFullPathName().toRawUTF8(), &info) == 0)
            mode = (int) (info.st_mode & 07777);

        // Made new (never through anything already there) and private from its first byte on.
        const auto createMode = (mode_t) (mode >= 0 ? (mode & 0777) : 0600);
        const int fd = ::open (temporary.getFullPathName().toRawUTF8(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);

        if (fd >= 0)
            stream = std::make_unique<DescriptorOutputStream> (fd);
        else
            temporary = juce::File();
       #else
        // Windows keeps no modes: the file takes the permissions of its folder, as the target did.
        auto out = std::make_unique<juce::FileOutputStream> (temporary);

        if (out->openedOk())
            stream = std::move (out);
        else
            temporary = juce::File();
       #endif
    }

    FileReplacement::~FileReplacement()
    {
        stream.reset();

        if (! committed && temporary != juce::File())
            temporary.deleteFile();
    }

    bool FileReplacement::commit (juce::int64 expectedSize)
    {
        if (stream == nullptr)
            return false;

       #if ! JUCE_WINDOWS
        auto& out = static_cast<DescriptorOutputStream&> (*stream);
        struct stat info {};

        // A write cut short without an error (the last one on a full disk) shows in the size.
        if (out.hasFailed() || ::fstat (out.descriptor(), &info) != 0 || (juce::int64) info.st_size != expectedSize)
            return false;

        const auto finalMode = (mode_t) (mode >= 0 ? mode : (0666 & ~currentUmask()));

        if (::fchmod (out.descriptor(), finalMode) != 0)
            return false;

        const auto closed = out.close();
        stream.reset();

        if (! closed)
            return false;

        // rename never replaces a folder, and replaces a link put there meanwhile, not its target.
        committed = ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
        return committed;
       #else
        auto& out = static_cast<juce::FileOutputStream&> (*stream);
        out.flush();

        if (out.getStatus().failed())
            return false;

        stream.reset();

        if (temporary.getSize() != expectedSize || target.isDirectory())
            return false;

        committed = juce::TemporaryFile (target, temporary).overwriteTargetFileWithTemporary();
        return committed;
       #endif
    }
}
