/*
 * Turns message sizes into packet counts and sleeps between packets; the caller owns the counter,
 * so an odd packet left over from one message counts towards the next wait.
 */
#include "unitlink/Pacing.h"

#include "shell/Platform.h"
#include "unitlink/Wait.h"

namespace NsTaldo
{
    int osIndex = Platform::osIndex();

    namespace
    {
        constexpr int firstPacedOsIndex = 7; // Windows 10
    }

    int packetCount (int sizeInBytes)
    {
        // 4 bytes give (4 + 2) / 3 = 2 packets.
        return (sizeInBytes + 2) / 3;
    }

    void throttledWait (int& counter, int n, float ms)
    {
        if (osIndex < firstPacedOsIndex)
            return;

        if (++counter >= n)
        {
            waitMs (ms);
            counter = 0;
        }
    }

    void pacePackets (int& counter, int packets)
    {
        for (int i = 0; i < packets; ++i)
            throttledWait (counter, 2, 1.0f);
    }
}
