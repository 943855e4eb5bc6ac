#include "document/SettingsFileFormat.h"
#include "shell/Platform.h"

#include <algorithm>
#include <cstring>

namespace NsTaldo::SettingsFileFormat
{
    namespace
    {
        // JUCE's markers of a compressed and of a plain binary properties file.
        constexpr int compressedMagic = (int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P');
        constexpr int plainMagic = (int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P');

        // Inflates in large steps and gives up beyond the bound, so a small file cannot unpack
        // into gigabytes. `used` is the size of the text; the block keeps the room it was given,
        // as a block shrunk to fit is mapped afresh by the allocator the next time, every page of
        // it a new page fault, where a block of the same size again reuses the memory freed.
        bool inflate (const void* data, size_t size, juce::MemoryBlock& out, size_t& used)
        {
            juce::MemoryInputStream in (data, size, false);
            juce::GZIPDecompressorInputStream unzipped (in);
            constexpr size_t step = 1 << 20;
            used = 0;

            // Room for what a document's text usually unpacks to (about 20 times its size).
            out.setSize (std::min (maxDecodedBytes, std::max (step, size * 24)), false);

            for (;;)
            {
                // Grown by doubling: a block grown by one step at a time is copied over and over.
                if (out.getSize() < used + step)
                    out.setSize (std::max (used + step, out.getSize() * 2), false);

                const auto n = unzipped.read (static_cast<char*> (out.getData()) + used, (int) step);

                if (n <= 0)
                    break;

                used += (size_t) n;

                if (used > maxDecodedBytes)
                    return false;
            }

            return true;
        }

        // The text up to the next NUL (or the end), advancing past the NUL.
        std::pair<size_t, size_t> nextString (const char* data, size_t size, size_t& position)
        {
            const auto start = position;
            const auto* nul = static_cast<const char*> (std::memchr (data + start, 0, size - start));
            const auto end = nul != nullptr ? (size_t) (nul - data) : size;
            position = nul != nullptr ? end + 1 : size;
            return { start, end - start };
        }
    }

    bool decode (const juce::MemoryBlock& fileBytes, const juce::String& valueKey, Contents& contents)
    {
        contents = {};

        if (fileBytes.getSize() < 4)
            return false;

        const auto magic = (int) juce::ByteOrder::littleEndianInt (fileBytes.getData());
        auto& block = contents.block;
        size_t size = 0;

        if (magic == compressedMagic)
        {
            if (! inflate (fileBytes.begin() + 4, fileBytes.getSize() - 4, block, size))
            {
                contents = {};   // the refused stream's block goes at once, not with the caller's contents
                return false;
            }
        }
        else if (magic == plainMagic)
        {
            block.append (fileBytes.begin() + 4, fileBytes.getSize() - 4);
            size = block.getSize();
        }
        else
        {
            return false;
        }

        const auto* data = static_cast<const char*> (block.getData());

        if (size < 4)
        {
            contents = {};
            return false;
        }

        const auto count = (int) juce::ByteOrder::littleEndianInt (data);

        if (count > maxKeys)
        {
            contents = {};
            return false;
        }

        size_t position = 4;

        // As JUCE reads it: at most `count` pairs, ending early with the data; empty keys skipped.
        for (int i = 0; i < count && position < size; ++i)
        {
            const auto key = nextString (data, size, position);
            const auto value = nextString (data, size, position);

            if (key.second == 0)
                continue;

            const auto keyText = juce::String::fromUTF8 (data + key.first, (int) key.second);

            if (keyText == valueKey)
            {
                contents.hasValue = true;
                contents.valueOffset = value.first;
                contents.valueSize = value.second;
            }
            else
            {
                contents.others.set (keyText, juce::String::fromUTF8 (data + value.first, (int) value.second));
            }
        }

        if (! contents.hasValue)
            block.reset();

        return true;
    }

    bool read (const juce::File& file, const juce::String& valueKey, Contents& contents)
    {
        contents = {};

        if (! file.exists())
            return true;

        juce::MemoryBlock bytes;

        if (Platform::readRegularFile (file, maxFileBytes, bytes) != Platform::FileRead::ok)
            return false;

        return decode (bytes, valueKey, contents);
    }

    juce::MemoryBlock encode (const juce::StringPairArray& others, const juce::String& valueKey,
                              const std::function<bool (juce::OutputStream&)>& writeValue, int compressionLevel)
    {
        juce::MemoryOutputStream out (1 << 20);
        out.writeInt (compressedMagic);

        {
            juce::GZIPCompressorOutputStream zipped (out, compressionLevel);
            zipped.writeInt (others.size() + 1);

            for (int i = 0; i < others.size(); ++i)
            {
                zipped.writeString (others.getAllKeys()[i]);
                zipped.writeString (others.getAllValues()[i]);
            }

            zipped.writeString (valueKey);

            if (! writeValue (zipped) || ! zipped.writeByte (0))
                return {};
        }

        return out.getMemoryBlock();
    }
}
