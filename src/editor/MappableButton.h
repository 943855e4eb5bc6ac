#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsTaldo
{
    // A button of the editor that stands for one unit control (or one DAW function) and shows the
    // control's current mapping, on itself or on a label beside it.
    class MappableButton : public juce::TextButton
    {
    public:
        // What a button stands for (buttonKind).
        static constexpr int functionKind = 0;    // a function button, or an inert place
        static constexpr int unitControlKind = 1;
        static constexpr int slotKind = 3;
        static constexpr int layerToggleKind = 4;

        explicit MappableButton (const juce::String& text = {});
        ~MappableButton() override;

        // Shows the text of getMappingText.
        virtual void updateText();

        // The text of the control's current mapping in the current slot and DAW; empty while the
        // slot has no DAW or the control does not exist.
        virtual juce::String getMappingText();

        // Shows the given text instead of the mapping text.
        virtual void setDisplayText (const juce::String& text);

        int getFunctionIndex() const;

        // Takes the control id from a ctl element, then shows its mapping.
        void setControlFromTree (juce::ValueTree control);

        juce::Label* attachedLabel = nullptr;   // not owned; when set, the texts go there
        int buttonKind = functionKind;
        int controlId = 0;
        juce::Value functionIndex;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappableButton)
    };

    // The text a button shows for a control element `ctl` of control `controlId` in DAW `daw`;
    // empty for an invalid element or DAW.
    juce::String mappingTextOf (const juce::ValueTree& ctl, int controlId, int daw);

    // Sets the button's tooltip to its mapping text (empty while the current slot has no DAW).
    void setMappingTooltip (MappableButton& button);
}
