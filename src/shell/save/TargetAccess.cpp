/*
 * Opens the existing target and sorts the outcome into three: an open descriptor, a refusal worded
 * for the user, or a bare errno for the caller to describe. The open for writing comes first
 * because its errno decides the path taken; the type and details are then read from the
 * descriptor, not from the name.
 */
#include "shell/save/TargetAccess.h"
#include "shell/save/Calls.h"
#include "shell/save/PathWalk.h"
#include "shell/save/SaveErrors.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/ioctl.h>

 #if JUCE_LINUX
  #include <linux/fs.h>
 #endif

namespace Platform::Saving
{
    namespace
    {
        // O_NONBLOCK keeps the open of a FIFO from waiting for its other end, and O_NOCTTY keeps a
        // terminal from becoming the program's own.
        constexpr int openFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

        // Why the system refused the file for writing although the user may write it: the lock
        // set on it, when one is (read through a descriptor for reading, where one can be had).
        juce::String lockOf (int folder, const std::string& name, const std::string& path)
        {
           #if JUCE_LINUX
            Descriptor reader (calls().openAt (folder, name.c_str(), O_RDONLY | openFlags, 0));
            int flags = 0;

            // When the flags cannot be had, the general read-only words at the end are used.
            if (reader.valid() && ::ioctl (reader.get(), FS_IOC_GETFLAGS, &flags) == 0)
            {
                if ((flags & FS_IMMUTABLE_FL) != 0)
                    return shown (path) + " is locked as immutable: no one may change it until the lock is lifted (chattr -i)";

                if ((flags & FS_APPEND_FL) != 0)
                    return shown (path) + " is locked as append-only: it may only grow until the lock is lifted (chattr -a)";
            }
           #else
            juce::ignoreUnused (folder, name);
           #endif

            return shown (path) + " is read-only: save under another name or make it writable first";
        }
    }

    OpenTarget openTarget (int folder, const std::string& name, const std::string& path)
    {
        OpenTarget t;
        t.fd = Descriptor (calls().openAt (folder, name.c_str(), O_WRONLY | openFlags, 0));
        t.writable = t.fd.valid();

        if (! t.writable)
        {
            // Kept at once, before later calls can change errno.
            const auto error = errno;

            if (error == EACCES)
            {
                t.refusal = shown (path) + " is read-only: save under another name or make it writable first";
                return t;
            }

            // Linux answers EPERM, not EACCES, for an immutable file, and for an append-only one
            // opened without O_APPEND.
            if (error == EPERM)
            {
                t.refusal = lockOf (folder, name, path);
                return t;
            }

            if (error != ETXTBSY)
            {
                t.error = error;
                return t;
            }

            // writable stays false here: the descriptor serves for reading the old file's details,
            // and the content cannot be written through it.
            t.fd = Descriptor (calls().openAt (folder, name.c_str(), O_RDONLY | openFlags, 0));

            if (! t.fd.valid())
            {
                t.error = errno;
                return t;
            }
        }

        // Another save may have replaced it since it was looked at: the one opened counts.
        if (::fstat (t.fd.get(), &t.info) != 0)
        {
            t.error = errno;
            t.fd.reset();
        }
        else if (! S_ISREG (t.info.st_mode))
        {
            // A device can open for writing without an error, so success alone does not prove a
            // regular file.
            t.refusal = notRegularFile (path);
            t.fd.reset();
        }

        return t;
    }
}
#endif
