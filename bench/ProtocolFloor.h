#pragma once

#include "unitlink/Pacing.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The fixed waits a send cannot avoid, taken from the protocol: 10 ms after each data chunk, 10 ms
// after the slot switch, and 1 ms for every second pacing step (the filler before each odd-sized
// message, the paced packets of the others, the three steps after the query).
namespace PlexaBench
{
    struct Floor
    {
        int pacingSteps = 0;
        int fixedMs = 0;

        void pace (int steps) { pacingSteps += steps; }

        void message (const juce::MidiMessage& m, bool pacedByPackets)
        {
            const auto packets = NsTaldo::packetCount (m.getRawDataSize());

            if (packets % 2 != 0)
                pace (1);

            if (pacedByPackets)
                pace (packets);
            else
                fixedMs += 10;
        }

        int totalMs() const { return fixedMs + pacingSteps / 2; }
    };
}
