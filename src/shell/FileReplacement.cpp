#include "shell/FileReplacement.h"

#if ! JUCE_WINDOWS
 #include "shell/save/Calls.h"
 #include "shell/save/FileMetadata.h"
 #include "shell/save/PathWalk.h"
 #include "shell/save/SaveErrors.h"
 #include "shell/save/SaveStream.h"
 #include "shell/save/TemporaryFile.h"

 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>

// The save on Linux and the other POSIX systems: this file only orders the steps; the path walk,
// the temporary file, the stream and the copy of the old file's owner, attributes and mode are
// units of their own.

namespace Platform
{
    struct FileReplacement::State
    {
        Saving::WalkEnd where;
        Target kind = Target::userFile;
        std::string temporaryName;
        Saving::Attributes attributes;

        juce::String folderShown() const   { return Saving::shown (where.folderPath); }
        std::string targetPath() const     { return where.folderPath + "/" + where.name; }
    };

    FileReplacement::FileReplacement (const juce::File& file, Target kind)
        : state (std::make_unique<State>())
    {
        state->kind = kind;
        state->where = Saving::walkPath (file.getFullPathName().toStdString(), kind == Target::userFile);
        auto& where = state->where;

        if (! where.folder.valid())
        {
            refused = where.refusal.isNotEmpty();
            failure = refused ? where.refusal : Saving::describeError (where.error, file.getParentDirectory().getFullPathName());
            return;
        }

        // The old file's attributes, which a user's file keeps; read now, from the file checked.
        if (kind == Target::userFile && where.exists && S_ISREG (where.info.st_mode))
        {
            bool pathOnly = false;
            Saving::Descriptor old (::openat (where.folder.get(), where.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

            if (! old.valid())
            {
                pathOnly = true;
                old = Saving::Descriptor (::openat (where.folder.get(), where.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            }

            // Another save may have replaced it since it was looked at: the one opened counts.
            struct stat opened {};

            if (! old.valid() || ::fstat (old.get(), &opened) != 0)
            {
                failure = Saving::describeError (errno, state->folderShown());
                return;
            }

            if (! S_ISREG (opened.st_mode))
            {
                refused = true;
                failure = Saving::notRegularFile (state->targetPath());
                return;
            }

            where.info = opened;
            state->attributes = Saving::readAttributes (old.get(), pathOnly);
        }

        Saving::calls().targetChecked();
        Saving::removeLeftovers (where.folder.get(), where.name);

        const auto temporary = Saving::makeTemporaryFile (where.folder.get(), where.name);

        if (temporary.fd < 0)
        {
            failure = Saving::describeError (temporary.error, state->folderShown());
            return;
        }

        state->temporaryName = temporary.name;
        stream = std::make_unique<Saving::SaveStream> (temporary.fd);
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
            Saving::removeIfStillNamed (state->where.folder.get(), state->temporaryName,
                                        static_cast<Saving::SaveStream&> (*stream).descriptor());

        stream.reset();
    }

    bool FileReplacement::commit (juce::int64 expectedSize)
    {
        if (stream == nullptr)
            return false;

        auto& out = static_cast<Saving::SaveStream&> (*stream);
        auto& where = state->where;
        const int fd = out.descriptor();

        const auto failWith = [this] (juce::String why)
        {
            failure = std::move (why);
            discard();
            return false;
        };

        const auto fail = [this, &failWith] (int error) { return failWith (Saving::describeError (error, state->folderShown())); };

        if (out.error() != 0)
            return fail (out.error());

        struct stat info {};

        if (::fstat (fd, &info) != 0)
            return fail (errno);

        // A write cut short without an error shows in the size.
        if ((juce::int64) info.st_size != expectedSize)
            return failWith ("not all of the file could be written in " + state->folderShown() + ": check that the disk has free space and save again");

        if (state->kind == Target::userFile && where.exists)
        {
            if (const auto error = Saving::keepMetadata (fd, where.info, state->attributes); error != 0)
                return fail (error);
        }
        else if (Saving::calls().fchmod (fd, state->kind == Target::userFile ? Saving::newFileMode() : 0600) != 0)
        {
            return fail (errno);
        }

        if (const auto error = Saving::syncDescriptor (fd); error != 0)
            return fail (error);

        // What stands at the name now must still be a file that may be replaced.
        struct stat now {};

        if (::fstatat (where.folder.get(), where.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0
             && ! S_ISREG (now.st_mode) && ! (S_ISLNK (now.st_mode) && state->kind == Target::privateFile))
            return failWith (Saving::shown (state->targetPath()) + " was changed into something else than a file during the save and was left as it is");

        // Renamed while still locked, so no other save removes it meanwhile.
        if (Saving::calls().renameAt (where.folder.get(), state->temporaryName.c_str(), where.name.c_str()) != 0)
            return fail (errno);

        // From here the new file is in place: the save has succeeded, whatever the close and the
        // folder's sync report. A folder that cannot be opened (written but not read) or synced
        // (EINVAL) is as safe as the file system makes it.
        committed = true;
        out.close();
        stream.reset();

        const int folder = Saving::calls().openAt (where.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);

        if (folder >= 0)
        {
            Saving::syncDescriptor (folder);
            Saving::calls().close (folder);
        }

        return true;
    }
}
#endif

namespace Platform
{
    FileReplacement::LinkWalk FileReplacement::followLinks (juce::File file, const std::function<bool (const juce::File&)>& isLinkFile,
                                                            const std::function<juce::File (const juce::File&)>& linkedTarget)
    {
        // Links followed at most, as the system does.
        constexpr int maxLinksFollowed = 40;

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
