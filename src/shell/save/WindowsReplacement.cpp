#include "shell/FileReplacement.h"

#if JUCE_WINDOWS
 #include "shell/Platform.h"
 #include "shell/save/TemporaryName.h"

 #include "shell/WindowsApi.h"
 #include <algorithm>
 #include <utility>

// The save on Windows: the same rule with the system's own calls. A file marked read-only is
// refused; a saved file keeps its hidden, system, archive and not-indexed attributes. Windows keeps
// no modes: the new file takes the access list that its folder gives a new file, not one set on
// the old file itself.

namespace Platform
{
    namespace
    {
        // The words a user can act on for what Windows reported while writing in folder.
        juce::String describeError (DWORD error, const juce::String& folder)
        {
            switch (error)
            {
                case ERROR_DISK_FULL:
                case ERROR_HANDLE_DISK_FULL:    return "the disk that holds " + folder + " is full: free some space on it and save again";
                case ERROR_WRITE_PROTECT:       return folder + " is on a write-protected disk: save to another folder";
                case ERROR_ACCESS_DENIED:       return "you have no permission to write in " + folder + ": save to another folder or ask for write permission";
                case ERROR_FILENAME_EXCED_RANGE: return "the name is too long for the file system: save under a shorter name";
                case ERROR_PATH_NOT_FOUND:      return "the folder " + folder + " does not exist";
                default:                        return "Windows reported error " + juce::String ((int) error) + " while writing in " + folder;
            }
        }

        struct SaveTarget
        {
            juce::File file;       // none when refused
            juce::String refusal;  // why it was refused, for the user
        };

        SaveTarget findSaveTarget (juce::File file, bool followLinks)
        {
            if (followLinks)
            {
                const auto walk = FileReplacement::followLinks (file, [] (const juce::File& f) { return isLink (f); },
                                                                [] (const juce::File& f) { return f.getLinkedTarget(); });

                if (walk.end == juce::File())
                    return { {}, walk.refusal };

                file = walk.end;
            }

            if (file.isDirectory())
                return { {}, file.getFullPathName() + " is a folder" };

            return { file, {} };
        }

        // Writes to a handle that the replacement made itself. The handle shares reading and
        // deletion (so the file can be renamed while it is held), but while it is open no one can
        // open the file without sharing writing, which the removal of leftovers asks for.
        class ReplacementStream final : public juce::OutputStream
        {
        public:
            explicit ReplacementStream (HANDLE h) : handle (h) {}
            ~ReplacementStream() override  { close(); }

            void close()
            {
                if (handle != INVALID_HANDLE_VALUE)
                    CloseHandle (std::exchange (handle, INVALID_HANDLE_VALUE));
            }

            DWORD error() const noexcept        { return failure; }
            HANDLE native() const noexcept      { return handle; }

            void flush() override {}
            juce::int64 getPosition() override  { return position; }
            bool setPosition (juce::int64) override  { return false; }

            bool write (const void* data, size_t size) override
            {
                auto* bytes = static_cast<const char*> (data);

                while (size > 0 && failure == 0)
                {
                    const auto chunk = (DWORD) std::min<size_t> (size, (size_t) 1 << 30);
                    DWORD written = 0;

                    if (WriteFile (handle, bytes, chunk, &written, nullptr) == 0 || written == 0)
                    {
                        failure = written == 0 && GetLastError() == 0 ? (DWORD) ERROR_DISK_FULL : GetLastError();
                        break;
                    }

                    bytes += written;
                    size -= written;
                    position += written;
                }

                return failure == 0;
            }

        private:
            HANDLE handle;
            juce::int64 position = 0;
            DWORD failure = 0;
        };

        // Removes files that an interrupted save of target left behind. Each is opened for
        // deletion without sharing anything, which fails while a running save holds it.
        void removeLeftovers (const juce::File& target)
        {
            for (const auto& f : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
            {
                if (! FileReplacement::isTemporaryNameOf (f.getFileName(), target.getFileName()) || isLink (f))
                    continue;

                const auto handle = CreateFileW (f.getFullPathName().toWideCharPointer(), DELETE, 0, nullptr, OPEN_EXISTING,
                                                 FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

                if (handle != INVALID_HANDLE_VALUE)
                    CloseHandle (handle);
            }
        }
    }

    struct FileReplacement::State
    {
        juce::File target, temporary;
        Target kind = Target::userFile;
        DWORD keptAttributes = 0;   // the old file's attributes that the new one takes
    };

    namespace
    {
        // The attributes a saved file keeps; read-only is refused before, and the others
        // (compressed, encrypted, sparse) are the folder's or the file system's to give.
        constexpr DWORD attributesKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
                                       | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    }

    FileReplacement::FileReplacement (const juce::File& file, Target kind)
        : state (std::make_unique<State>())
    {
        state->kind = kind;
        const auto found = findSaveTarget (file, kind == Target::userFile);
        state->target = found.file;

        if (found.file == juce::File())
        {
            refused = true;
            failure = found.refusal;
            return;
        }

        const auto folder = found.file.getParentDirectory();

        if (! folder.isDirectory())
        {
            failure = folder.exists() ? "a part of " + folder.getFullPathName() + " is not a folder"
                                      : describeError (ERROR_PATH_NOT_FOUND, folder.getFullPathName());
            return;
        }

        // A file the user marked read-only is refused as a read-only file is everywhere else.
        const auto attributes = GetFileAttributesW (found.file.getFullPathName().toWideCharPointer());

        if (kind == Target::userFile && attributes != INVALID_FILE_ATTRIBUTES)
        {
            if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
            {
                refused = true;
                failure = found.file.getFullPathName() + " is read-only: save under another name or make it writable first";
                return;
            }

            state->keptAttributes = attributes & attributesKept;
        }

        removeLeftovers (found.file);

        // Windows keeps no modes: the file takes the permissions of its folder, as the target did.
        DWORD error = ERROR_FILE_EXISTS;

        for (int attempt = 0; attempt < Saving::temporaryNameAttempts; ++attempt)
        {
            const auto temporary = folder.getChildFile (temporaryNameFor (found.file.getFileName(), Saving::randomNamePart()));
            const auto handle = CreateFileW (temporary.getFullPathName().toWideCharPointer(), GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr);

            if (handle != INVALID_HANDLE_VALUE)
            {
                state->temporary = temporary;
                stream = std::make_unique<ReplacementStream> (handle);
                return;
            }

            error = GetLastError();

            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                break;
        }

        failure = describeError (error, folder.getFullPathName());
    }

    FileReplacement::~FileReplacement()
    {
        discard();
    }

    void FileReplacement::discard()
    {
        stream.reset();

        if (! committed && state->temporary != juce::File())
            state->temporary.deleteFile();

        state->temporary = juce::File();
    }

    bool FileReplacement::commit (juce::int64 expectedSize)
    {
        if (stream == nullptr)
            return false;

        auto& out = static_cast<ReplacementStream&> (*stream);
        const auto folder = state->target.getParentDirectory().getFullPathName();

        if (out.error() != 0)
            return failWith (describeError (out.error(), folder));

        LARGE_INTEGER size {};

        if (GetFileSizeEx (out.native(), &size) == 0 || (juce::int64) size.QuadPart != expectedSize)
            return failWith ("not all of the file could be written in " + folder + ": check that the disk has free space and save again");

        if (FlushFileBuffers (out.native()) == 0)
            return failWith (describeError (GetLastError(), folder));

        if (state->target.isDirectory())
            return failWith (state->target.getFullPathName() + " is a folder");

        if (state->keptAttributes != 0)
        {
            FILE_BASIC_INFO basic {};
            basic.FileAttributes = state->keptAttributes;
            SetFileInformationByHandle (out.native(), FileBasicInfo, &basic, sizeof (basic));
        }

        // Replaced while still held, so no other save removes it meanwhile; the write-through
        // returns only when the rename is on the disk. A target held open by another program for
        // a moment (a virus scanner) is tried again a few times.
        DWORD error = 0;

        for (int attempt = 0; attempt < 5 && ! committed; ++attempt)
        {
            if (attempt > 0)
                Sleep (100);

            committed = MoveFileExW (state->temporary.getFullPathName().toWideCharPointer(),
                                     state->target.getFullPathName().toWideCharPointer(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;

            if (! committed)
                error = GetLastError();
        }

        if (! committed)
            return failWith (describeError (error, folder));

        out.close();
        stream.reset();
        return true;
    }
}
#endif
