#pragma once

#include "document/MappingDocument.h"
#include "support/PluggedUnit.h"
#include "support/TempFolder.h"
#include "support/TimerTicks.h"
#include "support/VirtualClock.h"
#include "support/VirtualMidiPorts.h"
#include "unitlink/SlotTables.h"

#include <array>
#include <gtest/gtest.h>

namespace PlexaTest
{
    // The connection timer's intervals: while something is changed or pending, and otherwise.
    constexpr int activeMs = 2000;
    constexpr int idleMs = 500;
}

namespace NsTaldo { class Host; }

// A Taldo-M and a Taldo-X1, each a simulated unit on its own virtual ports, a virtual clock with
// the connection timer ticking on it, and a settings folder of the test's own. The editor-wide
// values, the link state, the unit notifications and the encoder's tables start as at a fresh
// program start. Whoever sets up a Host releases its ports before the rig goes.
class TwoUnitRig
{
public:
    TwoUnitRig();
    virtual ~TwoUnitRig();

    // Writes a user default whose slots 1..3 hold these DAWs in every model; a Host created
    // afterwards restores it and marks the slots with a DAW as changed.
    void storeUserDefault (const std::array<int, 3>& daws);

    // Gives slots 1..3 of every model these DAWs and marks them changed, as restoring such a user
    // default does (cheaper than writing and reading the settings file).
    static void setSlotDaws (const NsTaldo::MappingDocument& document, const std::array<int, 3>& daws);

    // What the encoder makes of the document when every slot is encoded afresh: the packed image
    // and the signature (as the 21 bits that travel) of each model and slot. Leaves the encoder's
    // tables and the slot marks as they were.
    struct Encoding
    {
        std::array<juce::Array<juce::uint8>, NsTaldo::slotTableCount> images;
        std::array<int, NsTaldo::slotTableCount> signatures {};
    };
    static Encoding encodeAfresh (const NsTaldo::MappingDocument& document);

    // The unit holds the encoding's image and signature of each of its model's three slots.
    static testing::AssertionResult holdsSlots (const SimulatedUnit& unit, int modelIndex, const Encoding& encoding);

    // The command of each message a unit received (0xEF for the wake marker), from the n-th on.
    static std::vector<int> commandsFrom (const PluggedUnit& unit, size_t first = 0);

    // The i-th message sent to a unit's link port, and the last one; empty when there is no such
    // message, so that a wrong count fails the comparison instead of ending the run.
    static SimulatedUnit::Bytes sentAt (const PluggedUnit& unit, size_t i);
    static SimulatedUnit::Bytes lastSent (const PluggedUnit& unit);

    // The first `count` bytes of a message, empty when it is shorter.
    static SimulatedUnit::Bytes headOf (const SimulatedUnit::Bytes& message, size_t count);

    // The pairs the Host's handler holds open; 0 while it has no handler.
    static int openPairs (const NsTaldo::Host& host);

    // Opens so far of both units' link ports (input and output), and handles of them open now.
    int linkPortOpens() const;
    int linkPortsOpenNow() const;

    PlexaTest::TempFolder folder;
    VirtualClock clock;
    VirtualMidiPorts ports { &clock };
    PluggedUnit taldoM { ports, "QUORLAX Taldo-M", 2057 };
    PluggedUnit extender { ports, "QUORLAX Taldo-X1", 2058 };
    TimerTicks ticks { clock };
};
