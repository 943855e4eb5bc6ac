/*
 * Makes the locked temporary file of a save and clears away those of saves that never finished.
 * The two sides meet through the lock: the maker holds it while its descriptor is open, and the
 * removal deletes only what it can lock itself. As a name can change hands between two calls, both
 * compare the open file with the one now under the name before they rely on it.
 */
#include "shell/save/TemporaryFile.h"
#include "shell/FileReplacement.h"
#include "shell/save/Calls.h"
#include "shell/save/Descriptor.h"
#include "shell/save/TemporaryName.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <vector>

namespace Platform::Saving
{
    namespace
    {
        bool sameInode (const struct stat& a, const struct stat& b)
        {
            // Inode numbers repeat across file systems, so the device must match too.
            return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        }
    }

    bool stillNamed (int folder, const std::string& name, int fd)
    {
        struct stat open {}, named {};
        // A failed look counts as no longer named, and a link put under the name is compared as
        // itself, not as the file it leads to.
        return ::fstat (fd, &open) == 0 && ::fstatat (folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && sameInode (open, named);
    }

    void removeIfStillNamed (int folder, const std::string& name, int fd)
    {
        if (stillNamed (folder, name, fd))
            ::unlinkat (folder, name.c_str(), 0);
    }

    TemporaryFile makeTemporaryFile (int folder, const std::string& targetName)
    {
        TemporaryFile made;
        made.error = EEXIST;

        for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt)
        {
            const auto name = FileReplacement::temporaryNameFor (juce::String::fromUTF8 (targetName.c_str()), randomNamePart()).toStdString();
            // O_EXCL makes a name already in use fail with EEXIST, so an existing file is never
            // opened or emptied here.
            const int fd = calls().openAt (folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

            if (fd < 0)
            {
                made.error = errno;

                if (made.error == EEXIST)
                    continue;

                return made;
            }

            const bool locked = calls().flock (fd, LOCK_EX | LOCK_NB) == 0;
            // Only these errors mean that the lock may be another's. ENOLCK, for example, leaves
            // held false, and the file is used unlocked.
            const bool held = ! locked && (errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR);

            // Checked even with the lock in hand: a removal may have deleted the name and let go
            // of its lock just before.
            if (! held && stillNamed (folder, name, fd))
            {
                // A plain number that nothing closes by itself: the caller takes it over, and
                // closing it gives up the lock.
                made.fd = fd;
                made.name = name;
                made.error = 0;
                return made;
            }

            // Taken by a removal of leftovers, which deletes it.
            calls().close (fd);
        }

        // Reached with fd -1 and error EEXIST once all attempts are used up.
        return made;
    }

    void removeLeftovers (int folder, const std::string& targetName)
    {
        const int listing = ::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (listing < 0)
            return;

        auto* dir = ::fdopendir (listing);

        // fdopendir takes listing over only when it succeeds, and closedir then closes it; after a
        // failure it is still this function's to close.
        if (dir == nullptr)
        {
            ::close (listing);
            return;
        }

        const auto target = juce::String::fromUTF8 (targetName.c_str());
        // Names are gathered first and removed after the listing is closed, so no deletion
        // disturbs readdir.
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

            // A leftover without read permission, such as mode 0200, can still be opened for
            // writing, and either descriptor can carry the lock.
            if (! fd.valid())
                fd = Descriptor (::openat (folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));

            struct stat opened {};

            // The order matters: the file opened must be the one looked at, then the lock shows
            // that no running save holds it, and only under the lock is the name checked again,
            // since a save may have renamed its file meanwhile.
            if (fd.valid() && ::fstat (fd.get(), &opened) == 0 && sameInode (opened, named)
                 && calls().flock (fd.get(), LOCK_EX | LOCK_NB) == 0 && stillNamed (folder, name, fd.get()))
                ::unlinkat (folder, name.c_str(), 0);
        }
    }
}
#endif
