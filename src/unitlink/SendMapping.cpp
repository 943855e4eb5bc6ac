#include "unitlink/SendMapping.h"

#include "document/EditorValues.h"
#include "unitlink/Host.h"
#include "unitlink/LinkPorts.h"
#include "unitlink/LinkState.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/MidiPorts.h"
#include "unitlink/SlotEncoder.h"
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

        class ProgramSlotSource final : public SlotSource
        {
        public:
            int dawOfSlot (int slot) const override
            {
                return editorHost != nullptr ? editorHost->getDocument().getDawOfSlot (slot) : 0;
            }

            std::array<int, 3> dawFlags (int slot) const override
            {
                if (slot < 1 || slot > 3)
                    return {};

                return slotDawFlags[(size_t) slot - 1];
            }

            int currentSlotNumber() const override { return NsTaldo::currentSlotNumber; }
        };
    }

    const SlotSource& programSlotSource()
    {
        static const ProgramSlotSource source;
        return source;
    }

    void encodeSlotData (int modelIndex)
    {
        if (editorHost != nullptr)
            encodeSlotData (editorHost->getDocument(), modelIndex);
    }

    juce::Result sendMappingToDevice (int productId)
    {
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

        return sequence.run();
    }
}
