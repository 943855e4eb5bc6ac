#pragma once

#include "editor/RowViewport.h"
#include "editor/MappableButton.h"
#include "editor/PlexaLookAndFeel.h"

#include <array>
#include <memory>

namespace NsTaldo
{
    // The DAW chooser of the function page; a press marks the chooser as opened.
    class ModeComboBox final : public juce::ComboBox
    {
    public:
        ModeComboBox() : juce::ComboBox (juce::String()) {}
        void mouseDown (const juce::MouseEvent&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeComboBox)
    };

    // The list of the current DAW's functions, three columns of buttons.
    class FuncLayer final : public juce::Component, public juce::Button::Listener
    {
    public:
        FuncLayer();
        ~FuncLayer() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void buttonClicked (juce::Button*) override;

        // Marks the selected control's function.
        void refresh();

        // Enables every named function and disables those already assigned in the slot.
        void disableAssignedFunctions();

        // Enables or disables the first function button whose text is the name (ignoring case).
        void setFunctionEnabled (const juce::String& name, bool enabled);

        static constexpr int maxFunctionButtons = 128;
        static constexpr int rowHeight = 30;

        // The functionIndex of a button that stands for no function.
        static constexpr int noFunctionValue = -1;

        PlexaLookAndFeel lookAndFeel;
        MappableButton* currentFunctionButton = nullptr;
        std::array<std::unique_ptr<MappableButton>, maxFunctionButtons> buttons;
        int functionButtonCount = maxFunctionButtons;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FuncLayer)
    };

    // The page "FUNCTION": the DAW of the current slot and the functions that can be assigned.
    class FuncPage final : public juce::Component, public juce::ComboBox::Listener
    {
    public:
        FuncPage();
        ~FuncPage() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void comboBoxChanged (juce::ComboBox*) override;

        // Fills the function buttons with the current slot's DAW's named functions.
        void loadFunctions();

        // Sizes the function list to the rows of the shown functions.
        void sizeFunctionLayer();

        std::unique_ptr<ModeComboBox> modeCombo;
        std::unique_ptr<juce::TabbedComponent> tabs;
        std::unique_ptr<RowViewport> viewport;
        std::unique_ptr<FuncLayer> funcLayer;
        std::unique_ptr<juce::Label> dawLabel;
        std::unique_ptr<juce::Label> functionsLabel;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FuncPage)
    };

    // Enables or disables the function page's button of the named function; nothing for an empty
    // name or while no editor exists. The other detail pages free the function an edit replaced.
    void setFunctionButtonEnabled (const juce::String& name, bool enabled);
    void setFunctionButtonEnabledCopy (juce::String name, bool enabled);
}
