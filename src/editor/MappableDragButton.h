#pragma once

#include "editor/MappableButton.h"

namespace NsTaldo
{
    // A programmable button that can be dragged onto another one: the two controls swap their
    // mappings in the current slot and DAW.
    class MappableDragButton final : public MappableButton
    {
    public:
        MappableDragButton();
        ~MappableDragButton() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        // The draggable button of the same parent that the user sees under a screen point, other
        // than this one; null anywhere else.
        MappableDragButton* findDropTarget (juce::Point<int> screenPoint) const;

        // Swaps this button's control with the target's when neither is locked; true when swapped.
        bool dropOnto (MappableDragButton& target);

        juce::ComponentDragger dragger;
        juce::ComponentBoundsConstrainer constrainer;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappableDragButton)
    };

    // The editor's drag state; reset when the editor is built.
    struct DragState
    {
        MappableDragButton* draggedButton = nullptr;
        juce::Point<int> dragStartPosition;
        bool dragInProgress = false;
        juce::Point<int> dropPoint;
        bool dropPending = false;
    };

    extern DragState dragState;
    void resetDragState();
}
