/*
 * Passes requests from outside the editor on to the one editor object behind theEditor, which is
 * checked on each call because the editor may not exist.
 */
#include "editor/EditorFunctions.h"

#include "document/DocumentConstants.h"
#include "document/EditorValues.h"
#include "editor/EditorState.h"
#include "editor/MainComp.h"

namespace NsTaldo
{
    void refreshAll()
    {
        if (theEditor != nullptr)
            theEditor->refreshAll();
    }

    void refreshSlots()
    {
        if (theEditor != nullptr)
            theEditor->refreshSlots();
    }

    void selectSlotFromUnit (int slot)
    {
        // A slot outside 1..3 (a faulty or foreign report) never becomes the current slot.
        if (theEditor == nullptr || ! isValidSlot (slot))
            return;

        // Stored before the refreshes, since page code such as FuncSection::refresh() reads this
        // number to decide what to show.
        currentSlotNumber = slot;
        theEditor->refreshSlots();
        theEditor->refreshAll();
    }

    void setEditorWindowTitle (const juce::String& title)
    {
        if (theEditor == nullptr)
            return;

        // A component without a parent is its own top level; then there is no window to name.
        if (auto* top = theEditor->getTopLevelComponent(); top != nullptr && top != theEditor)
            top->setName (title);
    }
}
