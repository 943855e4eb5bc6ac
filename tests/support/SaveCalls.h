#pragma once

#include "shell/FileReplacement.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <functional>
 #include <string>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <vector>

namespace PlexaTest
{
    // The system calls of the saves made while it lives: each recorded in order ("sync file",
    // "sync folder", "rename", "create", "open", "read link", "lock", "write", "truncate",
    // "close", "chmod", "chown", "permissions", "attributes"), and each one passed to the
    // system unless the test's own answer for it is set, which then stands for the system's
    // (-1 with errno set, as the system fails).
    class SaveCalls : public Platform::FileReplacement::SystemCalls
    {
    public:
        SaveCalls()   { Platform::FileReplacement::setSystemCallsForTests (this); }
        ~SaveCalls() override   { Platform::FileReplacement::setSystemCallsForTests (nullptr); }

        std::vector<std::string> seen;

        // Set to answer a call instead of the system; return 1 to let the system answer.
        std::function<int (const char* name, int flags)> create;
        std::function<int (int fd, const void* data, size_t size)> writeAnswer;
        std::function<int (int fd)> lock, sync, closeAnswer;
        std::function<int()> renameAnswer;
        std::function<void()> afterCheck;

        // Answers a change of the file's metadata or size, by the name it is recorded by
        // ("chmod", "chown", "permissions", "attributes", "truncate").
        std::function<int (const std::string& call)> change;

        // Runs just before a link is read, with the link's name.
        std::function<void (const char* name)> beforeReadLink;

        // What kind of file the descriptor is open on.
        static const char* kindOf (int fd)
        {
            struct stat info {};
            return ::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode) ? "folder" : "file";
        }

        int openAt (int folder, const char* name, int flags, mode_t mode) override
        {
            seen.push_back ((flags & O_CREAT) != 0 ? "create" : "open");

            if (create)
                if (const auto answer = create (name, flags); answer != 1)
                    return answer;

            return SystemCalls::openAt (folder, name, flags, mode);
        }

        ssize_t write (int fd, const void* data, size_t size) override
        {
            seen.push_back ("write");

            if (writeAnswer)
                if (const auto answer = writeAnswer (fd, data, size); answer != 1)
                    return answer < 0 ? answer : SystemCalls::write (fd, data, (size_t) answer);

            return SystemCalls::write (fd, data, size);
        }

        ssize_t readLinkAt (int folder, const char* name, char* buffer, size_t size) override
        {
            seen.push_back ("read link");

            if (beforeReadLink)
                beforeReadLink (name);

            return SystemCalls::readLinkAt (folder, name, buffer, size);
        }

        int fchmod (int fd, mode_t mode) override
        {
            return changed ("chmod", [&] { return SystemCalls::fchmod (fd, mode); });
        }

        int fchown (int fd, uid_t owner, gid_t group) override
        {
            return changed ("chown", [&] { return SystemCalls::fchown (fd, owner, group); });
        }

        int copyPermissions (int from, int to) override
        {
            return changed ("permissions", [&] { return SystemCalls::copyPermissions (from, to); });
        }

        int copyAttributes (int from, int to) override
        {
            return changed ("attributes", [&] { return SystemCalls::copyAttributes (from, to); });
        }

        int ftruncate (int fd, off_t size) override
        {
            return changed ("truncate", [&] { return SystemCalls::ftruncate (fd, size); });
        }

        int flock (int fd, int operation) override
        {
            seen.push_back ("lock");

            if (lock)
                if (const auto answer = lock (fd); answer != 1)
                    return answer;

            return SystemCalls::flock (fd, operation);
        }

        int fsync (int fd) override
        {
            seen.push_back (std::string ("sync ") + kindOf (fd));

            if (sync)
                if (const auto answer = sync (fd); answer != 1)
                    return answer;

            return SystemCalls::fsync (fd);
        }

        int renameAt (int folder, const char* from, const char* to) override
        {
            seen.push_back ("rename");

            if (renameAnswer)
                if (const auto answer = renameAnswer(); answer != 1)
                    return answer;

            return SystemCalls::renameAt (folder, from, to);
        }

        int close (int fd) override
        {
            seen.push_back (std::string ("close ") + kindOf (fd));
            const auto result = SystemCalls::close (fd);

            if (closeAnswer)
                if (const auto answer = closeAnswer (fd); answer != 1)
                    return answer;

            return result;
        }

        void targetChecked() override
        {
            if (afterCheck)
                afterCheck();
        }

        int changed (const std::string& call, const std::function<int()>& system)
        {
            seen.push_back (call);

            if (change)
                if (const auto answer = change (call); answer != 1)
                    return answer;

            return system();
        }

        // The recorded calls of these names only, in order.
        std::vector<std::string> only (const std::vector<std::string>& names) const
        {
            std::vector<std::string> result;

            for (const auto& call : seen)
                for (const auto& name : names)
                    if (call == name)
                        result.push_back (call);

            return result;
        }

        // Fails as the system fails: -1 with errno set.
        static int failWith (int error)
        {
            errno = error;
            return -1;
        }
    };
}
#endif
