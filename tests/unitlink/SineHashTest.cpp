#include "unitlink/SineHash.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace NsTaldo;

TEST(LinkSineHash, KnownValues)
{
    EXPECT_EQ (byteArrayChecksum ({}), 0);
    EXPECT_EQ (intArrayChecksum ({}), 0);
    EXPECT_EQ (stringHash ({}), 0);
    EXPECT_EQ (labelsChecksum ({}), 0);

    EXPECT_EQ (byteArrayChecksum ({ 0x61, 0x62, 0x63 }), 5466497);
    EXPECT_EQ (stringHash ("abc"), 5466497);
    EXPECT_EQ (intArrayChecksum ({ 1, 2, 3 }), 6627231);
    EXPECT_EQ (labelsChecksum (juce::StringArray { "abc" }), 4282337);
    EXPECT_EQ (byteArrayChecksum ({ 0 }), 5787374);
    EXPECT_EQ (byteArrayChecksum ({ 255 }), 1434717);
}

TEST(LinkSineHash, ElementFormsDifferOnlyInHowTheElementIsRead)
{
    // 0xFF is 255 as an unsigned byte and -1 as a signed byte: sin (0) alone gives 0.
    const juce::uint8 unsignedByte[] = { 0xFF };
    const juce::int8 signedByte[] = { -1 };
    const int asInt[] = { 255 };

    EXPECT_EQ (sineHash (unsignedByte, 1, 0.0, 3.0), 1434717);
    EXPECT_EQ (sineHash (asInt, 1, 0.0, 3.0), 1434717);
    EXPECT_EQ (sineHash (signedByte, 1, 0.0, 3.0), 0);

    // The largest int wraps instead of overflowing.
    const int top[] = { std::numeric_limits<int>::max() };
    EXPECT_EQ (sineHash (top, 1, 0.0, 3.0),
               static_cast<int> (std::fabs (sineHashStep (0.0, static_cast<double> (std::numeric_limits<int>::min()), 3.0) * 1.0e7)));
}

TEST(LinkSineHash, StringHashTakesOneUtf8BytePerCharacter)
{
    // "é" is two UTF-8 bytes (C3 A9) but one character: only C3 enters, as a signed byte.
    const auto accented = juce::String::fromUTF8 ("a\xc3\xa9");
    const juce::int8 firstBytes[] = { 0x61, static_cast<juce::int8> (0xC3) };
    EXPECT_EQ (stringHash (accented), sineHash (firstBytes, 2, 0.0, 3.0));
}

TEST(LinkSineHash, StartValueAndFactorEnterTheFold)
{
    const int values[] = { 7, 8 };
    const auto step1 = sineHashStep (0.5, 8.0, 2.0);
    const auto step2 = sineHashStep (step1, 9.0, 2.0);
    EXPECT_EQ (sineHash (values, 2, 0.5, 2.0), static_cast<int> (std::fabs (step2 * 1.0e7)));
    EXPECT_NE (sineHash (values, 2, 0.5, 2.0), intArrayChecksum ({ 7, 8 }));
}
