#include "editor/EditorFunctions.h"

// Placeholders until the editor is built: with no editor, each does nothing.
namespace NsTaldo
{
    void refreshAll() {}
    void refreshSlots() {}
    void selectSlotFromUnit (int) {}
    void setEditorWindowTitle (const juce::String&) {}
}
