#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <string>
 #include <sys/stat.h>

namespace Platform::Saving
{
    // True for an error by which a file system says it cannot hold a mode, owner, ACL or
    // attribute (EPERM, ENOSYS, EOPNOTSUPP): the file then stays as a plain create made it.
    bool cannotHold (int error);

    // Gives the new file at fd the old file's owner and group where the process may set them.
    // 0, or the error that must fail the save; true in kept when both are the old file's now.
    int takeOwnerAndGroup (int fd, const struct stat& old, bool& kept);

    // Gives the new file at fd the old file's (at oldFd) ACL and mode with its set-ID and sticky
    // bits, and the extended attributes a copy keeps: 0, or the error that must fail the save.
    int takePermissions (int oldFd, const struct stat& old, int fd);

    // Gives the new file at fd exactly the mode and ACL that a create with 0666 gives in the
    // folder (the umask, or the folder's default ACL), as the system itself answers for an empty
    // file made and removed at once: 0, or the error that must fail the save.
    int takeCreatedMode (int folder, const std::string& targetName, int fd);
}
#endif
