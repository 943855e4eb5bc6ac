#pragma once

#include "unitlink/Host.h"
#include "unitlink/MidiPorts.h"
#include "unitlink/PortFilters.h"

#include <atomic>
#include <vector>

namespace NsTaldo
{
    // Holds the open port pairs of the connected units (input and output of each unit's link
    // port, in the order the system lists the inputs) and receives the units' replies.
    //
    // Ports are shared handles: a port that another handler (or a running send) holds is shared,
    // never opened a second time, and closes when its last holder lets go. Opening and closing run
    // on the message thread; the input callback runs on the MIDI thread and reads nothing of the
    // handler but `suspended`.
    class Host::MidiInputHandler final : public juce::MidiInputCallback
    {
    public:
        // Resets the acknowledgement flags and opens the pairs of all units' link ports.
        MidiInputHandler();
        ~MidiInputHandler() override;

        // Closes the pairs, then opens the pair of every "QUORLAX" input whose product the product
        // filter and whose port number the port filter accept, with the output of the paired name.
        // A port whose input or output does not open is left out. While the link is disabled
        // nothing is opened.
        void openDevicePorts (const PortFilter& productFilter, const PortFilter& portFilter);

        // Closes every pair; input is ignored until the next openDevicePorts has ended.
        void closeDevicePorts();

        // The input is a "QUORLAX" port whose product and port number the filters accept.
        static bool acceptsInput (const juce::String& inputName, const PortFilter& productFilter,
                                  const PortFilter& portFilter);

        // The output is one a handler opens: the pair of a unit's link port. Other outputs (a unit's
        // other ports, the maker's MIDI class device) are never opened.
        static bool isOpenedByTheLink (const juce::String& outputName);

        // Hands each unit message to the link's reply decoder, unless suspended.
        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

        int openCount = 0;
        std::vector<std::shared_ptr<MidiInputPort>> inputs;
        std::vector<std::shared_ptr<MidiOutputPort>> outputs;
        std::atomic<int> suspended { 0 };

    private:
        void releasePorts();

        JUCE_DECLARE_NON_COPYABLE (MidiInputHandler)
    };
}
