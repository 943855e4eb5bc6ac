#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <vector>

namespace NsTaldo
{
    // A handle on a mapping document: the tree store > model > slot > mode > ctl. Copies of the
    // handle (and of its tree) share one document, so every change made through it is seen by all.
    //
    // The lookups find a model by its "id" property and a slot, a DAW's mode and a control by
    // position (number - 1). They never fail: a missing element gives an invalid tree, whose
    // properties read as absent and to which writes do nothing.
    class MappingDocument final
    {
    public:
        // A new store holding the complete factory document.
        MappingDocument();

        // A handle on an existing document (shared, not copied).
        explicit MappingDocument (juce::ValueTree existingTree);

        // Rebuilds the tree in place as the default document: eight models, three slots each,
        // eighteen modes per slot and 226 untouched controls per mode. Handles sharing the tree see
        // the new content.
        void buildDefaultStore();

        // The default mode element of DAW `daw`: 226 untouched controls, as every slot starts with.
        static juce::ValueTree createDefaultMode (int daw);

        // The model whose id is modelId; -1 means the root's current model (model 1 when unset).
        juce::ValueTree getModelTree (int modelId = -1) const;

        // Slot `slot` of the model; -1 means the model's current slot (slot 1 when unset).
        juce::ValueTree getSlotTree (int slot = -1, int modelId = -1) const;

        // Control `controlId` in the DAW the slot is set to (a slot without a DAW gives DAW 1).
        juce::ValueTree getControlTree (int controlId, int slot = -1, int modelId = -1) const;

        // DAW 1..18 of the current slot of the current model, 0 when there is none or it is out of range.
        int getCurrentDaw() const;

        // The DAW number stored in slot `slot` of the current model (0 when absent), unchecked.
        int getDawOfSlot (int slot) const;

        // The current model's current slot, 0 when absent.
        int getCurrentSlot() const;

        // Factory resets: rewrite modes and controls from the factory tables.
        void resetControlsToFactory (juce::ValueTree model, int slot, int daw, bool fixedRowsOnly);
        void resetAllToFactory (bool fixedRowsOnly);
        void resetCurrentToFactory();

        // Rewrites the controls of one mode element of DAW `daw` from the factory tables.
        static void resetModeToFactory (juce::ValueTree mode, int daw, bool fixedRowsOnly);

        juce::Identifier type;
        juce::ValueTree tree;

    private:
        // Builds the store with every slot of every model holding deep copies of `modes`.
        void buildStoreFromModes (const std::vector<juce::ValueTree>& modes);

        // The full reset; without resetModes only the root's model and the slots' DAW flags are set.
        void resetAllToFactory (bool fixedRowsOnly, bool resetModes);
    };
}
