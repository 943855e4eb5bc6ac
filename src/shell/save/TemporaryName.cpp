#include "shell/FileReplacement.h"
#include "shell/save/TemporaryName.h"

#include <cstring>
#include <string>

namespace Platform
{
    namespace
    {
        // The program's own mark in its temporary files' names, before the random part.
        constexpr const char* temporaryMark = ".TaldoM-save-";
        constexpr int randomDigits = 16;

        // The longest name a file system takes, in bytes.
        constexpr size_t maxNameBytes = 255;

        // The start of the target's name that the temporary name holds: as much as fits in the
        // name limit beside the dot, the mark and the random part, cut between characters.
        std::string nameStem (const juce::String& targetName)
        {
            std::string name = targetName.toStdString();
            const auto room = maxNameBytes - 1 - std::strlen (temporaryMark) - (size_t) randomDigits;

            if (name.size() > room)
            {
                name.resize (room);

                while (! name.empty() && (((unsigned char) name.back()) & 0xC0) == 0x80)
                    name.pop_back();

                // The lead byte of the character cut short goes too.
                if (! name.empty() && (((unsigned char) name.back()) & 0x80) != 0)
                    name.pop_back();
            }

            return name;
        }

        juce::String prefixFor (const juce::String& targetName)
        {
            return juce::String::fromUTF8 (("." + nameStem (targetName) + temporaryMark).c_str());
        }
    }

    juce::uint64 Saving::randomNamePart()
    {
        return (juce::uint64) juce::Random::getSystemRandom().nextInt64();
    }

    juce::String FileReplacement::temporaryNameFor (const juce::String& targetName, juce::uint64 random)
    {
        return prefixFor (targetName) + juce::String::toHexString ((juce::int64) random).paddedLeft ('0', randomDigits);
    }

    bool FileReplacement::isTemporaryNameOf (const juce::String& candidateName, const juce::String& targetName)
    {
        const auto prefix = prefixFor (targetName);

        if (! candidateName.startsWith (prefix))
            return false;

        const auto random = candidateName.substring (prefix.length());
        return random.length() == randomDigits && random.containsOnly ("0123456789abcdef");
    }
}
