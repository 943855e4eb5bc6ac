/*
 * Checks how bytes are counted as packets and how sending is slowed down on Windows 10 but not
 * before, by reading the wait slices that a VirtualClock records.
 */
#include "support/VirtualClock.h"
#include "unitlink/Pacing.h"

#include <gtest/gtest.h>

using namespace NsTaldo;

namespace
{
    // Sets the Windows version index for one test.
    struct ScopedOsIndex
    {
        // Keeps the old index, since osIndex is a global that outlives the test.
        explicit ScopedOsIndex (int value) : previous (osIndex) { osIndex = value; }
        ~ScopedOsIndex() { osIndex = previous; }
        int previous;
    };
}

TEST (LinkPacing, PacketCountRoundsUpToThreeBytePackets)
{
    const std::pair<int, int> cases[] = { { 16, 6 }, { 9, 3 }, { 234, 78 }, { 205, 69 }, { 3, 1 }, { 1, 1 }, { 0, 0 }, { 4, 2 } };

    for (auto [bytes, packets] : cases)
        EXPECT_EQ (packetCount (bytes), packets) << bytes << " bytes";
}

TEST (LinkPacing, PacedOnWindowsTenOneMillisecondPerTwoPackets)
{
    ScopedOsIndex windows10 (7);
    VirtualClock clock;
    int counter = 0;

    // 69 packets make 34 pairs, so 34 waits of 1 ms, and the odd packet stays in the counter.
    pacePackets (counter, 69);
    EXPECT_EQ (clock.slices(), std::vector<int> (34, 1));
    EXPECT_EQ (counter, 1);

    clock.clearSlices();
    // The carried packet counts: 1 becomes 2, which brings one wait and sets the counter back to
    // 0.
    throttledWait (counter, 2, 1.0f);
    EXPECT_EQ (clock.slices(), std::vector<int> { 1 });
    EXPECT_EQ (counter, 0);
}

TEST (LinkPacing, NeverWaitsBeforeWindowsTen)
{
    ScopedOsIndex windows8 (6);
    VirtualClock clock;
    int counter = 0;

    pacePackets (counter, 69);
    throttledWait (counter, 2, 1.0f);
    EXPECT_TRUE (clock.slices().empty());
    EXPECT_EQ (counter, 0);
}
