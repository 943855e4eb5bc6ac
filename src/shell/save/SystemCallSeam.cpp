#include "shell/save/Calls.h"

#if ! JUCE_WINDOWS
 #include <atomic>
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <sys/xattr.h>
 #include <unistd.h>

namespace Platform
{
    using Calls = FileReplacement::SystemCalls;

    int Calls::openAt (int folder, const char* name, int flags, mode_t mode)            { return ::openat (folder, name, flags, mode); }
    ssize_t Calls::readLinkAt (int folder, const char* name, char* buffer, size_t size)  { return ::readlinkat (folder, name, buffer, size); }
    ssize_t Calls::write (int fd, const void* data, size_t size)                         { return ::write (fd, data, size); }
    int Calls::flock (int fd, int operation)                                             { return ::flock (fd, operation); }
    int Calls::fsync (int fd)                                                            { return ::fsync (fd); }
    int Calls::renameAt (int folder, const char* from, const char* to)                   { return ::renameat (folder, from, folder, to); }
    int Calls::close (int fd)                                                            { return ::close (fd); }
    int Calls::fchmod (int fd, mode_t mode)                                              { return ::fchmod (fd, mode); }
    int Calls::fchown (int fd, uid_t owner, gid_t group)                                 { return ::fchown (fd, owner, group); }
    int Calls::fsetxattr (int fd, const char* name, const void* value, size_t size)      { return ::fsetxattr (fd, name, value, size, 0); }
    int Calls::fremovexattr (int fd, const char* name)                                   { return ::fremovexattr (fd, name); }

    namespace
    {
        Calls realCalls;

        // Set by a test while a download thread may be saving: read and written whole.
        std::atomic<Calls*> currentCalls { &realCalls };
    }

    void FileReplacement::setSystemCallsForTests (SystemCalls* c)
    {
        currentCalls.store (c != nullptr ? c : &realCalls);
    }

    namespace Saving
    {
        FileReplacement::SystemCalls& calls()   { return *currentCalls.load(); }

        int syncDescriptor (int fd)
        {
            while (calls().fsync (fd) != 0)
                if (errno != EINTR)
                    return errno;

            return 0;
        }
    }
}
#endif
