/*
 * Turns three-byte messages from a unit into atomic flags for another thread to poll. A note-on
 * status leads to an acknowledgement flag chosen by the command, a pitch-bend status to a slot
 * switch, a fader-lock report or a general status. The acknowledgements have to be reset before a
 * message is sent, or an older reply could be taken for the new one.
 */
#include "unitlink/UnitReplies.h"

#include "unitlink/UnitMessages.h"

namespace NsTaldo
{
    std::atomic<juce::uint8> queryAck   { noReply };
    std::atomic<juce::uint8> settingAck { noReply };
    std::atomic<juce::uint8> dataAck    { noReply };
    std::atomic<juce::uint8> textsAck   { noReply };
    std::atomic<juce::uint8> commitAck  { noReply };
    std::atomic<juce::uint8> modeAck    { noReply };
    std::atomic<juce::uint8> statusAck  { noReply };

    std::atomic<bool> unitSlotChanged { false };
    std::atomic<int> unitReportedSlot { 0 };

    std::atomic<bool> faderLockChanged { false };
    std::atomic<int> faderLockSlot { 1 };
    std::array<std::atomic<bool>, 3> faderUnlocked { { { true }, { true }, { true } } };
    std::array<std::atomic<bool>, 3> faderLockReported {};

    namespace
    {
        constexpr juce::uint8 acknowledgementStatus = 0x9A; // note-on, channel 11
        constexpr juce::uint8 notificationStatus    = 0xEC; // pitch bend, channel 13

        void store (std::atomic<juce::uint8>& flag, juce::uint8 value)
        {
            flag.store (value, std::memory_order_release);
        }

        // Anything but 1 becomes 0 and never noReply, so a bad answer still ends the sender's
        // wait.
        juce::uint8 successOf (int value) { return value == 1 ? 1 : 0; }

        void handleAcknowledgement (int command, int value)
        {
            using namespace UnitMessages;

            switch (command)
            {
                // The mask keeps the result within 0 to 7, so it can't be mistaken for noReply
                // (0xFF); 0 is a real answer, meaning that no slot is up to date.
                case signatureQuery: store (queryAck, (juce::uint8) (value & 7)); break;
                case slotSetting:    store (settingAck, successOf (value)); break;
                case dataChunk:      store (dataAck, successOf (value)); break;
                case labelTexts:     store (textsAck, successOf (value)); break;
                case commit:         store (commitAck, successOf (value)); break;
                case slotMode:       store (modeAck, successOf (value)); break;
                case status:         store (statusAck, successOf (value)); break;
                default:             break; // the handshake's answer and anything else
            }
        }

        void handleNotification (int command, int value)
        {
            if (command == UnitMessages::slotSwitch)
            {
                // A value of 0x45 reports slot 2; the low five bits are dropped. The slot is
                // stored before the flag, whose release makes it visible to a thread that sees the
                // flag set.
                unitReportedSlot.store ((value >> 5) & 3, std::memory_order_relaxed);
                unitSlotChanged.store (true, std::memory_order_release);
            }
            else if (command == UnitMessages::faderLock)
            {
                const auto slot = value >> 5;

                if (slot >= 1 && slot <= 3)
                {
                    // Low bits of 0 mean locked: 0x40 reports slot 2 as locked, 0x41 as unlocked.
                    faderUnlocked[(size_t) (slot - 1)].store ((value & 0x1F) != 0, std::memory_order_relaxed);
                    faderLockSlot.store (slot, std::memory_order_relaxed);
                    faderLockReported[(size_t) (slot - 1)].store (true, std::memory_order_release);
                    // Set last, so a reader that sees it also finds the slot, its lock state and
                    // its own report flag.
                    faderLockChanged.store (true, std::memory_order_release);
                }
            }
            else
            {
                // Every other notification command counts as a status, with 0x7F as failure and
                // the rest as success. It can end the wait for whichever acknowledgement is
                // pending.
                store (statusAck, value == 0x7F ? 0 : 1);
            }
        }
    }

    void resetAcknowledgements()
    {
        for (auto* flag : { &queryAck, &settingAck, &dataAck, &textsAck, &commitAck, &modeAck, &statusAck })
            store (*flag, noReply);
    }

    void handleUnitReply (const juce::uint8* data, int size)
    {
        if (data == nullptr || size < 3)
            return;

        if (data[0] == acknowledgementStatus)
            handleAcknowledgement (data[1], data[2]);
        else if (data[0] == notificationStatus)
            handleNotification (data[1], data[2]);
    }

    void handleUnitReply (const juce::MidiMessage& message)
    {
        handleUnitReply (message.getRawData(), message.getRawDataSize());
    }
}
