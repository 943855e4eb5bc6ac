#pragma once

#include <juce_core/juce_core.h>

// The compatibility check of the Activate step: before any firmware is touched, a small test
// image is programmed into a scratch region at the top of the unit's flash, plainly and, when that
// does not read back correctly, spread; the form that worked is kept in writeMode
// (UpgraderState.h) for the Upgrade step.
namespace quorlax
{
    // The test image shipped in the resources folder ("Resources/Assets/res/check.bin" beside the
    // executable). Empty: found at its first use (findTestImagePath); tests may set it.
    extern juce::String testImagePath;

    // The test image's path: "Assets/res/check.bin" of the executable's folder "Resources",
    // whatever the case of that folder's name on this platform. When none of them holds the image,
    // the path of the folder "Resources" (which then does not exist or lacks it).
    juce::String findTestImagePath();

    // The test image is one erase sector of the flash; larger images are taken in whole sectors,
    // up to a bound that keeps the test region inside the scratch area.
    constexpr juce::int64 flashSectorBytes = 4096;
    constexpr juce::int64 maxTestImageBytes = 16 * flashSectorBytes;

    // True for a test image size the check can use: whole sectors, 1 to the bound.
    bool usableTestImageSize (juce::int64 size);

    // The test region for a test image of that size: it ends at 0x603FF000 and is twice the
    // image's size long (room for the spread copy). Its start, as the decimal text the tool takes.
    juce::String testRegionAddress (juce::int64 testImageSize);
}
