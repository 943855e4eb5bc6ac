#include "editor/MappableDragButton.h"

#include "document/ControlEdits.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/FactoryTables.h"
#include "editor/EditorFunctions.h"
#include "editor/EditorState.h"
#include "unitlink/Host.h"

namespace NsTaldo
{
    DragState dragState;

    void resetDragState()
    {
        dragState = DragState();
    }

    MappableDragButton::MappableDragButton()
    {
        // More than a button's size: a dragged button always stays wholly inside its parent.
        constrainer.setMinimumOnscreenAmounts (100, 100, 100, 100);
    }

    MappableDragButton::~MappableDragButton()
    {
        if (dragState.draggedButton == this)
            dragState.draggedButton = nullptr;
    }

    void MappableDragButton::mouseEnter (const juce::MouseEvent& e)
    {
        juce::TextButton::mouseEnter (e);
    }

    void MappableDragButton::mouseDown (const juce::MouseEvent& e)
    {
        // A new press forgets any drop that an earlier release left behind.
        dragState.dropPending = false;
        dragState.dragInProgress = false;

        // Selects the control at the press (a click to the listeners when it was off).
        setToggleState (true, juce::sendNotification);

        dragState.dragStartPosition = getPosition();
        dragState.draggedButton = this;
        toFront (true);
        dragger.startDraggingComponent (this, e);

        juce::TextButton::mouseDown (e);
    }

    void MappableDragButton::mouseDrag (const juce::MouseEvent& e)
    {
        if (dragState.draggedButton == this)
        {
            dragState.dragInProgress = true;
            dragger.dragComponent (this, e, &constrainer);
        }

        juce::TextButton::mouseDrag (e);
    }

    void MappableDragButton::mouseUp (const juce::MouseEvent& e)
    {
        juce::Component::SafePointer<MappableDragButton> self (this);
        dragState.dropPoint = e.getScreenPosition();
        setBounds (dragState.dragStartPosition.x, dragState.dragStartPosition.y, getWidth(), getHeight());

        if (dragState.dragInProgress && dragState.draggedButton == this)
        {
            dragState.dragInProgress = false;
            dragState.dropPending = true;

            // The drop goes to the button under the pointer where it was released; over a gap or
            // back on this button it goes nowhere.
            if (auto* target = findDropTarget (dragState.dropPoint))
                dropOnto (*target);
        }

        dragState.dropPending = false;

        if (self != nullptr)
            juce::TextButton::mouseUp (e);
    }

    MappableDragButton* MappableDragButton::findDropTarget (juce::Point<int> screenPoint) const
    {
        // Only a button that the user sees under the pointer takes the drop: the topmost component
        // of this window at that point, so a button scrolled out of the grid's view, or one behind
        // another component or outside the window, never does.
        auto* window = getTopLevelComponent();

        if (window == nullptr || getParentComponent() == nullptr || ! window->isShowing())
            return nullptr;

        const auto local = window->getLocalPoint (nullptr, screenPoint);

        if (! window->getLocalBounds().contains (local))
            return nullptr;

        auto* hit = window->getComponentAt (local);

        for (auto* c = hit; c != nullptr && c != window; c = c->getParentComponent())
            if (auto* button = dynamic_cast<MappableDragButton*> (c))
                return (button != this && button->getParentComponent() == getParentComponent()) ? button : nullptr;

        return nullptr;
    }

    bool MappableDragButton::dropOnto (MappableDragButton& target)
    {
        if (editorHost == nullptr)
            return false;

        // The door refuses a slot without a DAW, and a fixed or tied control on either side.
        if (! swapControlsInCurrentSlot (editorHost->getDocument(), controlId, target.controlId))
            return false;

        updateText();
        refreshAll();
        markCurrentSlotChanged();

        target.updateText();
        target.triggerClick();
        return true;
    }
}
