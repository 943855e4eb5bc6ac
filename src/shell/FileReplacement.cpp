#include "shell/FileReplacement.h"
#include "shell/Platform.h"

#include <string>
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
 #include <climits>
 #include <cstring>
 #include <deque>
 #include <dirent.h>
 #include <fcntl.h>
 #include <fstream>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <sys/xattr.h>
 #include <unistd.h>
 #include <vector>
#endif

namespace Platform
{
    namespace
    {
        // The program's own mark in its temporary files' names, before the random part.
        constexpr const char* temporaryMark = ".TaldoM-save-";
        constexpr int randomDigits = 16;

        // The longest name a file system takes, in bytes.
        constexpr size_t maxNameBytes = 255;

        // Tries to make a temporary file this many times when its random name is taken.
        constexpr int temporaryNameAttempts = 16;

        // Links followed at most, as the system does.
        constexpr int maxLinksFollowed = 40;

        // The start of the target's name that the temporary name holds: as much as fits in the
        // name limit beside the dot, the mark and the random part, cut between characters.
        std::string nameStem (const juce::String& targetName)
        {
            std::string name = targetName.toStdString();
            const auto room = maxNameBytes - 1 - std::strlen (temporaryMark) - (size_t) randomDigits;

            if (name.size() > room)
            {
                name.resize (room);

                while (! name.empty() && (((unsigned char) name.back()) & 0xC0) == 0x80)
                    name.pop_back();

                // The lead byte of the character cut short goes too.
                if (! name.empty() && (((unsigned char) name.back()) & 0x80) != 0)
                    name.pop_back();
            }

            return name;
        }

        juce::uint64 randomPart()
        {
            return (juce::uint64) juce::Random::getSystemRandom().nextInt64();
        }
    }

    juce::String FileReplacement::temporaryNameFor (const juce::String& targetName, juce::uint64 random)
    {
        return juce::String::fromUTF8 (("." + nameStem (targetName) + temporaryMark).c_str())
             + juce::String::toHexString ((juce::int64) random).paddedLeft ('0', randomDigits);
    }

    bool FileReplacement::isTemporaryNameOf (const juce::String& candidateName, const juce::String& targetName)
    {
        const auto prefix = juce::String::fromUTF8 (("." + nameStem (targetName) + temporaryMark).c_str());

        if (! candidateName.startsWith (prefix))
            return false;

        const auto random = candidateName.substring (prefix.length());
        return random.length() == randomDigits && random.containsOnly ("0123456789abcdef");
    }

   #if ! JUCE_WINDOWS
    namespace
    {
        FileReplacement::SystemCalls realCalls;
        FileReplacement::SystemCalls* currentCalls = &realCalls;

        FileReplacement::SystemCalls& calls()   { return *currentCalls; }

        // A descriptor closed with the object.
        class Descriptor
        {
        public:
            Descriptor() = default;
            explicit Descriptor (int f) : fd (f) {}
            Descriptor (Descriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
            Descriptor& operator= (Descriptor&& other) noexcept   { reset (std::exchange (other.fd, -1)); return *this; }
            ~Descriptor()   { reset(); }

            void reset (int f = -1)
            {
                if (fd >= 0)
                    ::close (fd);

                fd = f;
            }

            int get() const noexcept    { return fd; }
            bool valid() const noexcept { return fd >= 0; }

        private:
            int fd = -1;
        };

        bool sameFile (const struct stat& a, const struct stat& b)
        {
            return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        }

        // The words a user can act on for what the system reported while writing in folder.
        juce::String describeError (int error, const juce::String& folder)
        {
            switch (error)
            {
                case ENOSPC:        return "the disk that holds " + folder + " is full: free some space on it and save again";
                case EDQUOT:        return "your disk quota for " + folder + " is used up: free some space and save again";
                case EROFS:         return folder + " is on a read-only file system: save to another folder";
                case EACCES:
                case EPERM:         return "you have no permission to write in " + folder + ": save to another folder or ask for write permission";
                case ENAMETOOLONG:  return "the name is too long for the file system: save under a shorter name";
                case ENOENT:        return "the folder " + folder + " does not exist";
                case ENOTDIR:       return "a part of " + folder + " is not a folder";
                case EFBIG:         return "the file is too large for the file system of " + folder;
                case EIO:           return "the disk reported an error while writing in " + folder + ": check the disk and save again";
                default:            return "the system reported \"" + juce::String (std::strerror (error)) + "\" while writing in " + folder;
            }
        }

        // fsync that is tried again when a signal cuts it short; 0 or the error.
        int syncDescriptor (int fd)
        {
            while (calls().fsync (fd) != 0)
                if (errno != EINTR)
                    return errno;

            return 0;
        }

        // The system's guard for shared folders (protected_symlinks): a link in a world-writable
        // folder with the sticky bit is followed only when it belongs to the one who follows it or
        // to the folder's owner, so no other account can lead a save to a file of the user's.
        bool systemWouldFollow (int folder, const struct stat& linkInfo)
        {
            struct stat info {};

            if (::fstat (folder, &info) != 0)
                return false;

            const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
            return ! shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == info.st_uid;
        }

        // Splits a path into its names, in order.
        void pushNamesInFront (std::deque<std::string>& names, const std::string& path)
        {
            std::vector<std::string> parts;
            size_t start = 0;

            while (start <= path.size())
            {
                const auto end = path.find ('/', start);
                const auto part = path.substr (start, end == std::string::npos ? std::string::npos : end - start);

                if (! part.empty() && part != ".")
                    parts.push_back (part);

                if (end == std::string::npos)
                    break;

                start = end + 1;
            }

            names.insert (names.begin(), parts.begin(), parts.end());
        }

        std::string parentText (const std::string& path)
        {
            const auto slash = path.rfind ('/');
            return slash == std::string::npos || slash == 0 ? std::string() : path.substr (0, slash);
        }

        juce::String shown (const std::string& path)
        {
            return juce::String::fromUTF8 (path.empty() ? "/" : path.c_str());
        }

        // Where a save goes: the real folder (open), the name in it, and what is there now.
        struct Resolved
        {
            Descriptor folder;
            std::string folderPath;   // the real folder's path, with no link in it
            std::string name;
            bool exists = false;
            struct stat info {};
            juce::String refusal;     // why the target was refused, for the user
            int error = 0;            // what the system reported when the path could not be followed
        };

        // Follows the path as the system does, one name at a time, from the real folder that
        // holds each one; a link is read and its target followed from there. followLast false:
        // a link at the end is the file itself.
        Resolved resolve (const juce::String& path, bool followLast)
        {
            Resolved r;
            std::deque<std::string> names;
            pushNamesInFront (names, path.toStdString());

            const auto openRoot = [&r]
            {
                r.folder = Descriptor (::open ("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                r.folderPath.clear();
                return r.folder.valid();
            };

            const auto fail = [&r] (int error) { r.error = error; r.folder.reset(); return std::move (r); };
            const auto refuse = [&r] (juce::String why) { r.refusal = std::move (why); r.folder.reset(); return std::move (r); };

            if (! openRoot())
                return fail (errno);

            int links = 0;

            // A name that turns from a folder into something else between its look and its open
            // is looked at again; a path that keeps changing is given up.
            for (int steps = 0; ! names.empty(); ++steps)
            {
                if (steps > 4096)
                    return fail (ELOOP);

                const auto name = names.front();
                names.pop_front();

                if (name == "..")
                {
                    const int up = ::openat (r.folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);

                    if (up < 0)
                        return fail (errno);

                    r.folder = Descriptor (up);
                    r.folderPath = parentText (r.folderPath);
                    continue;
                }

                const bool last = names.empty();
                const auto here = r.folderPath + "/" + name;
                struct stat info {};

                if (::fstatat (r.folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                {
                    if (errno == ENOENT && last)
                    {
                        r.name = name;
                        return r;
                    }

                    return fail (errno);
                }

                if (S_ISLNK (info.st_mode) && (followLast || ! last))
                {
                    if (++links > maxLinksFollowed)
                        return refuse (shown (here) + " is a link in a chain of too many links");

                    if (! systemWouldFollow (r.folder.get(), info))
                        return refuse (shown (here) + " is a link of another user's in a shared folder, which is not followed");

                    std::string target (PATH_MAX, '\0');
                    const auto length = ::readlinkat (r.folder.get(), name.c_str(), target.data(), target.size());

                    if (length <= 0 || (size_t) length >= target.size())
                        return fail (length < 0 ? errno : ENOENT);

                    target.resize ((size_t) length);

                    if (target.front() == '/' && ! openRoot())
                        return fail (errno);

                    pushNamesInFront (names, target);
                    continue;
                }

                if (last)
                {
                    if (S_ISDIR (info.st_mode))
                        return refuse (shown (here) + " is a folder");

                    if (! S_ISREG (info.st_mode) && ! S_ISLNK (info.st_mode))
                        return refuse (shown (here) + " is not a regular file (a device, FIFO or socket) and was left as it is");

                    r.name = name;
                    r.exists = true;
                    r.info = info;
                    return r;
                }

                if (! S_ISDIR (info.st_mode))
                    return fail (ENOTDIR);

                const int next = ::openat (r.folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

                if (next < 0)
                {
                    if (errno != ENOTDIR && errno != ELOOP)
                        return fail (errno);

                    names.push_front (name);
                    continue;
                }

                r.folder = Descriptor (next);
                r.folderPath = here;
            }

            return refuse (shown (r.folderPath) + " is a folder");
        }

        // Writes straight to a descriptor that the replacement made (and locked) itself, so the
        // bytes go into the file that was made private and into no other put in its place.
        class ReplacementStream final : public juce::OutputStream
        {
        public:
            explicit ReplacementStream (int fileDescriptor) : fd (fileDescriptor) {}
            ~ReplacementStream() override  { close(); }

            // The close's own error, 0 when it closed.
            int close()
            {
                if (fd < 0)
                    return 0;

                return calls().close (std::exchange (fd, -1)) == 0 ? 0 : errno;
            }

            int error() const noexcept       { return failure; }
            int descriptor() const noexcept  { return fd; }

            void flush() override {}
            juce::int64 getPosition() override  { return position; }
            bool setPosition (juce::int64) override  { return false; }

            bool write (const void* data, size_t size) override
            {
                auto* bytes = static_cast<const char*> (data);

                while (size > 0 && failure == 0)
                {
                    const auto n = calls().write (fd, bytes, size);

                    if (n < 0 && errno == EINTR)
                        continue;

                    if (n <= 0)
                    {
                        failure = n < 0 ? errno : ENOSPC;
                        break;
                    }

                    bytes += n;
                    size -= (size_t) n;
                    position += n;
                }

                return failure == 0;
            }

        private:
            int fd;
            juce::int64 position = 0;
            int failure = 0;
        };

        // The mode bits a new file loses; read without changing it, as umask() itself would.
        mode_t currentUmask()
        {
            std::ifstream status ("/proc/self/status");
            std::string line;

            while (std::getline (status, line))
                if (line.rfind ("Umask:", 0) == 0)
                    return (mode_t) std::stoul (line.substr (6), nullptr, 8);

            // No /proc: the only other way reads it by setting it, and sets it back at once.
            const auto mask = ::umask (022);
            ::umask (mask);
            return mask;
        }

        // True when the name in the folder still leads to the file open at fd.
        bool stillNamed (int folder, const std::string& name, int fd)
        {
            struct stat open {}, named {};
            return ::fstat (fd, &open) == 0 && ::fstatat (folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
                && sameFile (open, named);
        }

        // Removes the leftovers of interrupted saves of the target: names of exactly the program's
        // form that are regular files of this user's, passing over any that a running save holds
        // locked. A folder that cannot be listed (written but not read) keeps them.
        void removeLeftovers (int folder, const std::string& targetName)
        {
            const int listing = ::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

            if (listing < 0)
                return;

            auto* dir = ::fdopendir (listing);

            if (dir == nullptr)
            {
                ::close (listing);
                return;
            }

            const auto target = juce::String::fromUTF8 (targetName.c_str());
            std::vector<std::string> candidates;

            while (auto* entry = ::readdir (dir))
                if (FileReplacement::isTemporaryNameOf (juce::String::fromUTF8 (entry->d_name), target))
                    candidates.emplace_back (entry->d_name);

            ::closedir (dir);

            for (const auto& name : candidates)
            {
                struct stat named {};

                // Checked before it is opened, so no device or FIFO is ever opened.
                if (::fstatat (folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0
                     || ! S_ISREG (named.st_mode) || named.st_uid != ::geteuid())
                    continue;

                Descriptor fd (::openat (folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));

                if (! fd.valid())
                    fd = Descriptor (::openat (folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));

                struct stat opened {};

                if (fd.valid() && ::fstat (fd.get(), &opened) == 0 && sameFile (opened, named)
                     && calls().flock (fd.get(), LOCK_EX | LOCK_NB) == 0 && stillNamed (folder, name, fd.get()))
                    ::unlinkat (folder, name.c_str(), 0);
            }
        }

        // The extended attributes of a file (the access ACL among them), read through fd, or
        // through the file's entry in /proc when fd was opened for its path only.
        struct Attributes
        {
            std::vector<std::pair<std::string, std::vector<char>>> values;
            bool read = false;
        };

        Attributes readAttributes (int fd, bool pathOnly)
        {
            Attributes result;
            const auto procPath = "/proc/self/fd/" + std::to_string (fd);

            const auto list = [&] (char* buffer, size_t size)
            {
                return pathOnly ? ::listxattr (procPath.c_str(), buffer, size) : ::flistxattr (fd, buffer, size);
            };

            const auto get = [&] (const char* name, void* buffer, size_t size)
            {
                return pathOnly ? ::getxattr (procPath.c_str(), name, buffer, size) : ::fgetxattr (fd, name, buffer, size);
            };

            auto size = list (nullptr, 0);

            if (size < 0)
            {
                // A file system without extended attributes has none to keep.
                result.read = errno == ENOTSUP;
                return result;
            }

            std::vector<char> names ((size_t) size + 1, '\0');
            size = list (names.data(), names.size());

            if (size < 0)
                return result;

            for (size_t i = 0; i < (size_t) size; i += std::strlen (names.data() + i) + 1)
            {
                const char* name = names.data() + i;
                const auto valueSize = get (name, nullptr, 0);

                if (valueSize < 0)
                    continue;

                std::vector<char> value ((size_t) valueSize);

                if (valueSize > 0 && get (name, value.data(), value.size()) != valueSize)
                    continue;

                result.values.emplace_back (name, std::move (value));
            }

            result.read = true;
            return result;
        }

        constexpr const char* accessAclName = "system.posix_acl_access";
    }

    int FileReplacement::SystemCalls::openAt (int folder, const char* name, int flags, mode_t mode)   { return ::openat (folder, name, flags, mode); }
    ssize_t FileReplacement::SystemCalls::write (int fd, const void* data, size_t size)                { return ::write (fd, data, size); }
    int FileReplacement::SystemCalls::flock (int fd, int operation)                                    { return ::flock (fd, operation); }
    int FileReplacement::SystemCalls::fsync (int fd)                                                   { return ::fsync (fd); }
    int FileReplacement::SystemCalls::renameAt (int folder, const char* from, const char* to)          { return ::renameat (folder, from, folder, to); }
    int FileReplacement::SystemCalls::close (int fd)                                                   { return ::close (fd); }

    void FileReplacement::setSystemCallsForTests (SystemCalls* c)
    {
        currentCalls = c != nullptr ? c : &realCalls;
    }

    struct FileReplacement::State
    {
        Resolved where;
        Target kind = Target::userFile;
        std::string temporaryName;
        struct stat temporaryInfo {};
        Attributes attributes;

        juce::String folderShown() const   { return shown (where.folderPath); }
    };

    FileReplacement::FileReplacement (const juce::File& file, Target kind)
        : state (std::make_unique<State>())
    {
        state->kind = kind;
        state->where = resolve (file.getFullPathName(), kind == Target::userFile);
        auto& where = state->where;

        if (! where.folder.valid())
        {
            refused = where.refusal.isNotEmpty();
            failure = refused ? where.refusal : describeError (where.error, file.getParentDirectory().getFullPathName());
            return;
        }

        // The old file's attributes, which a user's file keeps; read now, from the file checked.
        if (kind == Target::userFile && where.exists && S_ISREG (where.info.st_mode))
        {
            bool pathOnly = false;
            Descriptor old (::openat (where.folder.get(), where.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

            if (! old.valid())
            {
                pathOnly = true;
                old = Descriptor (::openat (where.folder.get(), where.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            }

            // Another save may have replaced it since it was looked at: the one opened counts.
            struct stat opened {};

            if (! old.valid() || ::fstat (old.get(), &opened) != 0)
            {
                failure = describeError (errno, state->folderShown());
                return;
            }

            if (! S_ISREG (opened.st_mode))
            {
                refused = true;
                failure = shown (where.folderPath + "/" + where.name) + " is not a regular file (a device, FIFO or socket) and was left as it is";
                return;
            }

            where.info = opened;
            state->attributes = readAttributes (old.get(), pathOnly);
        }

        calls().targetChecked();
        removeLeftovers (where.folder.get(), where.name);

        // Made new and private from its first byte on, and locked for as long as the save runs.
        // Another save's removal of leftovers may take the file between its making and its lock;
        // then the name is gone and another one is tried. A file system without locks (EOPNOTSUPP,
        // ENOLCK) is saved to without one.
        int error = EEXIST;

        for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt)
        {
            const auto name = temporaryNameFor (juce::String::fromUTF8 (where.name.c_str()), randomPart()).toStdString();
            const int fd = calls().openAt (where.folder.get(), name.c_str(),
                                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

            if (fd < 0)
            {
                error = errno;

                if (error == EEXIST)
                    continue;

                break;
            }

            const bool locked = calls().flock (fd, LOCK_EX | LOCK_NB) == 0;
            const bool held = ! locked && (errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR);

            if (! held && stillNamed (where.folder.get(), name, fd))
            {
                state->temporaryName = name;
                ::fstat (fd, &state->temporaryInfo);
                stream = std::make_unique<ReplacementStream> (fd);
                return;
            }

            // Taken by a removal of leftovers, which deletes it.
            calls().close (fd);
        }

        failure = describeError (error, state->folderShown());
    }

    FileReplacement::~FileReplacement()
    {
        discard();
    }

    // Removes the temporary file when it did not replace the target, while it is still held, and
    // only when the name still leads to it.
    void FileReplacement::discard()
    {
        if (! committed && stream != nullptr)
        {
            auto& out = static_cast<ReplacementStream&> (*stream);
            const auto& where = state->where;

            if (stillNamed (where.folder.get(), state->temporaryName, out.descriptor()))
                ::unlinkat (where.folder.get(), state->temporaryName.c_str(), 0);
        }

        stream.reset();
    }

    bool FileReplacement::commit (juce::int64 expectedSize)
    {
        if (stream == nullptr)
            return false;

        auto& out = static_cast<ReplacementStream&> (*stream);
        auto& where = state->where;
        const int fd = out.descriptor();

        const auto fail = [this] (int error)
        {
            failure = describeError (error, state->folderShown());
            discard();
            return false;
        };

        if (out.error() != 0)
            return fail (out.error());

        struct stat info {};

        if (::fstat (fd, &info) != 0)
            return fail (errno);

        // A write cut short without an error shows in the size.
        if ((juce::int64) info.st_size != expectedSize)
        {
            failure = "not all of the file could be written in " + state->folderShown() + ": check that the disk has free space and save again";
            discard();
            return false;
        }

        mode_t finalMode = 0600;

        if (state->kind == Target::userFile && where.exists)
        {
            const auto& old = where.info;

            // The old owner and group where the process may set them (a member may set the group).
            if (old.st_uid != info.st_uid || old.st_gid != info.st_gid)
                if (::fchown (fd, old.st_uid, old.st_gid) != 0)
                    ::fchown (fd, (uid_t) -1, old.st_gid);

            if (::fstat (fd, &info) != 0)
                return fail (errno);

            // The old file's ACL and other attributes; a file system may refuse some that only it
            // sets, but the access ACL must be kept or the save fails.
            if (! state->attributes.read)
                return fail (EACCES);

            int aclError = 0;
            bool hadAcl = false;

            for (const auto& [name, value] : state->attributes.values)
            {
                const bool acl = name == accessAclName;
                hadAcl = hadAcl || acl;

                if (::fsetxattr (fd, name.c_str(), value.data(), value.size(), 0) != 0 && acl)
                    aclError = errno;
            }

            // One inherited from the folder's default ACL goes, as the old file had none.
            if (! hadAcl && ::fremovexattr (fd, accessAclName) != 0 && errno != ENODATA && errno != ENOTSUP)
                aclError = errno;

            if (aclError != 0)
                return fail (aclError);

            finalMode = old.st_mode & 07777;

            // No set-ID bit on a file whose owner or group is not the old one.
            if (info.st_uid != old.st_uid)
                finalMode &= (mode_t) ~(S_ISUID | S_ISGID);

            if (info.st_gid != old.st_gid)
                finalMode &= (mode_t) ~S_ISGID;
        }
        else if (state->kind == Target::userFile)
        {
            finalMode = 0666 & ~currentUmask();
        }

        if (::fchmod (fd, finalMode) != 0)
            return fail (errno);

        if (const auto error = syncDescriptor (fd); error != 0)
            return fail (error);

        // What stands at the name now must still be a file that may be replaced.
        struct stat now {};

        if (::fstatat (where.folder.get(), where.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0
             && ! S_ISREG (now.st_mode) && ! (S_ISLNK (now.st_mode) && state->kind == Target::privateFile))
        {
            failure = shown (where.folderPath + "/" + where.name) + " was changed into something else than a file during the save and was left as it is";
            discard();
            return false;
        }

        // Renamed while still locked, so no other save removes it meanwhile.
        if (calls().renameAt (where.folder.get(), state->temporaryName.c_str(), where.name.c_str()) != 0)
            return fail (errno);

        // From here the new file is in place: the save has succeeded, whatever the close and the
        // folder's sync report. A folder that cannot be opened (written but not read) or synced
        // (EINVAL) is as safe as the file system makes it.
        committed = true;
        out.close();
        stream.reset();

        const int folder = calls().openAt (where.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);

        if (folder >= 0)
        {
            syncDescriptor (folder);
            calls().close (folder);
        }

        return true;
    }

   #else
    namespace
    {
        // The words a user can act on for what Windows reported while writing in folder.
        juce::String describeError (DWORD error, const juce::String& folder)
        {
            switch (error)
            {
                case ERROR_DISK_FULL:
                case ERROR_HANDLE_DISK_FULL:    return "the disk that holds " + folder + " is full: free some space on it and save again";
                case ERROR_WRITE_PROTECT:       return folder + " is on a write-protected disk: save to another folder";
                case ERROR_ACCESS_DENIED:       return "you have no permission to write in " + folder + ": save to another folder or ask for write permission";
                case ERROR_FILENAME_EXCED_RANGE: return "the name is too long for the file system: save under a shorter name";
                case ERROR_PATH_NOT_FOUND:      return "the folder " + folder + " does not exist";
                default:                        return "Windows reported error " + juce::String ((int) error) + " while writing in " + folder;
            }
        }

        struct SaveTarget
        {
            juce::File file;       // none when refused
            juce::String refusal;  // why it was refused, for the user
        };

        SaveTarget findSaveTarget (juce::File file, bool followLinks)
        {
            if (followLinks)
            {
                const auto walk = FileReplacement::followLinks (file, [] (const juce::File& f) { return isLink (f); },
                                                                [] (const juce::File& f) { return f.getLinkedTarget(); });

                if (walk.end == juce::File())
                    return { {}, walk.refusal };

                file = walk.end;
            }

            if (file.isDirectory())
                return { {}, file.getFullPathName() + " is a folder" };

            return { file, {} };
        }

        // Writes to a handle that the replacement made itself. The handle shares reading and
        // deletion (so the file can be renamed while it is held), but while it is open no one can
        // open the file without sharing writing, which the removal of leftovers asks for.
        class ReplacementStream final : public juce::OutputStream
        {
        public:
            explicit ReplacementStream (HANDLE h) : handle (h) {}
            ~ReplacementStream() override  { close(); }

            void close()
            {
                if (handle != INVALID_HANDLE_VALUE)
                    CloseHandle (std::exchange (handle, INVALID_HANDLE_VALUE));
            }

            DWORD error() const noexcept        { return failure; }
            HANDLE native() const noexcept      { return handle; }

            void flush() override {}
            juce::int64 getPosition() override  { return position; }
            bool setPosition (juce::int64) override  { return false; }

            bool write (const void* data, size_t size) override
            {
                auto* bytes = static_cast<const char*> (data);

                while (size > 0 && failure == 0)
                {
                    const auto chunk = (DWORD) std::min<size_t> (size, (size_t) 1 << 30);
                    DWORD written = 0;

                    if (WriteFile (handle, bytes, chunk, &written, nullptr) == 0 || written == 0)
                    {
                        failure = written == 0 && GetLastError() == 0 ? (DWORD) ERROR_DISK_FULL : GetLastError();
                        break;
                    }

                    bytes += written;
                    size -= written;
                    position += written;
                }

                return failure == 0;
            }

        private:
            HANDLE handle;
            juce::int64 position = 0;
            DWORD failure = 0;
        };

        // Removes files that an interrupted save of target left behind. Each is opened for
        // deletion without sharing anything, which fails while a running save holds it.
        void removeLeftovers (const juce::File& target)
        {
            for (const auto& f : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
            {
                if (! FileReplacement::isTemporaryNameOf (f.getFileName(), target.getFileName()) || isLink (f))
                    continue;

                const auto handle = CreateFileW (f.getFullPathName().toWideCharPointer(), DELETE, 0, nullptr, OPEN_EXISTING,
                                                 FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

                if (handle != INVALID_HANDLE_VALUE)
                    CloseHandle (handle);
            }
        }
    }

    struct FileReplacement::State
    {
        juce::File target, temporary;
        Target kind = Target::userFile;
    };

    FileReplacement::FileReplacement (const juce::File& file, Target kind)
        : state (std::make_unique<State>())
    {
        state->kind = kind;
        const auto found = findSaveTarget (file, kind == Target::userFile);
        state->target = found.file;

        if (found.file == juce::File())
        {
            refused = true;
            failure = found.refusal;
            return;
        }

        const auto folder = found.file.getParentDirectory();

        if (! folder.isDirectory())
        {
            failure = folder.exists() ? "a part of " + folder.getFullPathName() + " is not a folder"
                                      : describeError (ERROR_PATH_NOT_FOUND, folder.getFullPathName());
            return;
        }

        removeLeftovers (found.file);

        // Windows keeps no modes: the file takes the permissions of its folder, as the target did.
        DWORD error = ERROR_FILE_EXISTS;

        for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt)
        {
            const auto temporary = folder.getChildFile (temporaryNameFor (found.file.getFileName(), randomPart()));
            const auto handle = CreateFileW (temporary.getFullPathName().toWideCharPointer(), GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr);

            if (handle != INVALID_HANDLE_VALUE)
            {
                state->temporary = temporary;
                stream = std::make_unique<ReplacementStream> (handle);
                return;
            }

            error = GetLastError();

            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                break;
        }

        failure = describeError (error, folder.getFullPathName());
    }

    FileReplacement::~FileReplacement()
    {
        discard();
    }

    void FileReplacement::discard()
    {
        stream.reset();

        if (! committed && state->temporary != juce::File())
            state->temporary.deleteFile();

        state->temporary = juce::File();
    }

    bool FileReplacement::commit (juce::int64 expectedSize)
    {
        if (stream == nullptr)
            return false;

        auto& out = static_cast<ReplacementStream&> (*stream);
        const auto folder = state->target.getParentDirectory().getFullPathName();

        const auto fail = [this] (juce::String why)
        {
            failure = std::move (why);
            discard();
            return false;
        };

        if (out.error() != 0)
            return fail (describeError (out.error(), folder));

        LARGE_INTEGER size {};

        if (GetFileSizeEx (out.native(), &size) == 0 || (juce::int64) size.QuadPart != expectedSize)
            return fail ("not all of the file could be written in " + folder + ": check that the disk has free space and save again");

        if (FlushFileBuffers (out.native()) == 0)
            return fail (describeError (GetLastError(), folder));

        if (state->target.isDirectory())
            return fail (state->target.getFullPathName() + " is a folder");

        // Replaced while still held, so no other save removes it meanwhile; the write-through
        // returns only when the rename is on the disk. A target held open by another program for
        // a moment (a virus scanner) is tried again a few times.
        DWORD error = 0;

        for (int attempt = 0; attempt < 5 && ! committed; ++attempt)
        {
            if (attempt > 0)
                Sleep (100);

            committed = MoveFileExW (state->temporary.getFullPathName().toWideCharPointer(),
                                     state->target.getFullPathName().toWideCharPointer(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;

            if (! committed)
                error = GetLastError();
        }

        if (! committed)
            return fail (describeError (error, folder));

        out.close();
        stream.reset();
        return true;
    }
   #endif

    FileReplacement::LinkWalk FileReplacement::followLinks (juce::File file, const std::function<bool (const juce::File&)>& isLinkFile,
                                                            const std::function<juce::File (const juce::File&)>& linkedTarget)
    {
        for (int i = 0; i < maxLinksFollowed && isLinkFile (file); ++i)
        {
            // Windows gives back the link itself when its target is gone.
            const auto next = linkedTarget (file);

            if (next == file)
                return { {}, file.getFullPathName() + " is a link to a file that does not exist" };

            file = next;
        }

        if (isLinkFile (file))
            return { {}, file.getFullPathName() + " is a link in a chain of too many links" };

        return { file, {} };
    }

    juce::Result FileReplacement::writeWhole (const juce::File& target, const void* data, size_t size, Target kind)
    {
        FileReplacement replacement (target, kind);
        auto* out = replacement.getStream();

        if (out != nullptr)
        {
            if (size > 0)
                out->write (data, size);

            if (replacement.commit ((juce::int64) size))
                return juce::Result::ok();
        }

        return juce::Result::fail (replacement.getFailure());
    }

    bool FileReplacement::canSave (const juce::File& target)
    {
        FileReplacement probe (target);
        return probe.getStream() != nullptr || probe.refused;
    }
}
