#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Process-wide state of the unit link, message thread only. The values the units' notifications
// bring (touched by the MIDI thread too) are atomics of their own, in UnitReplies.h.
namespace NsTaldo
{
    // True while a send runs: nothing else may send to the units or replace the port pairs meanwhile.
    extern bool sendInProgress;

    // Slots 1..3 offered to the units by a sync that has not ended yet.
    extern std::array<bool, 3> slotPendingSend;

    // False while the firmware upgrader runs and once the editor is gone: the connection timer
    // then closes the port pairs instead of opening them, and nothing is opened or sent on the link.
    extern bool linkEnabled;

    // The MIDI output names seen at the last change of the list.
    extern juce::StringArray knownOutputDevices;

    // The output list changed since the last reconnect.
    extern bool portListChanged;

    // The pairs were (re)opened and at least one was open at the last tick.
    extern bool linkConnected;

    // The handshake went out; slots may be synced (after the handshake, or after three refused tries).
    extern bool handshakeDone;
    extern bool syncReady;
    extern int handshakeTries;
    extern int handshakeTickCounter;

    // "SAVE AS USER DEFAULT" was clicked: the next tick sends the store command and writes the
    // settings file.
    extern bool storeRequested;

    // True for the whole of a connection-timer tick, the waits of its handshake, short commands and
    // sync included: a firmware upgrade must not start inside them.
    extern bool tickInProgress;

    // Every value above back to its start value (a new editor, or a test).
    void resetLinkState();
}
