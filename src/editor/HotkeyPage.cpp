#include "editor/HotkeyPage.h"

#include "editor/EditorConstants.h"

namespace NsTaldo
{
    HotkeyPage::HotkeyPage()
    {
        nameCaption.setJustificationType (juce::Justification::centredLeft);
        nameLabel.setJustificationType (juce::Justification::centred);
        nameLabel.setEditable (true, false, false);
        nameLabel.setColour (juce::Label::outlineColourId, juce::Colour (editorBackgroundColour));
        hotkeyCaption.setText (hotkeyCaptionText, juce::dontSendNotification);
        hotkeyCaption.setJustificationType (juce::Justification::centredLeft);
        hotkeyText.setJustificationType (juce::Justification::centred);

        for (auto* c : { (juce::Component*) &nameCaption, (juce::Component*) &nameLabel, (juce::Component*) &hotkeyCaption,
                         (juce::Component*) &hotkeyText, (juce::Component*) &changeButton })
            addAndMakeVisible (c);

        changeButton.addListener (this);
    }

    HotkeyPage::~HotkeyPage() = default;

    void HotkeyPage::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (controlColour));
    }

    void HotkeyPage::resized()
    {
        const int w = getWidth();
        const int inner = (int) (w * 0.8);
        const int top = (int) (getHeight() * 0.2);
        const int left = (w - inner) / 2;

        nameCaption.setBounds (left, top - 33, inner, 28);
        nameLabel.setBounds (left, top, inner, 28);
        hotkeyCaption.setBounds (left, top + 42, inner, 28);
        hotkeyText.setBounds (left, top + 75, inner, 28);
        changeButton.setBounds (left, top + 117, inner, 28);
    }

    // Capturing a key and showing a control's hotkey come with the hotkey page's own work.
    void HotkeyPage::buttonClicked (juce::Button*) {}
    void HotkeyPage::showControl (MappableButton*) {}
}
