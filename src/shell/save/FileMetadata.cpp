#include "shell/save/FileMetadata.h"
#include "shell/save/Calls.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstring>
 #include <fstream>
 #include <sys/xattr.h>
 #include <unistd.h>

namespace Platform::Saving
{
    namespace
    {
        constexpr const char* accessAclName = "system.posix_acl_access";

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
    }

    mode_t newFileMode()
    {
        return 0666 & ~currentUmask();
    }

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

    int keepMetadata (int fd, const struct stat& old, const Attributes& attributes)
    {
        struct stat info {};

        if (::fstat (fd, &info) != 0)
            return errno;

        // The old owner and group where the process may set them (a member may set the group).
        if (old.st_uid != info.st_uid || old.st_gid != info.st_gid)
            if (calls().fchown (fd, old.st_uid, old.st_gid) != 0)
                calls().fchown (fd, (uid_t) -1, old.st_gid);

        if (::fstat (fd, &info) != 0)
            return errno;

        // The old file's ACL and other attributes; a file system may refuse some that only it
        // sets, but the access ACL must be kept or the save fails.
        if (! attributes.read)
            return EACCES;

        int aclError = 0;
        bool hadAcl = false;

        for (const auto& [name, value] : attributes.values)
        {
            const bool acl = name == accessAclName;
            hadAcl = hadAcl || acl;

            if (calls().fsetxattr (fd, name.c_str(), value.data(), value.size()) != 0 && acl)
                aclError = errno;
        }

        // One inherited from the folder's default ACL goes, as the old file had none.
        if (! hadAcl && calls().fremovexattr (fd, accessAclName) != 0 && errno != ENODATA && errno != ENOTSUP)
            aclError = errno;

        if (aclError != 0)
            return aclError;

        auto finalMode = old.st_mode & 07777;

        // No set-ID bit on a file whose owner or group is not the old one.
        if (info.st_uid != old.st_uid)
            finalMode &= (mode_t) ~(S_ISUID | S_ISGID);

        if (info.st_gid != old.st_gid)
            finalMode &= (mode_t) ~S_ISGID;

        return calls().fchmod (fd, finalMode) == 0 ? 0 : errno;
    }
}
#endif
