/*
 * Gives a newly written file its owner, group, mode, ACL and attributes, either from an old file
 * or as a plain create would set them. Refusals that cannotHold() recognises are tolerated; other
 * errors are returned, except those from copying attributes. Ownership belongs before permissions,
 * because changing the owner can clear the set-ID bits.
 */
#include "shell/save/FileMetadata.h"
#include "shell/FileReplacement.h"
#include "shell/save/Calls.h"
#include "shell/save/Descriptor.h"
#include "shell/save/TemporaryName.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <unistd.h>

namespace Platform::Saving
{
    bool cannotHold (int error)
    {
        // ENOTSUP and EOPNOTSUPP are one value on Linux but differ on some other systems.
        return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
    }

    int takeOwnerAndGroup (int fd, const struct stat& old, bool& kept)
    {
        struct stat info {};

        if (::fstat (fd, &info) != 0)
            return errno;

        if ((old.st_uid != info.st_uid || old.st_gid != info.st_gid)
             && calls().fchown (fd, old.st_uid, old.st_gid) != 0 && ! cannotHold (errno))
            return errno;

        // A tolerated refusal leaves the owner unchanged, so kept is judged from the file's state
        // read again, not from fchown's result.
        if (::fstat (fd, &info) != 0)
            return errno;

        kept = info.st_uid == old.st_uid && info.st_gid == old.st_gid;
        return 0;
    }

    int takePermissions (int oldFd, const struct stat& old, int fd)
    {
        if (calls().copyPermissions (oldFd, fd) != 0 && ! cannotHold (errno))
            return errno;

        // Attributes that only the file system sets, or that it does not hold, may be refused.
        calls().copyAttributes (oldFd, fd);

        // The set-ID and sticky bits, which an ACL does not carry.
        if ((old.st_mode & 07000) != 0 && calls().fchmod (fd, old.st_mode & 07777) != 0 && ! cannotHold (errno))
            return errno;

        return 0;
    }

    int takeCreatedMode (int folder, const std::string& targetName, int fd)
    {
        // Starting with EEXIST lets the first pass run; afterwards only a name clash draws another
        // name, and running out of attempts returns EEXIST.
        int error = EEXIST;

        for (int attempt = 0; attempt < temporaryNameAttempts && error == EEXIST; ++attempt)
        {
            const auto name = FileReplacement::temporaryNameFor (juce::String::fromUTF8 (targetName.c_str()), randomNamePart()).toStdString();
            // O_EXCL guarantees a file made by this call, so the unlink below removes no existing
            // one.
            Descriptor probe (calls().openAt (folder, name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));

            if (! probe.valid())
            {
                error = errno;
                continue;
            }

            ::unlinkat (folder, name.c_str(), 0);
            // The probe has lost its name but stays readable through its descriptor.
            error = calls().copyPermissions (probe.get(), fd) == 0 || cannotHold (errno) ? 0 : errno;
        }

        return error;
    }
}
#endif
