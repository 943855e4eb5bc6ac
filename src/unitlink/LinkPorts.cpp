/*
 * Opens, closes and sends on the units' port pairs through the handler of the current editor's
 * Host. Opening and closing both go through reconnectDevicePorts, and sendOnLink holds back
 * messages while linkEnabled is false.
 */
#include "unitlink/LinkPorts.h"

#include "unitlink/Host.h"
#include "unitlink/LinkState.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/MidiPorts.h"

namespace NsTaldo
{
    void reconnectDevicePorts (bool force, bool open)
    {
        if (editorHost == nullptr)
            return;

        if (! open)
        {
            if (editorHost->midiHandler != nullptr)
                editorHost->midiHandler->closeDevicePorts();
            return;
        }

        // Without force an existing handler is kept and only its pairs are reopened below.
        if (force || editorHost->midiHandler == nullptr)
            editorHost->replaceMidiHandler();

        // Held here: the handler may be replaced by code running inside the wait of the reopen.
        const auto handler = editorHost->midiHandler;
        handler->openDevicePorts (supportedUnitFilter, linkPortFilter);
    }

    void reopenDevicePorts (bool force)
    {
        reconnectDevicePorts (force, true);
    }

    void disableLink()
    {
        // Cleared before the pairs are closed: a reopen still inside its wait then finds the link
        // off and opens nothing.
        linkEnabled = false;
        reconnectDevicePorts (false, false);
    }

    bool sendOnLink (MidiOutputPort& output, const juce::MidiMessage& message)
    {
        if (! linkEnabled)
            return false;

        output.sendMessageNow (message);
        return true;
    }

    // The position holds only until the pairs are next closed or reopened.
    int findOpenOutputIndex (const juce::String& identifier)
    {
        if (editorHost == nullptr || editorHost->midiHandler == nullptr)
            return -1;

        const auto& outputs = editorHost->midiHandler->outputs;
        for (size_t i = 0; i < outputs.size(); ++i)
            if (outputs[i]->getIdentifier() == identifier)
                return static_cast<int> (i);

        return -1;
    }
}
