/*
 * Builds and tears down the link's shared object and forwards document, device and file requests
 * to its host state. The accessors use hostState unchecked, so they need a living Host, while
 * midiHandler may be null.
 */
#include "unitlink/Host.h"

#include "document/FactoryTables.h"
#include "document/HostState.h"
#include "document/MappingFiles.h"
#include "document/StateByPosition.h"
#include "unitlink/MidiInputHandler.h"

namespace NsTaldo
{
    Host* editorHost = nullptr;

    JUCE_IMPLEMENT_SINGLETON (Host)

    Host::Host() : hostState (HostState::createAtStartUp())
    {
    }

    Host::~Host()
    {
        // Ports are closed explicitly because the reset below drops only this share; a running
        // operation may still hold the handler.
        if (midiHandler != nullptr)
            midiHandler->closeDevicePorts();

        hostState.reset();
        clearSingletonInstance();
        midiHandler.reset();

        if (editorHost == this)
            editorHost = nullptr;
    }

    Host::MidiInputHandler& Host::replaceMidiHandler()
    {
        // The old handler stays in midiHandler while the new one is built, so its ports can be
        // shared; after the swap, fresh holds the old one and releases it.
        auto fresh = std::make_shared<MidiInputHandler>();
        std::swap (midiHandler, fresh);
        fresh.reset();
        return *midiHandler;
    }

    MappingDocument Host::getDocument() const           { return MappingDocument (hostState->state); }
    // A ValueTree copy refers to the same data, so edits to it change the host state's document.
    juce::ValueTree Host::getStateTree() const           { return hostState->state; }
    int Host::getDawOfSlot (int slot, int modelId) const { return StateByPosition::getDawOfSlot (hostState->state, slot, modelId); }
    int Host::getCurrentSlotNumber() const               { return StateByPosition::getCurrentSlotNumber (hostState->state); }
    void Host::setCurrentSlot (int slot, int modelId)    { StateByPosition::setCurrentSlot (hostState->state, slot, modelId); }
    juce::String Host::getDeviceName() const             { return hostState->deviceName; }
    juce::String Host::getDeviceIdentifier() const       { return hostState->deviceIdentifier; }

    juce::Result Host::saveMappingFile (const juce::File& file, bool singleDaw)
    {
        // The qualifier is needed because the member's name hides the free function.
        return NsTaldo::saveMappingFile (*hostState, file, singleDaw);
    }

    juce::Result Host::loadMappingFile (const juce::File& file, bool singleDaw)
    {
        return NsTaldo::loadMappingFile (*hostState, file, singleDaw);
    }

    bool isLockedControl (int controlId)
    {
        return editorHost != nullptr && isLockedControl (controlId, editorHost->getDocument().getCurrentDaw());
    }
}
