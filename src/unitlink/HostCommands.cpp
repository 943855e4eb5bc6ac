/*
 * Sends short commands, such as a slot switch or a store, to the open outputs that a product
 * filter accepts. The calls without a slot take the one the units reported last; the slot then
 * becomes the command's value, and sendCommandToPorts sends it with the extender or the main unit
 * filter. That loop waits after sending, so other code can run between two outputs: handler, send
 * flag and link state are therefore looked at again for each output.
 */
#include "unitlink/Host.h"

#include "document/EditorValues.h"
#include "unitlink/LinkPorts.h"
#include "unitlink/LinkState.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/PortFilters.h"
#include "unitlink/ProductRegistry.h"
#include "unitlink/UnitMessages.h"
#include "unitlink/UnitReplies.h"
#include "unitlink/Wait.h"

namespace NsTaldo
{
    namespace
    {
        // The slot the units reported last for a slot switch or a fader lock.
        int reportedSlotOf (int command)
        {
            using namespace UnitMessages;

            if (command == slotSwitch)
                return unitReportedSlot.load (std::memory_order_acquire);

            if (command == faderLock)
                return faderLockSlot.load (std::memory_order_acquire);

            // Commands such as store have no reported slot; 0 does no harm there, since
            // commandValue does not use the slot for them.
            return 0;
        }

        // The value a unit expects with a short command about this slot.
        bool commandValue (int command, bool toExtenders, int slot, int& value)
        {
            using namespace UnitMessages;

            switch (command)
            {
                case slotSwitch:
                {
                    // The slot sits from bit 5 up and the number below it: slot 2 with number 3
                    // gives (2 << 5) | 3 = 67. A slot outside 1..3 gets the number 0.
                    const auto daw = (slot >= 1 && slot <= 3) ? slotDawNumbers[(size_t) slot - 1] : 0;
                    value = (slot << 5) | daw;
                    return true;
                }

                case faderLock:
                {
                    // There is no value for main units here: sendMainUnitCommand then sends
                    // nothing and returns true.
                    if (! toExtenders)
                        return false;

                    // Bit 0 is set when the slot is unlocked: slot 3 gives 97 unlocked and 96
                    // locked. A slot outside 1..3 counts as locked.
                    const auto unlocked = (slot >= 1 && slot <= 3) && faderUnlocked[(size_t) slot - 1].load();
                    value = (slot << 5) | (unlocked ? 1 : 0);
                    return true;
                }

                case store:
                    value = 1;
                    return true;

                default:
                    return false;
            }
        }
    }

    bool Host::sendCommandToPorts (const std::function<bool (int)>& filter, int command, int value)
    {
        const auto wake = UnitMessages::wakeMessage();
        const auto message = UnitMessages::commandMessage (command, value);

        // The pairs are looked up afresh for each one: a wait may close or replace them.
        for (size_t i = 0;; ++i)
        {
            const auto handler = midiHandler;

            // A wait may have emptied or shortened the list, so the index is compared with its
            // present size on each pass.
            if (handler == nullptr || i >= handler->outputs.size())
                break;

            const auto output = handler->outputs[i];

            if (! filter (productIdFromPortName (output->getName()).get()))
                continue;

            // Outputs before this one may already have the command. This is the one case that
            // returns false; a link that goes off midway ends the loop and still gives true.
            if (sendInProgress)
                return false;

            // Once the link is off (the editor gone during a wait) nothing more goes out.
            if (! sendOnLink (*output, wake))
                break;

            if (command == UnitMessages::handshake)
            {
                // The result can be ignored, because the send of the command below tests the link
                // again after the wait.
                sendOnLink (*output, wake);
                waitMs (1);
            }

            if (! sendOnLink (*output, message))
                break;

            waitMs (1);
        }

        return true;
    }

    bool Host::sendExtenderCommand (int command)
    {
        return sendExtenderCommand (command, reportedSlotOf (command));
    }

    bool Host::sendMainUnitCommand (int command)
    {
        return sendMainUnitCommand (command, reportedSlotOf (command));
    }

    bool Host::sendExtenderCommand (int command, int slot)
    {
        int value = 0;

        if (! commandValue (command, true, slot, value))
            return true;

        return sendCommandToPorts (extenderFilter, command, value);
    }

    bool Host::sendMainUnitCommand (int command, int slot)
    {
        int value = 0;

        if (! commandValue (command, false, slot, value))
            return true;

        return sendCommandToPorts (mainUnitFilter, command, value);
    }
}
