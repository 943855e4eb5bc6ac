/*
 * Times a whole send to a simulated unit and sets it against the least time the protocol's fixed
 * waits allow. Both benchmarks fill the slot tables, then have protocolFloor build the messages
 * and add up their waits without sending anything. The first runs the real send sequence; the
 * second performs only the floor's waits, so comparing their ratios separates the platform's wait
 * overshoot from the send's own cost.
 */
#include "ProtocolFloor.h"
#include "QuickRun.h"
#include "support/SimulatedUnit.h"
#include "unitlink/Pacing.h"
#include "unitlink/SlotSource.h"
#include "unitlink/SlotTables.h"
#include "unitlink/UnitMessageBuilders.h"
#include "unitlink/UnitMessages.h"
#include "unitlink/UnitReplies.h"
#include "unitlink/UnitSendSequence.h"
#include "unitlink/Wait.h"

#include <benchmark/benchmark.h>

using namespace NsTaldo;

namespace
{
    constexpr int taldoM = 2057;

    // Every slot holds a DAW; in the quick run only the first, so the send is a third as long.
    class AllSlotsSource final : public SlotSource
    {
    public:
        // A full run gives 4, 8 and 12 for slots 1 to 3; the quick run gives 4, 0 and 0, and
        // protocolFloor leaves out a slot that gives 0.
        int dawOfSlot (int slot) const override { return slot == 1 || ! PlexaBench::quickRun() ? slot * 4 : 0; }
        std::array<int, 3> dawFlags (int) const override { return { 1, 0, 1 }; }
        int currentSlotNumber() const override { return 1; }
    };

    using PlexaBench::Floor;

    // These messages have to match what UnitSendSequence sends for the same source, or the ratio
    // compares two different sends. A paced message of 5 packets adds 1 filler step and 5 packet
    // steps, 3 ms in all; a data chunk of 5 packets adds 1 step and 10 ms.
    Floor protocolFloor (const SlotSource& source)
    {
        Floor floor;
        floor.pace (3); // after the query

        for (int slot = 1; slot <= 3; ++slot)
        {
            if (source.dawOfSlot (slot) == 0)
                continue;

            floor.message (buildSlotSettingMessage (taldoM, slot, true, source), true);

            for (int chunk = 0; chunk < UnitMessages::dataChunkCount; ++chunk)
                floor.message (buildDataChunkMessage (taldoM, slot, chunk, source), false);

            for (int chunk = 1; chunk <= UnitMessages::textsChunkCount; ++chunk)
                floor.message (buildTextsMessage (slot, chunk, source), true);

            floor.message (buildSlotSettingMessage (taldoM, slot, false, source), true);
        }

        floor.pace (1);      // filler before the switch
        floor.fixedMs += 10; // after the switch
        floor.message (buildSignatureMessage (taldoM, UnitMessages::commit), true);
        return floor;
    }

    void fillTables()
    {
        resetSlotTables();

        for (int i = 0; i < slotTableCount; ++i)
        {
            // The mask keeps each value within the 7 bits of a MIDI data byte, so a sum of 128
            // wraps to 0; adding i makes neighbouring tables differ.
            for (int b = 0; b < packedSlotSize; ++b)
                packedSlotBlocks[(size_t) i].set (b, (juce::uint8) ((b + i) & 0x7F));

            slotSignatures[(size_t) i] = 4242 + i;
        }
    }

    // A full 3-slot send of a Taldo-M to a unit that answers every message at once, on the real
    // clock, beside the protocol's floor for the same send.
    void BM_SendFullTaldoMAgainstFloor (benchmark::State& state)
    {
        fillTables();
        const AllSlotsSource source;
        const auto floor = protocolFloor (source);
        const auto pacedIndex = osIndex;
        osIndex = 7; // Windows 10 pacing

        double totalMs = 0;
        int failures = 0;

        for (auto _ : state)
        {
            // Built before the clock is read, so send_ms leaves out its construction.
            SimulatedUnit unit (taldoM);
            unit.toProgram = [] (const juce::MidiMessage& m) { handleUnitReply (m); };

            const auto start = juce::Time::getMillisecondCounterHiRes();
            UnitSendSequence sequence (taldoM, [&unit] (const juce::MidiMessage& m) { unit.receive (m); }, source);
            failures += sequence.run().failed() ? 1 : 0;
            totalMs += juce::Time::getMillisecondCounterHiRes() - start;
        }

        // osIndex outlives this benchmark, so later ones must find its earlier value again.
        osIndex = pacedIndex;

        const auto sendMs = totalMs / (double) state.iterations();
        state.counters["send_ms"] = sendMs;
        state.counters["floor_ms"] = floor.totalMs();
        state.counters["ratio"] = sendMs / floor.totalMs();
        state.counters["failures"] = failures;

        if (failures > 0)
            state.SkipWithError ("a send failed");
    }

    // The floor's waits alone, run through the program's wait: what the platform makes of them.
    void BM_SendFloorWaitsOnly (benchmark::State& state)
    {
        fillTables();
        const AllSlotsSource source;
        const auto floor = protocolFloor (source);
        double totalMs = 0;

        for (auto _ : state)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();

            // Steps are halved as in totalMs and fixedMs grows only in tens, so the two loops ask
            // for exactly floor_ms: 7 steps and 30 ms make three waits of 1 ms and three of 10 ms,
            // 33 ms.
            for (int i = 0; i < floor.pacingSteps / 2; ++i)
                waitMs (1.0f);

            for (int i = 0; i < floor.fixedMs / 10; ++i)
                waitMs (10.0f);

            totalMs += juce::Time::getMillisecondCounterHiRes() - start;
        }

        const auto waitsMs = totalMs / (double) state.iterations();
        state.counters["waits_ms"] = waitsMs;
        state.counters["floor_ms"] = floor.totalMs();
        state.counters["ratio"] = waitsMs / floor.totalMs();
    }
}

BENCHMARK (BM_SendFullTaldoMAgainstFloor)->Unit (benchmark::kMillisecond)->Iterations (PlexaBench::iterationsOf (5))->UseRealTime();
BENCHMARK (BM_SendFloorWaitsOnly)->Unit (benchmark::kMillisecond)->Iterations (PlexaBench::iterationsOf (5))->UseRealTime();
