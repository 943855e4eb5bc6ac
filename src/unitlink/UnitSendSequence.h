#pragma once

#include "unitlink/SlotSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <functional>

// One send to one unit over an output that is already open: the signature query, then for every
// slot the unit does not report up to date its setting, data chunks, label texts and mode, each
// acknowledged by the unit, then the slot switch and the commit. Waits run the message loop.
namespace NsTaldo
{
    class UnitSendSequence final
    {
    public:
        using Sender = std::function<void (const juce::MidiMessage&)>;

        UnitSendSequence (int productId, Sender sender, const SlotSource& source = programSlotSource());

        // Runs the whole exchange; ok, or failed with the text of the first failure.
        juce::Result run();

        // After run: the slots 1..3 the unit holds, sent by this run or reported up to date.
        std::array<bool, 3> deliveredSlots() const noexcept { return delivered; }

        static constexpr const char* timeOutText        = "Time out!";
        static constexpr const char* settingFailureText = "Failed to update setting!";
        static constexpr const char* dataFailureText    = "Failed to send data!";
        static constexpr const char* textsFailureText   = "Failed to send texts!";
        static constexpr const char* modeFailureText    = "Failed to update mode of slot!";

    private:
        juce::Result sendSlot (int slot);
        juce::Result sendAcknowledged (const juce::MidiMessage& message, int command,
                                       const std::atomic<juce::uint8>& flag, const char* failureText);
        void sendWithFiller (const juce::MidiMessage& message);
        void awaitReply (const std::atomic<juce::uint8>& flag);
        void sendSlotSwitch();
        void sendCommit();

        const int productId;
        const bool toMainUnit;
        Sender sender;
        const SlotSource& source;
        int pacingCounter = 0;
        std::array<bool, 3> delivered {};
    };
}
