/*
 * Puts the save's system calls behind an object that can be exchanged. The default methods pass
 * straight to the system, and calls() hands out whichever object is current, so code that goes
 * through it can be made to fail on purpose. The two copy methods follow the same convention as
 * the plain calls, -1 with errno set, which on Linux takes a small adapter around the error
 * callback of the ACL and attribute libraries.
 */
#include "shell/save/Calls.h"

#if ! JUCE_WINDOWS
 #include <atomic>
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <sys/xattr.h>
 #include <unistd.h>

 #if JUCE_LINUX
  #include <acl/libacl.h>
  #include <attr/error_context.h>
  #include <attr/libattr.h>
  #include <cstring>
 #endif

namespace Platform
{
    using Calls = FileReplacement::SystemCalls;

    int Calls::openAt (int folder, const char* name, int flags, mode_t mode)            { return ::openat (folder, name, flags, mode); }
    ssize_t Calls::readLinkAt (int folder, const char* name, char* buffer, size_t size)  { return ::readlinkat (folder, name, buffer, size); }
    ssize_t Calls::write (int fd, const void* data, size_t size)                         { return ::write (fd, data, size); }
    int Calls::flock (int fd, int operation)                                             { return ::flock (fd, operation); }
    int Calls::fsync (int fd)                                                            { return ::fsync (fd); }
    // One folder descriptor serves both names, so a rename stays inside that folder.
    int Calls::renameAt (int folder, const char* from, const char* to)                   { return ::renameat (folder, from, folder, to); }
    int Calls::close (int fd)                                                            { return ::close (fd); }
    int Calls::fchmod (int fd, mode_t mode)                                              { return ::fchmod (fd, mode); }
    int Calls::fchown (int fd, uid_t owner, gid_t group)                                 { return ::fchown (fd, owner, group); }
    int Calls::ftruncate (int fd, off_t size)                                            { return ::ftruncate (fd, size); }

    namespace
    {
       #if JUCE_LINUX
        // Keeps the errno of the first failure the copy reports; the words are the save's own.
        struct FirstError final : error_context
        {
            int first = 0;

            // The libraries report each failure through this function pointer, not only through
            // their return value.
            FirstError() : error_context {}   { error = noteError; }

            static void noteError (error_context* context, const char*, ...)
            {
                // The cast holds because the two copy methods below pass a FirstError as the
                // context; another kind of context must not reach this function.
                auto& self = static_cast<FirstError&> (*context);

                // Later failures leave it alone: EPERM on one attribute followed by ENOSPC on the
                // next still gives EPERM.
                if (self.first == 0)
                    self.first = errno;
            }

            // -1 with errno set to the first failure's for a copy that failed.
            int result (int status) const
            {
                if (status == 0)
                    return 0;

                const auto last = errno;
                // The noted error wins, then the errno left by the call, then EIO, so a failure
                // never reaches the caller with errno 0.
                errno = first != 0 ? first : (last != 0 ? last : EIO);
                return -1;
            }
        };

        // What a copy keeps: as /etc/xattr.conf says (no ACLs, which the permissions carry, nor
        // what only the kernel writes), and never a file capability, which new content loses.
        int copiedAttribute (const char* name, error_context* context)
        {
            // Nonzero means copy. For the capability strcmp gives 0, so the answer is no before
            // the configuration is asked.
            return std::strcmp (name, "security.capability") != 0 && attr_copy_check_permissions (name, context) != 0;
        }
       #endif

        Calls realCalls;

        // Set by a test while a download thread may be saving: read and written whole.
        std::atomic<Calls*> currentCalls { &realCalls };
    }

   #if JUCE_LINUX
    int Calls::copyPermissions (int from, int to)
    {
        FirstError context;
        return context.result (::perm_copy_fd ("", from, "", to, &context));
    }

    int Calls::copyAttributes (int from, int to)
    {
        FirstError context;
        return context.result (::attr_copy_fd ("", from, "", to, copiedAttribute, &context));
    }
   #else
    int Calls::copyPermissions (int from, int to)
    {
        struct stat info {};
        // The mask drops the file type and keeps the permission, set-ID and sticky bits: a mode of
        // 0100644 is applied as 0644.
        return ::fstat (from, &info) == 0 ? ::fchmod (to, info.st_mode & 07777) : -1;
    }

    int Calls::copyAttributes (int, int)   { return 0; }
   #endif

    void FileReplacement::setSystemCallsForTests (SystemCalls* c)
    {
        // Null brings the real calls back. Only the pointer is stored, so the object must live
        // until it is exchanged and no save still uses it.
        currentCalls.store (c != nullptr ? c : &realCalls);
    }

    namespace Saving
    {
        // Loaded anew at each use, so an exchange takes effect at the next call, even in the
        // middle of a save.
        FileReplacement::SystemCalls& calls()   { return *currentCalls.load(); }

        int syncDescriptor (int fd)
        {
            // A sync broken off by a signal is started again; another error ends the loop and is
            // returned.
            while (calls().fsync (fd) != 0)
                if (errno != EINTR)
                    return errno;

            return 0;
        }
    }
}
#endif
