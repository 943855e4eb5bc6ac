#pragma once

#include "document/AppProperties.h"

namespace NsTaldo
{
    // Owner of the mapping document inside the unit link, with the settings file that keeps the
    // user default and the MIDI output a send goes to.
    class HostState : public AppProperties
    {
    public:
        // Starts with the factory document; the Host then restores the user default.
        HostState();

        // Starts with the given document instead (shared, not copied).
        explicit HostState (juce::ValueTree initialState);

        // The host state of a start: the user default restored when the settings file holds a
        // usable one, else the factory document.
        static std::unique_ptr<HostState> createAtStartUp();

        // Restores the user default from the settings file. At start-up the stored document is taken
        // whatever its version, with the fixed rows re-applied from the factory tables; otherwise
        // ("Reset to user default") a stored document of another version gives the factory document.
        // A missing, unreadable or foreign value leaves the document as it is.
        void restoreState (bool atStartUp);

        // Writes the document into the settings file as the user default.
        juce::Result saveState();

        // Slot `slot` (1..3) of the model of currentProductId; an invalid tree for any other slot.
        juce::ValueTree getSlotOfCurrentUnit (int slot) const;

        juce::ValueTree state;
        juce::String deviceName;
        juce::String deviceIdentifier;
    };
}
