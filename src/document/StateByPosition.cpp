/*
 * Reads and sets current slots and DAW numbers by child position, relying on ValueTree giving an
 * invalid tree, and so the default, for a missing child.
 */
#include "document/StateByPosition.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"

namespace NsTaldo::StateByPosition
{
    int getDawOfSlot (const juce::ValueTree& state, int slot, int modelId)
    {
        if (modelId == -1)
            modelId = static_cast<int> (state.getProperty (DocIds::current, 0));

        // With no current model the id is 0, so getChild (-1) yields an invalid tree and the
        // result is 0.
        return static_cast<int> (state.getChild (modelId - 1).getChild (slot - 1).getProperty (DocIds::current, 0));
    }

    int getCurrentSlotNumber (const juce::ValueTree& state)
    {
        const auto modelId = static_cast<int> (state.getProperty (DocIds::current, firstModelId));
        return static_cast<int> (state.getChild (modelId - 1).getProperty (DocIds::current, defaultSlotNumber));
    }

    void setCurrentSlot (const juce::ValueTree& state, int slot, int modelId)
    {
        if (modelId == -1)
            modelId = static_cast<int> (state.getProperty (DocIds::current, firstModelId));

        auto model = state.getChild (modelId - 1);
        // A ValueTree is a handle to shared data, so this changes the caller's document; the null
        // undo manager keeps it out of undo.
        model.setProperty (DocIds::current, slot, nullptr);
    }
}
