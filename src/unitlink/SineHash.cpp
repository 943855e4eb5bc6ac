/*
 * Folds a sequence into one integer by feeding each element and the running value through two
 * sines. The overloads differ in element type but share the same step and the same final scaling.
 * Strings become hashes first, and a list of labels is then the hash of those hashes, so order
 * matters at both levels.
 */
#include "unitlink/SineHash.h"

#include <cmath>
#include <cstring>

namespace NsTaldo
{
    namespace
    {
        constexpr double checksumFactor = 3.0;
        constexpr double checksumScale = 10000000.0;

        int finish (double accumulator)
        {
            // A sine lies within -1 to 1, so after at least one step the scaled value is at most
            // 10,000,000 and fits an int.
            return static_cast<int> (std::fabs (accumulator * checksumScale));
        }

        // e + 1 in int, wrapping at the top of the range instead of overflowing.
        int intPlusOne (int e)
        {
            return static_cast<int> (static_cast<unsigned int> (e) + 1u);
        }
    }

    double sineHashStep (double accumulator, double elementPlusOne, double factor)
    {
        // The element arrives with 1 added because sin (0) + 0 would leave an accumulator of 0
        // unchanged, and leading zeros would then not count.
        const double inner = std::sin (elementPlusOne) + accumulator;
        const double scaled = inner * factor;
        return std::sin (scaled);
    }

    int sineHash (const juce::uint8* elements, int count, double start, double factor)
    {
        auto a = start;

        for (int i = 0; i < count; ++i)
            a = sineHashStep (a, static_cast<double> (static_cast<int> (elements[i]) + 1), factor);

        return finish (a);
    }

    int sineHash (const int* elements, int count, double start, double factor)
    {
        auto a = start;

        for (int i = 0; i < count; ++i)
            a = sineHashStep (a, static_cast<double> (intPlusOne (elements[i])), factor);

        return finish (a);
    }

    int sineHash (const juce::int8* elements, int count, double start, double factor)
    {
        auto a = start;

        // Signedness changes the result: byte 0xC3 is -61 here and enters the step as -60, where
        // the unsigned form would pass 196.
        for (int i = 0; i < count; ++i)
            a = sineHashStep (a, static_cast<double> (static_cast<int> (elements[i]) + 1), factor);

        return finish (a);
    }

    int byteArrayChecksum (const juce::Array<juce::uint8>& bytes)
    {
        return sineHash (bytes.begin(), bytes.size(), 0.0, checksumFactor);
    }

    int intArrayChecksum (const juce::Array<int>& values)
    {
        return sineHash (values.begin(), values.size(), 0.0, checksumFactor);
    }

    int stringHash (const juce::String& text)
    {
        const auto* utf8 = text.toRawUTF8();
        const auto available = static_cast<int> (std::strlen (utf8));
        // The length counts characters, not bytes: "aé" has length 2 but three UTF-8 bytes, so
        // 0x61 and 0xC3 are hashed and 0xA9 is not.
        const auto count = juce::jmin (text.length(), available);

        return sineHash (reinterpret_cast<const juce::int8*> (utf8), count, 0.0, checksumFactor);
    }

    int labelsChecksum (const juce::StringArray& labels)
    {
        juce::Array<int> hashes;
        hashes.ensureStorageAllocated (labels.size());

        // An empty label hashes to 0 but is still added, so it takes part in the fold and keeps
        // its position.
        for (const auto& label : labels)
            hashes.add (stringHash (label));

        return intArrayChecksum (hashes);
    }
}
