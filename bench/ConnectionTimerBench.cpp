#include "ProtocolFloor.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "editor/EditorTimerClient.h"
#include "support/PluggedUnit.h"
#include "support/TempFolder.h"
#include "support/VirtualMidiPorts.h"
#include "unitlink/ConnectionTimer.h"
#include "unitlink/Host.h"
#include "unitlink/LinkState.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/Pacing.h"
#include "unitlink/SlotTables.h"
#include "unitlink/UnitMessageBuilders.h"
#include "unitlink/UnitMessages.h"

#include "QuickRun.h"

#include <benchmark/benchmark.h>

#include <optional>

using namespace NsTaldo;

namespace
{
    // A Taldo-M and a Taldo-X1 on virtual ports that answer at once, the Host's slots holding
    // DAWs, and the connection timer run through its start-up (handshake done, every slot synced),
    // ticking on demand on the real message loop.
    class TwoUnitsConnected
    {
    public:
        TwoUnitsConnected()
        {
            osIndex = 7; // Windows 10 pacing
            resetEditorValues();
            resetLinkState();
            resetSlotTables();
            host.emplace();
            editorHost = &*host;

            for (int model = 1; model <= 2; ++model)
                for (int slot = 1; slot <= 3; ++slot)
                    host->getDocument().getSlotTree (slot, model).setProperty (DocIds::current, slot * 4, nullptr);

            slotDawNumbers = { 4, 8, 12 };
            slotChanged = { true, true, true };

            // Ticks run only when called here.
            MyTimer::setTickScheduler ([] (int) {});
            startConnectionTimer (editorTimerClient());
            connectionTimer()->restart (0);

            for (int i = 0; i < 6; ++i)
                connectionTimer()->tick();
        }

        ~TwoUnitsConnected()
        {
            host->midiHandler.reset();
            editorHost = nullptr;
            host.reset();
            MyTimer::setTickScheduler ({});
            osIndex = savedOsIndex;
            resetLinkState();
        }

        // Slot 1 of both models gets a control with another function number, so the slot's
        // signature changes and the units take it.
        void editSlotOne (int value)
        {
            for (int model = 1; model <= 2; ++model)
                host->getDocument().getControlTree (40, 1, model)
                    .setProperty (DocIds::valueType, "func", nullptr)
                    .setProperty (DocIds::value, value, nullptr);

            slotChanged[0] = true;
        }

        size_t messagesSent() const { return taldoM.sentBytes().size() + extender.sentBytes().size(); }

        const int savedOsIndex = osIndex;
        PlexaTest::TempFolder folder;
        VirtualMidiPorts ports;
        PluggedUnit taldoM { ports, "QUORLAX Taldo-M", 2057 };
        PluggedUnit extender { ports, "QUORLAX Taldo-X1", 2058 };
        std::optional<Host> host;
    };

    // The protocol's floor for sending one slot to a unit: query, the slot's messages, switch, commit.
    PlexaBench::Floor oneSlotFloor (int productId)
    {
        PlexaBench::Floor floor;
        const bool mainUnit = productId == 2057;
        floor.pace (3); // after the query

        if (mainUnit)
            floor.message (buildSlotSettingMessage (productId, 1, true), true);

        for (int chunk = 0; chunk < UnitMessages::dataChunkCount; ++chunk)
            floor.message (buildDataChunkMessage (productId, 1, chunk), false);

        if (mainUnit)
            for (int chunk = 1; chunk <= UnitMessages::textsChunkCount; ++chunk)
                floor.message (buildTextsMessage (1, chunk), true);

        floor.message (buildSlotSettingMessage (productId, 1, false), true);
        floor.pace (1);      // filler before the switch
        floor.fixedMs += 10; // after the switch
        floor.message (buildSignatureMessage (productId, UnitMessages::commit), true);
        return floor;
    }

    // A tick with both units connected and nothing to send.
    void BM_IdleTickTwoUnits (benchmark::State& state)
    {
        TwoUnitsConnected rig;
        const auto sentBefore = rig.messagesSent();

        for (auto _ : state)
            connectionTimer()->tick();

        state.counters["messages_sent"] = (double) (rig.messagesSent() - sentBefore);
        state.counters["interval_ms"] = connectionTimer()->getRestartIntervalMs();
    }

    // A tick that encodes one changed slot and sends it to both units, beside the protocol's floor
    // for the same two sends.
    void BM_TickSendingOneChangedSlot (benchmark::State& state)
    {
        TwoUnitsConnected rig;
        const auto floorMs = oneSlotFloor (2057).totalMs() + oneSlotFloor (2058).totalMs();
        double totalMs = 0;
        int value = 1;
        int notTaken = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            rig.editSlotOne (value++ % 100 + 1);
            const auto before = rig.taldoM.unit.storedSignatures();
            state.ResumeTiming();

            const auto start = juce::Time::getMillisecondCounterHiRes();
            connectionTimer()->tick();
            totalMs += juce::Time::getMillisecondCounterHiRes() - start;

            notTaken += rig.taldoM.unit.storedSignatures() == before ? 1 : 0;
        }

        const auto tickMs = totalMs / (double) state.iterations();
        state.counters["tick_ms"] = tickMs;
        state.counters["floor_ms"] = floorMs;
        state.counters["ratio"] = tickMs / floorMs;
        state.counters["not_taken"] = notTaken;

        if (notTaken > 0)
            state.SkipWithError ("a unit did not take the changed slot");
    }
}

BENCHMARK (BM_IdleTickTwoUnits)->Unit (benchmark::kMicrosecond)->Apply (PlexaBench::onceInQuickRun);
BENCHMARK (BM_TickSendingOneChangedSlot)->Unit (benchmark::kMillisecond)->Iterations (PlexaBench::iterationsOf (5))->UseRealTime();
