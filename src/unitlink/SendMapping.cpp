#include "unitlink/SendMapping.h"

#include "unitlink/Host.h"
#include "unitlink/LinkPorts.h"
#include "unitlink/LinkState.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/MidiPorts.h"
#include "unitlink/UnitSendSequence.h"

namespace NsTaldo
{
    namespace
    {
        // Marks a send as running for as long as it lives.
        struct SendInProgressScope
        {
            SendInProgressScope()  { sendInProgress = true; }
            ~SendInProgressScope() { sendInProgress = false; }
        };
    }

    juce::Result sendMappingToDevice (int productId, std::array<bool, 3>* delivered)
    {
        if (delivered != nullptr)
            *delivered = {};

        if (editorHost == nullptr)
            return juce::Result::fail ("No selected device!");

        auto& host = *editorHost;
        const auto deviceName = host.getDeviceName();
        const auto deviceIdentifier = host.getDeviceIdentifier();

        if (deviceIdentifier.isEmpty())
            return juce::Result::fail ("No selected device!");

        const SendInProgressScope inProgress;

        // The pair is found in the handler as it stands, then all pairs are opened anew.
        const auto position = findOpenOutputIndex (deviceIdentifier);
        const auto& outputs = host.replaceMidiHandler().outputs;

        if (position < 0 || position >= (int) outputs.size())
            return juce::Result::fail ("Cannot open " + deviceName);

        // The send holds its own reference: closing or replacing the pairs during its waits
        // leaves the output open until the send ends.
        const auto output = outputs[(size_t) position];

        if (! MidiPorts::outputNames().contains (output->getName()))
            return juce::Result::fail (output->getName() + ": device does not exist");

        UnitSendSequence sequence (productId, [output] (const juce::MidiMessage& message)
        {
            output->sendMessageNow (message);
        });

        auto result = sequence.run();

        if (delivered != nullptr)
            *delivered = sequence.deliveredSlots();

        return result;
    }
}
