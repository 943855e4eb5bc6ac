#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The settings file's bytes: JUCE's binary properties layout ("CPRP" and a zlib stream, or "PROP"
// and the plain list), holding a count and that many pairs of NUL-terminated UTF-8 key and value.
// Read in one block and decoded in place, never byte by byte, with bounds on what a file may hold.
namespace NsTaldo::SettingsFileFormat
{
    inline constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;
    inline constexpr size_t maxDecodedBytes = 64 * 1024 * 1024;
    inline constexpr int maxKeys = 1000;

    // The keys of a settings file, with the value of one key kept apart as bytes in the decoded
    // block (no second copy of a document-sized text). The block may be larger than what was
    // decoded into it: the value is valueSize bytes from valueOffset.
    struct Contents
    {
        juce::StringPairArray others;
        juce::MemoryBlock block;
        size_t valueOffset = 0, valueSize = 0;
        bool hasValue = false;

        char* value() noexcept { return static_cast<char*> (block.getData()) + valueOffset; }
    };

    // Decodes a whole file's bytes; false (and nothing in contents) for a file that is not one of
    // JUCE's binary properties files or exceeds the bounds.
    bool decode (const juce::MemoryBlock& fileBytes, const juce::String& valueKey, Contents& contents);

    // Reads and decodes the file; a missing file gives empty contents and true.
    bool read (const juce::File& file, const juce::String& valueKey, Contents& contents);

    // The bytes of a compressed settings file holding `others` and valueKey = the text that
    // writeValue writes (no NUL in it), compressed as it is written. Empty when writeValue fails.
    juce::MemoryBlock encode (const juce::StringPairArray& others, const juce::String& valueKey,
                              const std::function<bool (juce::OutputStream&)>& writeValue, int compressionLevel);
}
