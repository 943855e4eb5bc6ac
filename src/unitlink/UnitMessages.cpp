/*
 * Lays out the bytes of the messages to a unit. The system-exclusive builders share one path: the
 * header with address and command, then the payload, then the end byte, after which the bytes
 * become a MIDI message. The short commands are plain three-byte messages that skip this path. No
 * state is kept between calls, so their order doesn't matter here.
 */
#include "unitlink/UnitMessages.h"

namespace NsTaldo::UnitMessages
{
    namespace
    {
        constexpr juce::uint8 sysexStart = 0xF0;
        constexpr juce::uint8 sysexEnd   = 0xF7;

        // Bytes 3 and 4 carry the product id 2057 (main unit) or 2058 (any extender), 7 bits each.
        void appendHeader (juce::Array<juce::uint8>& bytes, bool toExtender, int command)
        {
            // The id is split as 0x10 * 128 + 0x09 = 2057; 0x0A as the low part gives 2058.
            bytes.addArray ({ sysexStart, (juce::uint8) 0x1D, (juce::uint8) 0x03, (juce::uint8) 0x10,
                              (juce::uint8) (toExtender ? 0x0A : 0x09), (juce::uint8) command });
        }

        juce::MidiMessage finish (juce::Array<juce::uint8>& bytes)
        {
            bytes.add (sysexEnd);
            return juce::MidiMessage (bytes.getRawDataPointer(), bytes.size());
        }
    }

    juce::uint8 slotByte (int slot, int dawNumber)
    {
        const auto daw = dawNumber == 0 ? 1 : dawNumber;
        // Slot 2 with DAW 5 gives 64 + 5 = 0x45. The DAW isn't masked, so a value above 31 would
        // run into the slot bits.
        return (juce::uint8) (((slot & 3) << 5) | daw);
    }

    juce::uint8 dawFlagsByte (int flag1, int flag2, int flag3)
    {
        // Flag 1 is the highest bit: flags 1, 0, 1 give 5.
        return (juce::uint8) (((flag1 << 2) | (flag2 << 1) | flag3) & 0x7F);
    }

    juce::MidiMessage signatureMessage (bool toExtender, int command, const std::array<int, 3>& signatures)
    {
        juce::Array<juce::uint8> bytes;
        appendHeader (bytes, toExtender, command);

        // Only 21 bits of each signature travel.
        for (auto signature : signatures)
        {
            // Clears the top bit of each byte, since data bytes inside a system-exclusive message
            // must stay below 0x80: 0x81FF05 travels as 01 7F 05.
            const auto s = signature & 0x7F7F7F;
            bytes.add ((juce::uint8) (s >> 16));
            bytes.add ((juce::uint8) ((s >> 8) & 0xFF));
            bytes.add ((juce::uint8) (s & 0xFF));
        }

        return finish (bytes);
    }

    juce::MidiMessage slotSettingMessage (bool toExtender, juce::uint8 slotByteValue, juce::uint8 flagsByte)
    {
        juce::Array<juce::uint8> bytes;
        appendHeader (bytes, toExtender, slotSetting);
        bytes.add (slotByteValue);
        bytes.add (flagsByte);
        return finish (bytes);
    }

    juce::MidiMessage slotModeMessage (bool toExtender, juce::uint8 slotByteValue)
    {
        juce::Array<juce::uint8> bytes;
        appendHeader (bytes, toExtender, slotMode);
        bytes.add (slotByteValue);
        bytes.add (0);
        return finish (bytes);
    }

    juce::MidiMessage dataChunkMessage (bool toExtender, juce::uint8 slotByteValue, int chunk,
                                        const juce::Array<juce::uint8>& image)
    {
        juce::Array<juce::uint8> bytes;
        bytes.ensureStorageAllocated (6 + 3 + dataChunkSize + 1);
        appendHeader (bytes, toExtender, dataChunk);
        bytes.add (slotByteValue);
        bytes.add ((juce::uint8) chunk);
        bytes.add (0x08);

        // Chunk 7 covers bytes 1568 to 1791, the end of a full image. A chunk keeps its 224 bytes
        // even when the image is shorter or empty.
        const auto first = chunk * dataChunkSize;

        for (int i = first; i < first + dataChunkSize; ++i)
            bytes.add (juce::isPositiveAndBelow (i, image.size()) ? image.getUnchecked (i) : (juce::uint8) 0);

        return finish (bytes);
    }

    std::array<juce::uint8, labelSize> encodeLabel (const juce::String& label)
    {
        std::array<juce::uint8, labelSize> bytes;
        bytes.fill (' ');

        // Copy whole characters while their UTF-8 bytes fit.
        size_t used = 0;

        for (auto p = label.getCharPointer(); ! p.isEmpty(); ++p)
        {
            char utf8[8] = {};
            juce::CharPointer_UTF8 out (utf8);
            out.write (*p);
            const auto length = (size_t) juce::CharPointer_UTF8::getBytesRequiredFor (*p);

            // Stops at the first character that doesn't fit instead of trying later, shorter ones.
            // After 15 ASCII letters a two-byte character would need 17 bytes, so it is dropped
            // and the last byte stays blank.
            if (used + length > bytes.size())
                break;

            for (size_t i = 0; i < length; ++i)
                bytes[used++] = (juce::uint8) utf8[i];
        }

        return bytes;
    }

    juce::MidiMessage textsMessage (int slot, int dawNumber, int chunk, const juce::StringArray& labels)
    {
        juce::Array<juce::uint8> bytes;
        bytes.ensureStorageAllocated (12 + textsChunkSize + 1);
        appendHeader (bytes, false, labelTexts);
        bytes.add ((juce::uint8) slot);
        bytes.add ((juce::uint8) (dawNumber == 0 ? 1 : dawNumber));
        bytes.addArray ({ (juce::uint8) chunk, (juce::uint8) 0x0C, (juce::uint8) 0x02, (juce::uint8) 0x08 });

        // A missing label reads as an empty string from the StringArray and becomes 16 blanks, so
        // the text block is always 192 bytes.
        for (int i = 0; i < labelsPerChunk; ++i)
            for (auto b : encodeLabel (labels[i]))
                bytes.add (b);

        return finish (bytes);
    }

    juce::MidiMessage wakeMessage()
    {
        const juce::uint8 bytes[] { 0xEF, 0x7F, 0x7F };
        return juce::MidiMessage (bytes, 3);
    }

    juce::MidiMessage commandMessage (int command, int value)
    {
        // Both values must already fit in 7 bits, as nothing is masked here.
        const juce::uint8 bytes[] { 0xEC, (juce::uint8) command, (juce::uint8) value };
        return juce::MidiMessage (bytes, 3);
    }
}
