#include "unitlink/SendMapping.h"

#include "unitlink/Host.h"
#include "unitlink/LinkPorts.h"
#include "unitlink/LinkState.h"
#include "unitlink/LostSends.h"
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

        // The output with this identifier, under the name the system lists it with now; under the
        // recorded name when it is not listed any more.
        juce::MidiDeviceInfo outputNamed (const juce::String& identifier, const juce::String& recordedName)
        {
            for (const auto& output : MidiPorts::outputs())
                if (output.identifier == identifier)
                    return output;

            return { recordedName, identifier };
        }

        // Reopens the pairs and runs the send sequence on the recorded unit's output.
        juce::Result sendToRecordedUnit (Host& host, int productId, const juce::String& deviceName,
                                         const juce::String& deviceIdentifier, std::array<bool, 3>* delivered)
        {
            // All pairs are opened anew; the recorded unit's output is then found again by its
            // identifier, since the port list may have changed since it was recorded.
            const auto wasOpen = findOpenOutputIndex (deviceIdentifier) >= 0;
            const auto& outputs = host.replaceMidiHandler().outputs;

            const auto found = std::find_if (outputs.begin(), outputs.end(), [&] (const auto& candidate)
            {
                return candidate->getIdentifier() == deviceIdentifier;
            });

            if (! wasOpen || found == outputs.end())
                return juce::Result::fail (cannotOpenText + deviceName);

            // The send holds its own reference: closing or replacing the pairs during its waits
            // leaves the output open until the send ends.
            const auto output = *found;

            if (! MidiPorts::outputNames().contains (output->getName()))
                return juce::Result::fail (output->getName() + ": device does not exist");

            // Once the link is off (the editor gone during a wait) nothing more goes out; the send
            // then ends for want of answers.
            UnitSendSequence sequence (productId, [output] (const juce::MidiMessage& message)
            {
                sendOnLink (*output, message);
            });

            auto result = sequence.run();

            if (delivered != nullptr)
                *delivered = sequence.deliveredSlots();

            return result;
        }
    }

    juce::Result sendMappingToDevice (int productId, std::array<bool, 3>* delivered)
    {
        if (delivered != nullptr)
            *delivered = {};

        if (editorHost == nullptr)
            return juce::Result::fail ("No selected device!");

        const auto deviceName = editorHost->getDeviceName();
        const auto deviceIdentifier = editorHost->getDeviceIdentifier();

        if (deviceIdentifier.isEmpty())
            return juce::Result::fail ("No selected device!");

        auto result = [&]
        {
            const SendInProgressScope inProgress;
            return sendToRecordedUnit (*editorHost, productId, deviceName, deviceIdentifier, delivered);
        }();

        LostSends::noteSendResult (outputNamed (deviceIdentifier, deviceName), result);
        return result;
    }
}
