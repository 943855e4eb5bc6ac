#include "shell/FileReplacement.h"
#include "shell/Platform.h"

#include <utility>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
 #include <algorithm>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <fstream>
 #include <string>
 #include <sys/file.h>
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

        juce::File newTemporaryName (const juce::File& target, bool hidden)
        {
            return target.getSiblingFile (temporaryNamePrefix (target, hidden)
                                            + juce::String::toHexString (juce::Random().nextInt()).paddedLeft ('0', 8)
                                            + target.getFileExtension());
        }

        // Tries to make a temporary file this many times when its random name is taken.
        constexpr int temporaryNameAttempts = 16;

        // Links followed at most, as the system does.
        constexpr int maxLinksFollowed = 40;

        // The file a save goes to, or a refusal.
        struct SaveTarget
        {
            juce::File file;       // none when refused or unusable
            int mode = -1;         // the existing file's access mode, -1 when there is none
            juce::String refusal;  // why it was refused, for the user
        };

        SaveTarget refusedTarget (juce::String why)   { return { {}, -1, std::move (why) }; }

       #if ! JUCE_WINDOWS
        // The system's guard for shared folders (protected_symlinks): a link in a world-writable
        // folder with the sticky bit is followed only when it belongs to the one who follows it or
        // to the folder's owner, so no other account can lead a save to a file of the user's.
        bool systemWouldFollow (const juce::File& link, const struct stat& linkInfo)
        {
            struct stat folder {};

            if (::stat (link.getParentDirectory().getFullPathName().toRawUTF8(), &folder) != 0)
                return false;

            const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
            return ! shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folder.st_uid;
        }

        // Follows the links at the path one by one, as the system would, to a regular file or to a
        // name that does not exist yet.
        SaveTarget findSaveTarget (juce::File file)
        {
            for (int links = 0;; ++links)
            {
                const auto path = file.getFullPathName();
                struct stat info {};

                if (::lstat (path.toRawUTF8(), &info) != 0)
                    return errno == ENOENT ? SaveTarget { file, -1, {} } : SaveTarget {};

                if (S_ISREG (info.st_mode))
                    return { file, (int) (info.st_mode & 07777), {} };

                if (S_ISDIR (info.st_mode))
                    return refusedTarget (path + " is a folder");

                if (! S_ISLNK (info.st_mode))
                    return refusedTarget (path + " is not a regular file (a device, FIFO or socket) and was left as it is");

                if (links == maxLinksFollowed)
                    return refusedTarget (path + " is a link in a chain of too many links");

                if (! systemWouldFollow (file, info))
                    return refusedTarget (path + " is a link of another user's in a shared folder, which is not followed");

                file = file.getLinkedTarget();
            }
        }

        // fsync that is tried again when a signal cuts it short; 0 or the error.
        int syncDescriptor (int fd)
        {
            while (::fsync (fd) != 0)
                if (errno != EINTR)
                    return errno;

            return 0;
        }

        bool sameFile (const struct stat& a, const struct stat& b)
        {
            return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        }

        // True when the path still names the file open at fd (no one removed or replaced it).
        bool stillNamed (int fd, const juce::File& file)
        {
            struct stat open {}, named {};
            return ::fstat (fd, &open) == 0 && ::lstat (file.getFullPathName().toRawUTF8(), &named) == 0
                && sameFile (open, named);
        }

        // Writes straight to a descriptor that the replacement opened (and locked) itself, so the
        // bytes go into the file that was made private and into no other put in its place.
        class ReplacementStream final : public juce::OutputStream
        {
        public:
            explicit ReplacementStream (int fileDescriptor) : fd (fileDescriptor) {}
            ~ReplacementStream() override  { close(); }

            // False when any write or the close failed.
            bool close()
            {
                if (fd >= 0)
                    failed = (::close (std::exchange (fd, -1)) != 0) || failed;

                return ! failed;
            }

            bool hasFailed() const noexcept     { return failed; }
            int descriptor() const noexcept     { return fd; }

            // Puts the bytes on the disk.
            bool sync()
            {
                failed = failed || syncDescriptor (fd) != 0;
                return ! failed;
            }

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

        // Makes the temporary file, new and private from its first byte on, and locks it for as
        // long as the save runs. Another save's removal of leftovers may take the file between its
        // making and its lock; then the name is gone and another one is tried. -1 when it fails.
        int createLockedTemporary (const juce::File& target, bool hidden, mode_t createMode, juce::File& temporary)
        {
            for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt)
            {
                temporary = newTemporaryName (target, hidden);
                const int fd = ::open (temporary.getFullPathName().toRawUTF8(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);

                if (fd < 0)
                {
                    if (errno == EEXIST)
                        continue;

                    break;
                }

                if (::flock (fd, LOCK_EX | LOCK_NB) == 0 && stillNamed (fd, temporary))
                    return fd;

                // Taken by a removal of leftovers, which deletes it.
                ::close (fd);
            }

            temporary = juce::File();
            return -1;
        }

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

        // Syncs a folder, so a rename in it is on the disk. Some file systems cannot sync a
        // folder at all (EINVAL); there the rename is as safe as they make it.
        bool syncFolder (const juce::File& folder)
        {
            const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

            if (fd < 0)
                return false;

            const auto error = syncDescriptor (fd);
            const bool synced = error == 0 || error == EINVAL;
            ::close (fd);
            return synced;
        }

        // Removes the regular files of this user's that an interrupted save of target left
        // behind, passing over any that a running save holds locked.
        void removeLeftovers (const juce::File& target, bool hidden)
        {
            for (const auto& f : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
            {
                if (! FileReplacement::isTemporaryFileOf (f, target, hidden))
                    continue;

                const auto path = f.getFullPathName().toRawUTF8();
                struct stat named {};

                // Checked before it is opened, so no device or FIFO is ever opened.
                if (::lstat (path, &named) != 0 || ! S_ISREG (named.st_mode) || named.st_uid != ::geteuid())
                    continue;

                int fd = ::open (path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

                if (fd < 0)
                    fd = ::open (path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

                if (fd < 0)
                    continue;

                struct stat opened {};

                if (::fstat (fd, &opened) == 0 && sameFile (opened, named)
                     && ::flock (fd, LOCK_EX | LOCK_NB) == 0 && stillNamed (fd, f))
                    ::unlink (path);

                ::close (fd);
            }
        }
       #else
        SaveTarget findSaveTarget (juce::File file)
        {
            for (int i = 0; i < maxLinksFollowed && isLink (file); ++i)
                file = file.getLinkedTarget();

            if (isLink (file))
                return refusedTarget (file.getFullPathName() + " is a link in a chain of too many links");

            if (file.isDirectory())
                return refusedTarget (file.getFullPathName() + " is a folder");

            return { file, -1, {} };
        }

        // Writes to a handle that the replacement made itself. The handle shares reading and
        // deletion (so the file can be renamed while it is held), but while it is open no one can
        // open the file without sharing writing, which the removal of leftovers asks for.
        class ReplacementStream final : public juce::OutputStream
        {
        public:
            explicit ReplacementStream (HANDLE h) : handle (h) {}
            ~ReplacementStream() override  { close(); }

            bool close()
            {
                if (handle != INVALID_HANDLE_VALUE)
                    failed = (CloseHandle (std::exchange (handle, INVALID_HANDLE_VALUE)) == 0) || failed;

                return ! failed;
            }

            bool hasFailed() const noexcept     { return failed; }
            HANDLE native() const noexcept      { return handle; }

            // Puts the bytes on the disk.
            bool sync()
            {
                failed = failed || FlushFileBuffers (handle) == 0;
                return ! failed;
            }

            void flush() override {}
            juce::int64 getPosition() override  { return position; }
            bool setPosition (juce::int64) override  { return false; }

            bool write (const void* data, size_t size) override
            {
                auto* bytes = static_cast<const char*> (data);

                while (size > 0 && ! failed)
                {
                    const auto chunk = (DWORD) std::min<size_t> (size, (size_t) 1 << 30);
                    DWORD written = 0;

                    if (WriteFile (handle, bytes, chunk, &written, nullptr) == 0 || written == 0)
                    {
                        failed = true;
                        break;
                    }

                    bytes += written;
                    size -= written;
                    position += written;
                }

                return ! failed;
            }

        private:
            HANDLE handle;
            juce::int64 position = 0;
            bool failed = false;
        };

        HANDLE createLockedTemporary (const juce::File& target, bool hidden, juce::File& temporary)
        {
            for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt)
            {
                temporary = newTemporaryName (target, hidden);
                const auto handle = CreateFileW (temporary.getFullPathName().toWideCharPointer(), GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr);

                if (handle != INVALID_HANDLE_VALUE)
                    return handle;

                if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
                    break;
            }

            temporary = juce::File();
            return INVALID_HANDLE_VALUE;
        }

        // Removes files that an interrupted save of target left behind. Each is opened for
        // deletion without sharing anything, which fails while a running save holds it.
        void removeLeftovers (const juce::File& target, bool hidden)
        {
            for (const auto& f : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
            {
                if (! FileReplacement::isTemporaryFileOf (f, target, hidden) || isLink (f))
                    continue;

                const auto handle = CreateFileW (f.getFullPathName().toWideCharPointer(), DELETE, 0, nullptr, OPEN_EXISTING,
                                                 FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

                if (handle != INVALID_HANDLE_VALUE)
                    CloseHandle (handle);
            }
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
    {
        auto found = findSaveTarget (file);
        refusal = found.refusal;
        target = found.file;
        mode = found.mode;

        if (target == juce::File() || ! target.getParentDirectory().isDirectory())
            return;

        removeLeftovers (target, hidden);

       #if ! JUCE_WINDOWS
        const auto createMode = (mode_t) (mode >= 0 ? (mode & 0777) : 0600);
        const int fd = createLockedTemporary (target, hidden, createMode, temporary);

        if (fd >= 0)
            stream = std::make_unique<ReplacementStream> (fd);
       #else
        // Windows keeps no modes: the file takes the permissions of its folder, as the target did.
        const auto handle = createLockedTemporary (target, hidden, temporary);

        if (handle != INVALID_HANDLE_VALUE)
            stream = std::make_unique<ReplacementStream> (handle);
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

        auto& out = static_cast<ReplacementStream&> (*stream);

       #if ! JUCE_WINDOWS
        struct stat info {};

        // A write cut short without an error (the last one on a full disk) shows in the size.
        if (out.hasFailed() || ::fstat (out.descriptor(), &info) != 0 || (juce::int64) info.st_size != expectedSize)
            return false;

        const auto finalMode = (mode_t) (mode >= 0 ? mode : (0666 & ~currentUmask()));

        if (::fchmod (out.descriptor(), finalMode) != 0 || ! out.sync())
            return false;

        // Renamed while still locked, so no other save removes it meanwhile. rename never replaces
        // a folder, and replaces a link put there meanwhile, not its target.
        if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
            return false;

        committed = true;
        const auto closed = out.close();
        stream.reset();
        return syncFolder (target.getParentDirectory()) && closed;
       #else
        LARGE_INTEGER size {};

        if (out.hasFailed() || GetFileSizeEx (out.native(), &size) == 0 || (juce::int64) size.QuadPart != expectedSize
             || ! out.sync() || target.isDirectory())
            return false;

        // Replaced while still held, so no other save removes it meanwhile; the write-through
        // returns only when the rename is on the disk. A target held open by another program for
        // a moment (a virus scanner) is tried again a few times.
        for (int attempt = 0; attempt < 5 && ! committed; ++attempt)
        {
            if (attempt > 0)
                Sleep (100);

            committed = MoveFileExW (temporary.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        }

        const auto closed = out.close();
        stream.reset();
        return committed && closed;
       #endif
    }
}
