#pragma once

#include "document/MappingDocument.h"

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

namespace NsTaldo
{
    class HostState;

    // The unit link's program-wide object: it owns the host state (settings file and mapping
    // document) and the MIDI input handler with the open port pairs of the connected units.
    // A singleton that lives until the process ends. Message thread only.
    class Host
    {
    public:
        class MidiInputHandler;

        // Creates the host state and restores the user default; no MIDI handler yet.
        Host();
        virtual ~Host();

        JUCE_DECLARE_SINGLETON (Host, true)

        HostState& getHostState() const noexcept { return *hostState; }

        // A new handler opens all link pairs, sharing the ports the current one holds, and only
        // then takes its place; the old handler is deleted afterwards. Returns the new handler.
        MidiInputHandler& replaceMidiHandler();

        // Document accessors: the model is taken at a position (model id - 1), -1 meaning the
        // document's current model.
        MappingDocument getDocument() const;
        juce::ValueTree getStateTree() const;
        int getDawOfSlot (int slot, int modelId = -1) const;
        int getCurrentSlotNumber() const;
        void setCurrentSlot (int slot, int modelId = -1);
        juce::String getDeviceName() const;
        juce::String getDeviceIdentifier() const;

        // Mapping files of the whole document ("*.plexa") or of the current DAW ("*.taldom-daw").
        juce::Result saveMappingFile (const juce::File& file, bool singleDaw);
        juce::Result loadMappingFile (const juce::File& file, bool singleDaw);

        // Rebuilds the editor's list of function names already assigned in the current slot's DAW
        // (the transport functions always count as assigned). Defined with the function page.
        void collectFunctionNames();

        // Short commands to the units (wake message, then EC command value) on every open pair
        // whose output's product the filter accepts; false when a send is in progress.
        bool sendCommandToPorts (const std::function<bool (int)>& filter, int command, int value);
        bool sendExtenderCommand (int command);
        bool sendMainUnitCommand (int command);

        // The same with the slot that the value of a slot switch or a fader lock is about given by
        // the caller, so that every unit is told the same slot even when a report comes in during
        // the waits between them.
        bool sendExtenderCommand (int command, int slot);
        bool sendMainUnitCommand (int command, int slot);

        std::unique_ptr<HostState> hostState;

        // Null until the first reconnect or send. Shared so that an operation running on a handler
        // (through the message loop of its waits) keeps it alive while it is being replaced.
        std::shared_ptr<MidiInputHandler> midiHandler;

    private:
        JUCE_DECLARE_NON_COPYABLE (Host)
    };

    // The Host, set by the editor's mixer section; every function of the link reaches it through this.
    extern Host* editorHost;

    // True when the control's function is fixed in the DAW the editor shows (the current DAW of the
    // Host's document); false while there is no Host.
    bool isLockedControl (int controlId);
}
