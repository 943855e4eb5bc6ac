#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

#if ! JUCE_WINDOWS
 #include <sys/types.h>
#endif

namespace Platform
{
    // Writes a file whole or not at all, and keeps what the file was as the system lets it (as
    // told below). Every file the program writes goes through here.
    //
    // The path is followed one step at a time as the system follows it: each link from the real
    // folder that holds it (so ".." in a link's target is the real folder's parent), and in a
    // world-writable folder with the sticky bit only a link of this user's or of the folder's
    // owner. The end must be a regular file or not exist yet: a folder, a device, a FIFO or a
    // socket is never replaced. The folder found is kept open, and every later step is taken
    // relative to it, so what was checked is what is written even when a folder on the path is
    // changed meanwhile.
    //
    // A user's file that exists must be one the user may write, as the system answers an open for
    // writing: a read-only file, or one locked immutable or append-only, is refused and left as it
    // was. The new content is first written whole into a hidden temporary file beside it, named by
    // the target's name, a mark of the program's own and a random part (never longer than the 255
    // bytes a file system takes), private (0600) and locked while the save runs, and synced. Then:
    //
    //  - When that file can take the old one's owner and group, it takes them, the old file's
    //    ACL, its extended attributes (never a file capability, nor what the system itself sets)
    //    and its mode with its set-ID bits, and replaces the target by a rename; the folder is
    //    then synced. So the name always shows the old or the new content whole. A file with
    //    more than one name is replaced at the name saved only: its other names keep the old
    //    content. Flags set with chattr (other than the locks refused above), the inode and the
    //    times are the new file's. A new file takes exactly what a create with 0666 gives in that
    //    folder (the umask or the folder's default ACL).
    //  - Otherwise (another owner's or group's file the user may write; a file the user may write
    //    in a folder the user may not, whose private copy is then made in the temporary folder)
    //    the content is written into the file itself, which so keeps its owner, group, mode, ACL,
    //    attributes and every name; the system drops set-ID bits and capabilities on such a
    //    write as it does on any. The private copy goes once that write is synced; a failure
    //    meanwhile keeps it and names it, as the file may then hold part of the new content.
    //
    // A mode, owner, ACL or attribute that the file system cannot hold (a FAT or exFAT stick, a
    // shared NTFS volume) is no reason to fail: the file is then what a plain create gives there.
    // Earlier saves' leftovers of exactly the program's form, regular files of this user's that no
    // running save holds, are removed first. Nothing a user made is ever removed.
    class FileReplacement final
    {
    public:
        enum class Target
        {
            userFile,     // links followed as the system would; a new file takes the usual mode
            privateFile   // in the program's own work folder: a link at the name is replaced itself,
                          // not followed, and the file is the owner's alone (0600)
        };

        explicit FileReplacement (const juce::File& target, Target kind = Target::userFile);
        ~FileReplacement();

        // Where the bytes go; null when the temporary file could not be made or the target was
        // refused, and then nothing was changed.
        juce::OutputStream* getStream() noexcept { return stream.get(); }

        // Why the save failed, in words for the user: why the target was refused (a link not
        // followed, a special file) or what stopped the write (a full disk, a read-only file
        // system, no permission). Empty while nothing failed.
        const juce::String& getFailure() const noexcept { return failure; }

        // Ends the write: when all expectedSize bytes arrived, the file takes its final owner,
        // attributes and mode, is synced and replaces the target. False, with the target as it
        // was and the temporary file removed, when anything failed before the replacement; once
        // the file has replaced the target the save has succeeded.
        bool commit (juce::int64 expectedSize);

        // Writes the bytes as the whole file; failed with the reason of getFailure.
        static juce::Result writeWhole (const juce::File& target, const void* data, size_t size,
                                        Target kind = Target::userFile);

        // True when a save of target could be made now, or would be refused for the target itself
        // (a special file, a link not followed), which the save then reports: false when no
        // temporary file can be made in the folder the save would write. Leaves nothing behind.
        static bool canSave (const juce::File& target);

        // How a chain of links is followed where the system tells only whether a file is a link
        // and where it leads (Windows, whose answer for a link whose target is gone is the link
        // itself): the end of the chain, or why it is refused.
        struct LinkWalk
        {
            juce::File end;        // none when refused
            juce::String refusal;
        };

        static LinkWalk followLinks (juce::File file, const std::function<bool (const juce::File&)>& isLink,
                                     const std::function<juce::File (const juce::File&)>& linkedTarget);

        // The name of a temporary file for a target of this name, with the given random part.
        static juce::String temporaryNameFor (const juce::String& targetName, juce::uint64 randomPart);

        // True when the name has exactly the form temporaryNameFor gives for this target's name.
        static bool isTemporaryNameOf (const juce::String& candidateName, const juce::String& targetName);

       #if ! JUCE_WINDOWS
        // The system calls a save makes where they can fail or where their order matters, and the
        // moment between the check of the target and the first change; the real ones by default.
        // Tests put their own in place to record the calls or to make one fail as a system would.
        struct SystemCalls
        {
            virtual ~SystemCalls() = default;
            virtual int openAt (int folder, const char* name, int flags, mode_t mode);
            virtual ssize_t readLinkAt (int folder, const char* name, char* buffer, size_t size);
            virtual ssize_t write (int fd, const void* data, size_t size);
            virtual int flock (int fd, int operation);
            virtual int fsync (int fd);
            virtual int renameAt (int folder, const char* from, const char* to);
            virtual int close (int fd);
            virtual int fchmod (int fd, mode_t mode);
            virtual int fchown (int fd, uid_t owner, gid_t group);
            virtual int ftruncate (int fd, off_t size);
            // The ACL and mode (libacl's perm_copy_fd) and the other extended attributes that a
            // copy keeps (libattr's attr_copy_fd, without file capabilities) from one file to
            // another: 0, or -1 with errno set as the failed call left it.
            virtual int copyPermissions (int from, int to);
            virtual int copyAttributes (int from, int to);
            virtual void targetChecked() {}
        };

        // Puts calls in place for the saves that follow (null: the real ones again); safe while
        // another thread saves.
        static void setSystemCallsForTests (SystemCalls* calls);
       #endif

    private:
        struct State;
        std::unique_ptr<State> state;
        juce::String failure;
        std::unique_ptr<juce::OutputStream> stream;
        bool committed = false;
        bool refused = false;

        void discard();
        // Keeps why the save failed and removes the temporary file; always false.
        bool failWith (juce::String why);
        bool writeIntoTarget();
        juce::String changedDuringSave() const;

        JUCE_DECLARE_NON_COPYABLE (FileReplacement)
    };
}
