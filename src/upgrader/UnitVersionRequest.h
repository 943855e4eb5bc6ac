#pragma once

#include "upgrader/UpgraderMidiHandler.h"

namespace quorlax
{
    // The upgrade window as the version request sees it: its MIDI handler, the opening of the
    // unit's ports, the product code to ask for, and its reported version (TransferObserver).
    class VersionRequestSite : public TransferObserver
    {
    public:
        // The window's current handler, null when it has none.
        virtual UpgraderMidiHandler* currentMidiHandler() = 0;

        // Creates the handler when there is none and opens the ports of the named port, or of the
        // product's first port when the name is empty; true when both opened.
        virtual bool openUnitPorts (const juce::String& portName, int productId) = 0;

        // The code the request carries: the requested product id in probe mode, else the product id.
        virtual int versionRequestCode() const = 0;
    };

    // Asks the unit for its firmware version, with up to tries requests, each followed by up to
    // totalMs / pollMs waits of pollMs for the answer. 1 when the unit reported a version above 0;
    // otherwise the reported version truncated to a whole number after the last try (0 when the unit
    // answered 0, it is in upgrade mode; -1 when it did not answer), which the window's
    // reportedVersion then holds too. tries of 0 or less: the window's version becomes fallback,
    // which is returned. A cancel (transferCancelled) that comes while it waits for an answer ends
    // it at once with -1, as if the unit had not answered.
    int requestUnitVersion (VersionRequestSite& site, int tries, int pollMs, int totalMs, int fallback);
}
