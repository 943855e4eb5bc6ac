#pragma once

#include "editor/MappableButton.h"
#include "editor/PlexaLookAndFeel.h"

#include <array>

namespace NsTaldo
{
    // The page "GENERAL SETTINGS": the picture of the unit with a button on each of its controls
    // (knobs, faders and the buttons around them, the grid, the pedals), the three slot buttons with
    // their DAW-layer toggles and the chooser of the ninth fader. Building it starts the unit link.
    class MixerSection final : public juce::Component,
                               public juce::Button::Listener,
                               public juce::ComboBox::Listener
    {
    public:
        MixerSection();
        ~MixerSection() override;

        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;
        void buttonClicked (juce::Button*) override;
        void comboBoxChanged (juce::ComboBox*) override;

        // Shows the mapping texts and tooltips of every unit control and the current slot's DAW.
        void refresh();

        static constexpr int maxFaders = 9;

        // A narrow chooser's look: a smaller font and arrow, so "Master" and "Assign" fit its width.
        class ChooserLook final : public juce::LookAndFeel_V4
        {
        public:
            juce::Font getComboBoxFont (juce::ComboBox&) override;
            void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
            void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                               int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
        };

        // The look-and-feel objects come first so that they outlive the components that use them.
        PlexaLookAndFeel faderLook, slotLook, layerLook, companionLook, knobLook, gridLook, blankLook;
        ChooserLook chooserLook;

        std::array<MappableButton, 3> slotButtons;
        std::array<MappableButton, 3> layerToggles;
        MappableButton* currentSlotButton = nullptr;
        std::array<juce::Label, maxFaders> faderLabels;
        std::array<MappableButton, maxFaders> faders;
        std::array<MappableButton, maxFaders> faderButtons;
        juce::ComboBox masterAssignChooser;
        juce::Label dawLabel;
        std::array<juce::Label, 8> knobLabels;
        std::array<MappableButton, 8> knobs;
        std::array<MappableButton, 8> knobButtons;
        std::array<MappableButton, 32> gridButtons;
        std::array<MappableButton, 8> blankButtons;
        std::array<juce::Label, 2> pedalLabels;
        std::array<MappableButton, 2> pedalButtons;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerSection)
    };
}
