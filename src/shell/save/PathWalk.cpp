#include "shell/save/PathWalk.h"
#include "shell/save/Calls.h"
#include "shell/save/SaveErrors.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <climits>
 #include <deque>
 #include <fcntl.h>
 #include <vector>

namespace Platform::Saving
{
    namespace
    {
        // Links followed at most, as the system does.
        constexpr int maxLinksFollowed = 40;

        // Looks taken at most before a path that keeps changing is given up.
        constexpr int maxWalkSteps = 4096;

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

        // Puts the names of a path in front of those still to walk, in order.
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

        constexpr int folderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    }

    juce::String notRegularFile (const std::string& path)
    {
        return shown (path) + " is not a regular file (a device, FIFO or socket) and was left as it is";
    }

    WalkEnd walkPath (const std::string& path, bool followLast)
    {
        WalkEnd r;
        std::deque<std::string> names;
        pushNamesInFront (names, path);

        const auto openRoot = [&r]
        {
            r.folder = Descriptor (calls().openAt (AT_FDCWD, "/", folderFlags, 0));
            r.folderPath.clear();
            return r.folder.valid();
        };

        const auto fail = [&r] (int error) { r.error = error; r.folder.reset(); return std::move (r); };
        const auto refuse = [&r] (juce::String why) { r.refusal = std::move (why); r.folder.reset(); return std::move (r); };

        if (! openRoot())
            return fail (errno);

        int links = 0;

        // A name that turns from a folder or a link into something else between its look and its
        // open or read is looked at again; a path that keeps changing is given up.
        for (int steps = 0; ! names.empty(); ++steps)
        {
            if (steps > maxWalkSteps)
                return fail (ELOOP);

            const auto name = names.front();
            names.pop_front();

            if (name == "..")
            {
                const int up = calls().openAt (r.folder.get(), "..", folderFlags, 0);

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
                const auto length = calls().readLinkAt (r.folder.get(), name.c_str(), target.data(), target.size());

                // No longer a link (EINVAL) when it was changed since its look: looked at again.
                if (length < 0 && errno == EINVAL)
                {
                    --links;
                    names.push_front (name);
                    continue;
                }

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
                    return refuse (notRegularFile (here));

                r.name = name;
                r.exists = true;
                r.info = info;
                return r;
            }

            if (! S_ISDIR (info.st_mode))
                return fail (ENOTDIR);

            const int next = calls().openAt (r.folder.get(), name.c_str(), folderFlags, 0);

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
}
#endif
