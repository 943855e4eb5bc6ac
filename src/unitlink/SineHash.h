#pragma once

#include <juce_core/juce_core.h>

// The program's own checksum: a fold of sines over a sequence, reproducible bit for bit (double
// precision, no contracted arithmetic, truncation at the end). The units store the slot signatures
// made with it, so the values must never change.
namespace NsTaldo
{
    // One step of the fold: sin ((sin (elementPlusOne) + accumulator) * factor).
    double sineHashStep (double accumulator, double elementPlusOne, double factor);

    // Folds a sequence from a start value with a factor and returns |a * 10,000,000| truncated,
    // 0 to 10,000,000. The element forms differ only in how e + 1 is formed.
    int sineHash (const juce::uint8* elements, int count, double start, double factor);
    int sineHash (const int* elements, int count, double start, double factor);
    int sineHash (const juce::int8* elements, int count, double start, double factor);

    int byteArrayChecksum (const juce::Array<juce::uint8>& bytes);
    int intArrayChecksum (const juce::Array<int>& values);

    // The first length() bytes of the text's UTF-8 form, taken as signed bytes.
    int stringHash (const juce::String& text);

    // The stringHash of each label, in order, folded by intArrayChecksum.
    int labelsChecksum (const juce::StringArray& labels);
}
