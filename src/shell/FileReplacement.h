#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Platform
{
    // Writes a file whole or not at all: the bytes go into a temporary file beside the target,
    // which then takes the target's place. The temporary file is made before a byte is written,
    // with the target's access mode (0600 when there is no target yet), so no one who cannot read
    // the old file can read the new one while it is written. It is on the disk before it takes the
    // target's place, and the folder is synced after the rename, so a save reported done survives
    // a power cut. Leftovers of an interrupted earlier save of the same file are removed first;
    // a running save holds a lock on its temporary file, and a locked one is never removed.
    //
    // A symbolic link is written through to the file it leads to, as editors do, but only where
    // the system itself would follow it with its guard for shared folders on: a link in a
    // world-writable folder with the sticky bit is followed only when it belongs to this user or
    // to the folder's owner. The end must be a regular file or not exist yet: a folder, a device,
    // a FIFO or a socket is never replaced.
    class FileReplacement final
    {
    public:
        // hidden: the temporary file's name starts with a dot.
        FileReplacement (const juce::File& target, bool hidden);
        ~FileReplacement();

        // Where the bytes go; null when the temporary file could not be made or the target was
        // refused, and then nothing was changed.
        juce::OutputStream* getStream() noexcept { return stream.get(); }

        // Why the target was refused, in words for the user (a link not followed, a special
        // file); empty when it was not refused.
        const juce::String& getRefusal() const noexcept { return refusal; }

        // Ends the write: when all expectedSize bytes arrived, the file takes its final mode (the
        // target's, or the usual one of a new file), is synced and replaces the target. False,
        // with the target as it was, when anything failed before the replacement.
        bool commit (juce::int64 expectedSize);

        // The names of temporary files that a save of target may leave behind: the target's name
        // without its extension, "_temp", eight hex digits and the extension (a dot before all of
        // it for a hidden one).
        static bool isTemporaryFileOf (const juce::File& candidate, const juce::File& target, bool hidden);

    private:
        juce::File target, temporary;
        juce::String refusal;
        std::unique_ptr<juce::OutputStream> stream;
        int mode = -1;   // the target's access mode, -1 when there is none (or no modes)
        bool committed = false;

        JUCE_DECLARE_NON_COPYABLE (FileReplacement)
    };
}
