#include "unitlink/MidiInputHandler.h"

#include "unitlink/LinkState.h"
#include "unitlink/PortNames.h"
#include "unitlink/ProductRegistry.h"
#include "unitlink/UnitReplies.h"
#include "unitlink/Wait.h"

#include <algorithm>

namespace NsTaldo
{
    Host::MidiInputHandler::MidiInputHandler()
    {
        resetAcknowledgements();
        openDevicePorts (supportedUnitFilter, linkPortFilter);
    }

    Host::MidiInputHandler::~MidiInputHandler()
    {
        suspended.store (1, std::memory_order_release);
        releasePorts();
    }

    bool Host::MidiInputHandler::acceptsInput (const juce::String& inputName, const PortFilter& productFilter,
                                               const PortFilter& portFilter)
    {
        return inputName.matchesWildcard ("*QUORLAX*", true)
            && productFilter (productIdFromPortName (inputName).get())
            && portFilter (portNumberFromName (inputName));
    }

    bool Host::MidiInputHandler::isOpenedByTheLink (const juce::String& outputName)
    {
        const auto inputName = pairedPortName (outputName, true);
        return pairedPortName (inputName, false) == outputName
            && acceptsInput (inputName, supportedUnitFilter, linkPortFilter);
    }

    void Host::MidiInputHandler::openDevicePorts (const PortFilter& productFilter, const PortFilter& portFilter)
    {
        waitMs (3);
        closeDevicePorts();

        // Nothing opens while the link is off, also when it went off during the wait above (the
        // editor closing the pairs it found, not these).
        if (! linkEnabled)
        {
            suspended.store (0, std::memory_order_release);
            return;
        }

        // One listing for both directions: each pair is taken from it and opened by identifier, so a
        // change of the lists meanwhile cannot pair an input with another unit's output.
        const auto inputList = MidiPorts::inputs();
        const auto outputList = MidiPorts::outputs();

        for (const auto& inputInfo : inputList)
        {
            const auto& inputName = inputInfo.name;
            const auto outputName = pairedPortName (inputName, false);

            if (! acceptsInput (inputName, productFilter, portFilter))
                continue;

            const auto* outputInfo = std::find_if (outputList.begin(), outputList.end(),
                                                   [&] (const juce::MidiDeviceInfo& o) { return o.name == outputName; });
            if (outputInfo == outputList.end())
                continue;

            auto output = MidiPorts::openOutput (*outputInfo);
            auto input = MidiPorts::openInput (inputInfo);

            if (output == nullptr || input == nullptr)
                continue;

            outputs.push_back (std::move (output));
            input->addReceiver (*this);
            inputs.push_back (std::move (input));
            ++openCount;
        }

        suspended.store (0, std::memory_order_release);
    }

    void Host::MidiInputHandler::closeDevicePorts()
    {
        suspended.store (1, std::memory_order_release);
        releasePorts();
    }

    void Host::MidiInputHandler::releasePorts()
    {
        // Once removed as a receiver, no callback runs on this handler any more.
        for (auto& input : inputs)
            input->removeReceiver (*this);

        inputs.clear();
        outputs.clear();
        openCount = 0;
    }

    void Host::MidiInputHandler::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
    {
        if (suspended.load (std::memory_order_acquire) != 0)
            return;

        handleUnitReply (message);
    }
}
