/*
 * Defines the editor's shared variables and a few shortcuts into the Host's document. The
 * shortcuts fetch the document afresh on each call and cope with a missing Host.
 */
#include "editor/EditorState.h"

#include "document/DocumentConstants.h"
#include "document/EditorValues.h"
#include "unitlink/Host.h"

namespace NsTaldo
{
    MainComp* theEditor = nullptr;
    MappableButton* selectedButton = nullptr;
    int faderCount = 9;
    std::array<juce::String, 128> programValueNames;
    juce::StringArray loadedFunctionNames;
    juce::Array<int> loadedFunctionValues;
    juce::Array<juce::String> assignedFunctionNames;
    const juce::Array<juce::String> reservedFunctionNames { "Play", "Stop", "Record", "Rewind", "Fast Forward", "Loop" };
    bool dawChooserOpened = false;

    juce::ValueTree currentControlTree (int controlId)
    {
        // Reading a property of the invalid tree gives an empty value, so callers may read from it
        // without a check of their own.
        if (editorHost == nullptr)
            return {};
        const auto document = editorHost->getDocument();
        return document.getControlTree (controlId, document.getCurrentSlot(), -1);
    }

    bool currentSlotHasDaw()
    {
        return editorHost != nullptr && isValidDaw (editorHost->getDocument().getCurrentDaw());
    }

    void markCurrentSlotChanged()
    {
        if (editorHost == nullptr)
            return;
        const int slot = editorHost->getDocument().getCurrentSlot();
        // Slots count from 1 and the array from 0, so slot 3 sets entry 2; the check keeps slot 0
        // from wrapping to a huge index.
        if (isValidSlot (slot))
            slotChanged[(size_t) slot - 1] = true;
    }
}
