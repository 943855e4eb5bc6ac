/*
 * Joins the encoder's tables with the mapping's slot values and hands both to the UnitMessages
 * functions, which lay out the bytes. Tables and source are read at each call, so a message shows
 * their state when it is built, not when the send began. Where a product id is given, it picks
 * both the table row and the main unit or extender address.
 */
#include "unitlink/UnitMessageBuilders.h"

#include "document/DocumentConstants.h"
#include "unitlink/ProductRegistry.h"
#include "unitlink/SlotTables.h"
#include "unitlink/UnitMessages.h"

namespace NsTaldo
{
    namespace
    {
        int tableIndex (int productId, int slot)
        {
            // The model index counts from 0 here and the slot from 1: index 2 with slot 3 gives 2
            // * 3 + 3 - 1 = 8. A negative index falls back to the first model's tables.
            return juce::jmax (0, unitModelIndex (productId)) * slotsPerModel + slot - 1;
        }
    }

    juce::MidiMessage buildSignatureMessage (int productId, int command)
    {
        const auto first = tableIndex (productId, 1);
        return UnitMessages::signatureMessage (isExtenderProductId (productId), command,
                                               { slotSignatures[(size_t) first],
                                                 slotSignatures[(size_t) first + 1],
                                                 slotSignatures[(size_t) first + 2] });
    }

    juce::MidiMessage buildSlotSettingMessage (int productId, int slot, bool setting, const SlotSource& source)
    {
        const auto toExtender = isExtenderProductId (productId);
        const auto slotByte = UnitMessages::slotByte (slot, source.dawOfSlot (slot));

        if (! setting)
            return UnitMessages::slotModeMessage (toExtender, slotByte);

        const auto flags = source.dawFlags (slot);
        return UnitMessages::slotSettingMessage (toExtender, slotByte,
                                                 UnitMessages::dawFlagsByte (flags[0], flags[1], flags[2]));
    }

    juce::MidiMessage buildDataChunkMessage (int productId, int slot, int chunk, const SlotSource& source)
    {
        return UnitMessages::dataChunkMessage (isExtenderProductId (productId),
                                               UnitMessages::slotByte (slot, source.dawOfSlot (slot)), chunk,
                                               packedSlotBlocks[(size_t) tableIndex (productId, slot)]);
    }

    juce::MidiMessage buildTextsMessage (int slot, int chunk, const SlotSource& source)
    {
        // Slot 2, chunk 1 gives list 10; slot 3, chunk 10 gives list 29, the last one. The message
        // itself numbers chunks from 0.
        const auto list = (slot - 1) * 10 + chunk - 1;
        return UnitMessages::textsMessage (slot, source.dawOfSlot (slot), chunk - 1,
                                           slotButtonLabels[(size_t) juce::jlimit (0, labelListCount - 1, list)]);
    }
}
