#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Platform
{
    // Writes a file whole or not at all: the bytes go into a temporary file beside the target,
    // which then takes the target's place. The temporary file is made before a byte is written,
    // with the target's access mode (0600 when there is no target yet), so no one who cannot read
    // the old file can read the new one while it is written; leftovers of an interrupted earlier
    // save of the same file are removed first. A symbolic link is written through to the file it
    // leads to, as editors do; a folder is never replaced.
    class FileReplacement final
    {
    public:
        // hidden: the temporary file's name starts with a dot.
        FileReplacement (const juce::File& target, bool hidden);
        ~FileReplacement();

        // Where the bytes go; null when the temporary file could not be made (or the target is a
        // folder), and then nothing was changed.
        juce::OutputStream* getStream() noexcept { return stream.get(); }

        // Ends the write: when all expectedSize bytes arrived, the file takes its final mode (the
        // target's, or the usual one of a new file) and replaces the target. False, with the
        // target as it was, when anything failed.
        bool commit (juce::int64 expectedSize);

        // The names of temporary files that a save of target may leave behind: the target's name
        // without its extension, "_temp", eight hex digits and the extension (a dot before all of
        // it for a hidden one).
        static bool isTemporaryFileOf (const juce::File& candidate, const juce::File& target, bool hidden);

    private:
        juce::File target, temporary;
        std::unique_ptr<juce::OutputStream> stream;
        int mode = -1;   // the target's access mode, -1 when there is none (or no modes)
        bool committed = false;

        JUCE_DECLARE_NON_COPYABLE (FileReplacement)
    };
}
