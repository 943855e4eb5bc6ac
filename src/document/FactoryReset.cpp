/*
 * Rewrites the controls of a mode from the constant record block of its DAW. The resets lead to
 * resetModeToFactory, which finds a control's record by its id, clears the old mapping and lets
 * one of two decoders pick an action and write the properties that go with it. resetAllToFactory
 * also stores the unit choice and the DAW-layer flags from the editor-wide values, while
 * resetCurrentToFactory reads its target from the document. The property writes pass no undo
 * manager, so they are not recorded as undoable steps.
 */
#include "document/MappingDocument.h"
#include "document/ActionKind.h"
#include "document/ControlEdits.h"
#include "document/ControlWrites.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/FactoryTables.h"
#include "document/HidKeyDescriptions.h"
#include "document/Vocabularies.h"

// The factory reset: decodes the DAW's factory records into its controls, so that the document says
// what the record makes the unit do, labelled with the DAW's name for the function.
namespace NsTaldo
{
    namespace
    {
        // What a factory record holds, split into the fields the decode reads.
        struct RecordFields
        {
            // The high nibble tells the record kinds apart; the low one is the modifier mask of a
            // hotkey or a status nibble. A first byte of 0x19 gives high 1 and low 9.
            explicit RecordFields (const ControlRecord& r)
                : record (r), high (r.bytes[0] >> 4), low (r.bytes[0] & 0x0F)
            {
            }

            int byte (int i) const { return record.bytes[i]; }

            // Held by reference, so the record must outlive these fields; the constant factory
            // tables do.
            const ControlRecord& record;
            const int high, low;
        };

        // Narrower than isProgrammableButton, because the default names start at 57. Button 33 of
        // DAW 2 would otherwise give index 96 + 33 - 57 = 72, which is a name of DAW 1.
        bool isDefaultNamedButton (int controlId)
        {
            return controlId >= firstDefaultNamedControl && controlId <= lastProgrammableButton;
        }

        juce::String defaultButtonName (int daw, int controlId)
        {
            // Button 60 of DAW 2 gives 96 + 60 - 57 = 99, which dawButtonDefaultName splits back
            // into table 1, entry 3.
            return dawButtonDefaultName ((daw - 1) * defaultNamesPerDaw + controlId - firstDefaultNamedControl);
        }

        juce::String proToolsFixedName (int controlId)
        {
            for (int i = 0; i < proToolsFixedControlCount; ++i)
                if (proToolsFixedControls[i] == controlId)
                    return proToolsFixedNames[i];

            return {};
        }

        // Reads the modifiers from the low nibble as a bit mask and the key from byte 2 as a USB
        // HID usage. The key's text is stored beside it and is empty for a usage above 127.
        void setHotkey (juce::ValueTree& control, const RecordFields& r)
        {
            control.setProperty (DocIds::ctrl, (r.low & modifierCtrl) != 0, nullptr);
            control.setProperty (DocIds::shift, (r.low & modifierShift) != 0, nullptr);
            control.setProperty (DocIds::alt, (r.low & modifierAlt) != 0, nullptr);
            control.setProperty (DocIds::cmd, (r.low & modifierCmd) != 0, nullptr);
            control.setProperty (DocIds::key, r.byte (2), nullptr);
            control.setProperty (DocIds::keyName, hidKeyDescription (r.byte (2)), nullptr);
        }

        void setLinkMarker (juce::ValueTree& control, int controlId)
        {
            if (isProgrammableButton (controlId))
                control.setProperty (DocIds::lockBy, 0, nullptr);
        }

        // The Mackie-protocol DAWs: a note on the first channel is one of the DAW's functions, other
        // MIDI messages are plain MIDI mappings.
        void decodeMackieRecord (juce::ValueTree& control, int controlId, int daw, int kindCode, const RecordFields& r)
        {
            // Channels count from 1 here: a low nibble of 0 becomes 1 and 15 becomes 16.
            const int channel = (r.byte (1) & 0x0F) + 1;
            auto label = factoryFunctionLabel (daw, r.low, channel, r.byte (2)).trim();

            // The record kinds are tested first because a hotkey's low nibble holds modifiers: one
            // without modifiers has 0 there and would otherwise become a func. A low nibble of 9
            // on channel 3 matches no test and stays midi.
            const char* action = "midi";
            if (r.high == recordKindHotkey)                       action = "hotkey";
            else if (r.high == recordKindNone)                    action = "null";
            else if ((r.low == 9 && channel <= 1) || r.low == 0)  action = "func";

            const auto actionText = actionKindName (ActionKind (juce::String (action)).value());   // shared text
            setLinkMarker (control, controlId);

            // A func missing from the DAW's label table keeps its empty name; the other actions
            // borrow the button's default name.
            if (actionText != "func" && isDefaultNamedButton (controlId) && label.isEmpty())
                label = defaultButtonName (daw, controlId);

            control.setProperty (DocIds::valueType, actionText, nullptr);
            control.setProperty (DocIds::value, r.byte (2), nullptr);
            control.setProperty (DocIds::name, label, nullptr);

            if (actionText == "hotkey")
            {
                setHotkey (control, r);
            }
            else if (actionText == "midi")
            {
                control.setProperty (DocIds::type, midiTypeId (midiTypeFromStatusNibble (r.low)), nullptr);
                control.setProperty (DocIds::chan, channel, nullptr);
                control.setProperty (DocIds::value, r.byte (2), nullptr);

                if (kindCode == knobKindCode)
                {
                    control.setProperty (DocIds::rotate, 2, nullptr);
                    control.setProperty (DocIds::down, r.byte (3), nullptr);
                }
            }
        }

        // Pro Tools: the records are HUI switches, faders and knobs, found back in the HUI tables.
        void decodeProToolsRecord (juce::ValueTree& control, int controlId, int kindCode, const RecordFields& r)
        {
            // Such a record carries no HUI address, so zone and port end as -1 and the value as 0.
            const bool plain = r.high <= 3 && r.low == 0;
            int zone = -1, portValue = -1;

            // Buttons keep zone and port in two bytes, while faders and knobs pack both into one:
            // 0x45 splits into zone 0x40 and port 5, and since 64 is not below 32, huiSwitchIndex
            // answers the port itself.
            if (kindCode == buttonKindCode)      { zone = r.byte (3);        portValue = r.byte (5); }
            else if (kindCode == faderKindCode)  { zone = r.byte (3) & 0x70; portValue = r.byte (3) & 0x0F; }
            else if (kindCode == knobKindCode)   { zone = r.byte (2) & 0x70; portValue = r.byte (2) & 0x0F; }

            int huiValue = 0;
            if (plain)
                zone = portValue = -1;
            else
                huiValue = huiSwitchIndex (zone, portValue);

            auto label = factoryFunctionLabel (proToolsDaw, kindCode, 0, huiValue).trim();

            // Knobs and faders are settled before the test for recordKindNone, so one with an
            // empty record stays hui instead of becoming null. Buttons with a low nibble other
            // than 0xB or 0 stay hui as well.
            const char* action = "hui";
            if (r.high == recordKindHotkey)                                  action = "hotkey";
            else if (kindCode == knobKindCode || kindCode == faderKindCode)  action = "hui";
            else if (r.high == recordKindNone)                               action = "null";
            else if (r.low == 0xB || r.low == 0)                             action = "func";

            const auto actionText = actionKindName (ActionKind (juce::String (action)).value());   // shared text
            setLinkMarker (control, controlId);

            control.setProperty (DocIds::valueType, actionText, nullptr);
            control.setProperty (DocIds::value, huiValue, nullptr);

            // Here the default name replaces a label found in the HUI tables, whereas the Mackie
            // decode only fills in an empty one.
            if ((actionText == "hotkey" || actionText == "null") && isDefaultNamedButton (controlId))
                label = defaultButtonName (proToolsDaw, controlId);

            if (actionText == "func" || actionText == "hui")
            {
                if (label.isEmpty())
                    label = proToolsFixedName (controlId);

                control.setProperty (DocIds::name, label, nullptr);
                control.setProperty (DocIds::val1, zone, nullptr);
                control.setProperty (DocIds::val2, portValue, nullptr);
                control.setProperty (DocIds::diyNameQ, 0, nullptr);
            }
            else if (actionText == "hotkey")
            {
                setHotkey (control, r);
            }
            else
            {
                clearControlMapping (control);
            }

            // Written after the branches, so the null case ends with this label whatever the
            // clearing did to the name.
            control.setProperty (DocIds::name, label, nullptr);
        }
    }

    // The model is passed by value, but ValueTree copies share their data, so the writes reach the
    // document.
    void MappingDocument::resetControlsToFactory (juce::ValueTree model, int slot, int daw, bool fixedRowsOnly)
    {
        if (! isValidSlot (slot) || ! isValidDaw (daw))
            return;

        // Slot and DAW numbers count from 1 and serve as child positions, so the children must
        // stay in that order.
        resetModeToFactory (model.getChild (slot - 1).getChild (daw - 1), daw, fixedRowsOnly);
    }

    void MappingDocument::resetModeToFactory (juce::ValueTree mode, int daw, bool fixedRowsOnly)
    {
        // factoryRecordsOf answers null for such a DAW, and the loop below indexes its result
        // without a test.
        if (! isValidDaw (daw))
            return;

        // Stamps the mode with the DAW it is reset to, so its id and key agree with the records
        // even if it described another DAW before.
        mode.setProperty (DocIds::id, daw, nullptr);
        mode.setProperty (DocIds::mode, dawId (daw), nullptr);

        const bool proTools = daw == proToolsDaw;
        const auto* records = factoryRecordsOf (daw);

        for (int i = 0; i < mode.getNumChildren(); ++i)
        {
            auto control = mode.getChild (i);
            // The id decides the row, not the place among the children; a child without an id
            // reads as 0 and is skipped.
            const int controlId = control.getProperty (DocIds::id, 0);
            const int row = controlRecordIndex (controlId);

            // Ids 192 to 226 have row -1 and must be skipped before the records are indexed. With
            // fixedRowsOnly just control 171 (row 204) and control 191 (row 56) pass, as no other
            // id maps to a fixed row. Skipped controls keep their mapping.
            if ((fixedRowsOnly && ! isFixedFactoryRow (row)) || row < 0)
                continue;

            const int kindCode = controlKindCode (controlId, ! proTools);
            const RecordFields fields (records[row]);

            // The decoders write only the properties of the chosen action, so leftovers of the old
            // mapping have to go first.
            clearControlMapping (control);
            control.setProperty (DocIds::kind, controlKindName (kindCode), nullptr);

            if (proTools)
                decodeProToolsRecord (control, controlId, kindCode, fields);
            else
                decodeMackieRecord (control, controlId, daw, kindCode, fields);
        }
    }

    void MappingDocument::resetAllToFactory (bool fixedRowsOnly)
    {
        resetAllToFactory (fixedRowsOnly, true);
    }

    // With resetModes false only the unit choice and the layer flags are written. A full run
    // visits 8 x 3 x 18 = 432 modes.
    void MappingDocument::resetAllToFactory (bool fixedRowsOnly, bool resetModes)
    {
        // An id outside unitProductIds falls back to the main unit, so the stored number names an
        // existing model: 2073 sits at position 2 and gives model 3.
        const int productId = unitModelIndex (currentProductId) >= 0 ? currentProductId : mainUnitProductId;
        tree.setProperty (DocIds::current, unitModelIndex (productId) + 1, nullptr);

        for (int i = 0; i < modelCount; ++i)
        {
            auto model = getModelTree (i + 1);

            for (int s = firstSlotNumber; s <= lastSlotNumber; ++s)
            {
                auto slot = model.getChild (s - 1);
                // All models receive the same flags, namely those the editor holds at this moment,
                // not the start values.
                const auto& flags = slotDawFlags[(size_t) (s - 1)];
                slot.setProperty (DocIds::daw1, flags[0], nullptr);
                slot.setProperty (DocIds::daw2, flags[1], nullptr);
                slot.setProperty (DocIds::daw3, flags[2], nullptr);

                if (resetModes)
                    for (int daw = 1; daw <= dawCount; ++daw)
                        resetControlsToFactory (model, s, daw, fixedRowsOnly);
            }
        }
    }

    void MappingDocument::resetCurrentToFactory()
    {
        auto model = getModelTree (tree.getProperty (DocIds::current, 0));
        const int slot = model.getProperty (DocIds::current, 0);

        // Tested before the slot number becomes a child position. A DAW number out of range is
        // left to resetControlsToFactory, which then changes nothing.
        if (! isValidSlot (slot))
            return;

        const int daw = model.getChild (slot - 1).getProperty (DocIds::current, 0);
        resetControlsToFactory (model, slot, daw, false);
    }
}
