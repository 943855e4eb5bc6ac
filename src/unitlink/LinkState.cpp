/*
 * Defines the link's shared state and a reset to its start values. Each start value stands both
 * here and in resetLinkState, so the two must be changed together.
 */
#include "unitlink/LinkState.h"

#include "unitlink/LostSends.h"

namespace NsTaldo
{
    bool sendInProgress = false;
    std::array<bool, 3> slotPendingSend {};
    bool linkEnabled = true;
    juce::StringArray knownOutputDevices;
    bool portListChanged = false;
    bool linkConnected = false;
    bool handshakeDone = false;
    bool syncReady = false;
    int handshakeTries = 0;
    int handshakeTickCounter = 1;
    bool storeRequested = false;
    bool tickInProgress = false;

    void resetLinkState()
    {
        sendInProgress = false;
        slotPendingSend = {};
        linkEnabled = true;
        knownOutputDevices.clear();
        portListChanged = false;
        linkConnected = false;
        handshakeDone = false;
        syncReady = false;
        handshakeTries = 0;
        handshakeTickCounter = 1;
        storeRequested = false;
        tickInProgress = false;
        // Lost sends are kept apart from the values above; left alone, they would make a new
        // editor reopen ports for sends of the previous one.
        LostSends::reset();
    }
}
