#include "unitlink/SendMapping.h"

#include "unitlink/Host.h"
#include "unitlink/LinkPorts.h"
#include "unitlink/LinkState.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/MidiPorts.h"
#include "unitlink/UnitSendSequence.h"

#include <algorithm>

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

        // All pairs are opened anew; the recorded unit's output is then found again by its
        // identifier, since the port list may have changed since it was recorded.
        const auto wasOpen = findOpenOutputIndex (deviceIdentifier) >= 0;
        const auto& outputs = host.replaceMidiHandler().outputs;

        const auto found = std::find_if (outputs.begin(), outputs.end(), [&] (const auto& candidate)
        {
            return candidate->getIdentifier() == deviceIdentifier;
        });

        if (! wasOpen || found == outputs.end())
            return juce::Result::fail ("Cannot open " + deviceName);

        // The send holds its own reference: closing or replacing the pairs during its waits
        // leaves the output open until the send ends.
        const auto output = *found;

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
