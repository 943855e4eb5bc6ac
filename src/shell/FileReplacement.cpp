#include "shell/FileReplacement.h"

#if ! JUCE_WINDOWS
 #include "shell/save/Calls.h"
 #include "shell/save/FileMetadata.h"
 #include "shell/save/InPlaceWrite.h"
 #include "shell/save/PathWalk.h"
 #include "shell/save/SaveErrors.h"
 #include "shell/save/SaveStream.h"
 #include "shell/save/TargetAccess.h"
 #include "shell/save/TemporaryFile.h"

 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>

// The save on Linux and the other POSIX systems: this file only orders the steps; the path walk,
// the check of the target, the temporary file, the stream, the copy of the old file's owner,
// attributes and mode, and the write into the file itself are units of their own.

namespace Platform
{
    struct FileReplacement::State
    {
        Saving::WalkEnd where;
        Target kind = Target::userFile;
        Saving::OpenTarget old;          // the existing user's file, when there is one
        std::string temporaryName;
        bool keepTemporary = false;      // it holds the only whole copy of the new content

        // Where the temporary file is when the target's folder takes none: the temporary folder.
        Saving::Descriptor copyFolder;
        std::string copyFolderPath;

        int temporaryFolder() const                { return copyFolder.valid() ? copyFolder.get() : where.folder.get(); }
        std::string temporaryPath() const          { return (copyFolder.valid() ? copyFolderPath : where.folderPath) + "/" + temporaryName; }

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

        // A user's file is opened as it is checked, and kept open: what it keeps is read from it,
        // and content written into it goes into it.
        if (kind == Target::userFile && where.exists)
        {
            state->old = Saving::openTarget (where.folder.get(), where.name, state->targetPath());

            if (! state->old.fd.valid())
            {
                refused = state->old.refusal.isNotEmpty();
                failure = refused ? state->old.refusal : Saving::describeError (state->old.error, state->folderShown());
                return;
            }
        }

        Saving::calls().targetChecked();
        Saving::removeLeftovers (where.folder.get(), where.name);

        auto temporary = Saving::makeTemporaryFile (where.folder.get(), where.name);

        // A folder the user may not write that holds a file the user may: the private copy goes
        // into the temporary folder, and the content then into the file itself.
        if (temporary.fd < 0 && (temporary.error == EACCES || temporary.error == EPERM) && state->old.writable)
        {
            state->copyFolderPath = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName().toStdString();
            state->copyFolder = Saving::Descriptor (Saving::calls().openAt (AT_FDCWD, state->copyFolderPath.c_str(),
                                                                            O_PATH | O_DIRECTORY | O_CLOEXEC, 0));

            if (state->copyFolder.valid())
            {
                Saving::removeLeftovers (state->copyFolder.get(), where.name);
                const auto elsewhere = Saving::makeTemporaryFile (state->copyFolder.get(), where.name);

                if (elsewhere.fd >= 0)
                    temporary = elsewhere;
                else
                    state->copyFolder.reset();
            }
        }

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
    // only when the name still leads to it; kept when it holds the only whole new content.
    void FileReplacement::discard()
    {
        if (! committed && ! state->keepTemporary && stream != nullptr)
            Saving::removeIfStillNamed (state->temporaryFolder(), state->temporaryName,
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
        const bool userFile = state->kind == Target::userFile;
        const bool exists = state->old.fd.valid();

        const auto fail = [this] (int error) { return failWith (Saving::describeError (error, state->folderShown())); };

        if (out.error() != 0)
            return fail (out.error());

        struct stat info {};

        if (::fstat (fd, &info) != 0)
            return fail (errno);

        // A write cut short without an error shows in the size.
        if ((juce::int64) info.st_size != expectedSize)
            return failWith ("not all of the file could be written in " + state->folderShown() + ": check that the disk has free space and save again");

        // A file whose owner or group a new file cannot take, or whose folder takes no new file,
        // is written into: the new content first whole and synced in the private copy. A file
        // with other names is replaced at this name, so the name never shows half a write.
        bool ownerKept = true;

        if (exists)
            if (const auto error = Saving::takeOwnerAndGroup (fd, state->old.info, ownerKept); error != 0)
                return fail (error);

        if (exists && (! ownerKept || state->copyFolder.valid()))
            return writeIntoTarget();

        if (exists)
        {
            if (const auto error = Saving::takePermissions (state->old.fd.get(), state->old.info, fd); error != 0)
                return fail (error);
        }
        else if (userFile)
        {
            if (const auto error = Saving::takeCreatedMode (where.folder.get(), where.name, fd); error != 0)
                return fail (error);
        }
        else if (Saving::calls().fchmod (fd, 0600) != 0 && ! Saving::cannotHold (errno))
        {
            return fail (errno);
        }

        if (const auto error = Saving::syncDescriptor (fd); error != 0)
            return fail (error);

        // What stands at the name now must still be a file that may be replaced.
        struct stat now {};

        if (::fstatat (where.folder.get(), where.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0
             && ! S_ISREG (now.st_mode) && ! (S_ISLNK (now.st_mode) && ! userFile))
            return failWith (changedDuringSave());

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

    juce::String FileReplacement::changedDuringSave() const
    {
        return Saving::shown (state->targetPath()) + " was changed into something else than a file during the save and was left as it is";
    }

    // The content goes into the file itself once the private copy holds it whole and synced; the
    // copy goes when that write is synced, and stays, named in the failure, when it is not.
    bool FileReplacement::writeIntoTarget()
    {
        auto& out = static_cast<Saving::SaveStream&> (*stream);
        const auto& where = state->where;
        const int targetFd = state->old.fd.get();

        if (! state->old.writable)
            return failWith (Saving::describeError (ETXTBSY, state->folderShown()));

        if (const auto error = Saving::syncDescriptor (out.descriptor()); error != 0)
            return failWith (Saving::describeError (error, state->folderShown()));

        if (! Saving::stillNamed (where.folder.get(), where.name, targetFd))
            return failWith (changedDuringSave());

        if (const auto error = Saving::writeInPlace (out.descriptor(), targetFd); error != 0)
        {
            state->keepTemporary = true;
            return failWith (Saving::describeError (error, state->folderShown()) + "; the whole new content is kept in "
                             + Saving::shown (state->temporaryPath()));
        }

        committed = true;
        Saving::removeIfStillNamed (state->temporaryFolder(), state->temporaryName, out.descriptor());
        out.close();
        stream.reset();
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

    bool FileReplacement::failWith (juce::String why)
    {
        failure = std::move (why);
        discard();
        return false;
    }

    bool FileReplacement::canSave (const juce::File& target)
    {
        FileReplacement probe (target);
        return probe.getStream() != nullptr || probe.refused;
    }
}
