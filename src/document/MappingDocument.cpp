/*
 * Builds the store tree of a mapping document and finds elements in it. Construction makes one
 * mode per DAW, applies the factory tables to it, and copies the modes into the slots of the
 * models. The lookups chain downwards: a control is found through its slot, the slot through its
 * model, with the stored "current" properties filling in what the caller left open. Those position
 * lookups depend on children being appended in number order. Changes are made without an undo
 * manager.
 */
#include "document/MappingDocument.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/Vocabularies.h"

namespace NsTaldo
{
    namespace
    {
        // The fallback covers an absent property only. A document read from text holds its numbers
        // as strings, which convert here: "3" gives 3, and text without a number gives 0 rather
        // than the fallback.
        int intProperty (const juce::ValueTree& tree, const juce::Identifier& name, int fallback)
        {
            return static_cast<int> (tree.getProperty (name, fallback));
        }
    }

    juce::ValueTree MappingDocument::createDefaultMode (int daw)
    {
        const bool notProTools = daw != proToolsDaw;

        // The three kind texts are shared by every control instead of being copied into each.
        const juce::String kindNames[] { controlKindName (knobKindCode),
                                         controlKindName (faderKindCode),
                                         controlKindName (buttonKindCode) };
        const juce::var untouched (untouchedValueType());
        const juce::var zero (0);
        const juce::var emptyName (juce::String{});

        juce::ValueTree mode (DocIds::mode);
        mode.setProperty (DocIds::id, daw, nullptr);
        mode.setProperty (DocIds::mode, dawId (daw), nullptr);

        for (int c = 1; c <= controlCount; ++c)
        {
            juce::ValueTree control (DocIds::ctl);
            control.setProperty (DocIds::id, c, nullptr);
            // The subtraction turns a kind code into an array index, so the codes must stay
            // consecutive in the order knob, fader, button.
            control.setProperty (DocIds::kind, kindNames[controlKindCode (c, notProTools) - knobKindCode], nullptr);
            control.setProperty (DocIds::valueType, untouched, nullptr);
            control.setProperty (DocIds::value, zero, nullptr);
            control.setProperty (DocIds::name, emptyName, nullptr);

            if (isProgrammableButton (c))
                control.setProperty (DocIds::lockBy, zero, nullptr);

            // Control c lands at child c - 1, where getControlTree looks for it.
            mode.appendChild (control, nullptr);
        }

        return mode;
    }

    MappingDocument::MappingDocument()
        : type (DocIds::store), tree (DocIds::store)
    {
        // Every slot of a fresh document holds the same factory modes: decode each DAW's mode once
        // and give every slot its own deep copy, then set what the full reset sets beyond the modes.
        std::vector<juce::ValueTree> factoryModes;

        for (int d = 1; d <= dawCount; ++d)
        {
            factoryModes.push_back (createDefaultMode (d));
            // back() is a handle on the stored mode, so the reset changes the element that is
            // copied into the slots afterwards.
            resetModeToFactory (factoryModes.back(), d, false);
        }

        buildStoreFromModes (factoryModes);
        // Runs after the build because it needs the models and slots in place; the second false
        // leaves out the modes, which are already reset.
        resetAllToFactory (false, false);
    }

    MappingDocument::MappingDocument (juce::ValueTree existingTree)
        : type (DocIds::store), tree (std::move (existingTree))
    {
    }

    // Unlike the constructor, this applies no factory reset, so the slots keep 0 as their DAW.
    void MappingDocument::buildDefaultStore()
    {
        // Every slot starts with the same eighteen untouched modes; each slot gets its own deep copy.
        std::vector<juce::ValueTree> defaultModes;

        for (int d = 1; d <= dawCount; ++d)
            defaultModes.push_back (createDefaultMode (d));

        buildStoreFromModes (defaultModes);
    }

    void MappingDocument::buildStoreFromModes (const std::vector<juce::ValueTree>& modes)
    {
        tree.setProperty (DocIds::current, firstModelId, nullptr);
        tree.setProperty (DocIds::ver, documentFormatVersion, nullptr);
        // Without this, a rebuild would append a second set of models, and lookups by id would
        // still find the old ones first.
        tree.removeAllChildren (nullptr);

        for (int i = 0; i < modelCount; ++i)
        {
            juce::ValueTree model (DocIds::model);
            model.setProperty (DocIds::id, i + 1, nullptr);
            model.setProperty (DocIds::current, defaultSlotNumber, nullptr);
            model.setProperty (DocIds::pid, unitProductIds[(size_t) i], nullptr);

            for (int s = firstSlotNumber; s <= lastSlotNumber; ++s)
            {
                juce::ValueTree slot (DocIds::slot);
                slot.setProperty (DocIds::id, s, nullptr);
                slot.setProperty (DocIds::current, 0, nullptr);
                slot.setProperty (DocIds::daw1, 0, nullptr);
                slot.setProperty (DocIds::daw2, 0, nullptr);
                slot.setProperty (DocIds::daw3, 0, nullptr);

                // A tree node has one parent only, so the same mode cannot sit in several slots.
                for (auto& mode : modes)
                    slot.appendChild (mode.createCopy(), nullptr);

                model.appendChild (slot, nullptr);
            }

            tree.appendChild (model, nullptr);
        }
    }

    juce::ValueTree MappingDocument::getModelTree (int modelId) const
    {
        if (modelId == -1)
        {
            modelId = intProperty (tree, DocIds::current, -1);

            if (modelId == -1)
                modelId = firstModelId;
        }

        return tree.getChildWithProperty (DocIds::id, modelId);
    }

    // Slot 2 is child 1. A stored current slot of 0 is not taken as unset: it asks for child -1
    // and gives an invalid tree.
    juce::ValueTree MappingDocument::getSlotTree (int slot, int modelId) const
    {
        const auto model = getModelTree (modelId);

        if (slot == -1)
        {
            slot = intProperty (model, DocIds::current, -1);

            if (slot == -1)
                slot = defaultSlotNumber;
        }

        return model.getChild (slot - 1);
    }

    juce::ValueTree MappingDocument::getControlTree (int controlId, int slot, int modelId) const
    {
        const auto slotTree = getSlotTree (slot, modelId);
        auto daw = intProperty (slotTree, DocIds::current, 0);

        // Only 0 is replaced; a stored 20 asks for child 19, which is invalid in a slot of
        // eighteen modes.
        if (daw == 0)
            daw = 1;

        return slotTree.getChild (daw - 1).getChild (controlId - 1);
    }

    int MappingDocument::getCurrentDaw() const
    {
        const auto model = getModelTree (-1);
        const auto slot = intProperty (model, DocIds::current, 0);

        if (! isValidSlot (slot))
            return 0;

        const auto daw = intProperty (model.getChild (slot - 1), DocIds::current, 0);
        return isValidDaw (daw) ? daw : 0;
    }

    int MappingDocument::getDawOfSlot (int slot) const
    {
        return intProperty (getModelTree (-1).getChild (slot - 1), DocIds::current, 0);
    }

    // With no stored slot this gives 0, while getSlotTree falls back to slot 1.
    int MappingDocument::getCurrentSlot() const
    {
        return intProperty (getModelTree (-1), DocIds::current, 0);
    }
}
