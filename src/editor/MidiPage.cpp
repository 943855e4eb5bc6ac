#include "editor/MidiPage.h"

#include "document/DocumentConstants.h"
#include "document/Vocabularies.h"
#include "editor/EditorConstants.h"
#include "editor/EditorState.h"
#include "editor/MainComp.h"
#include "unitlink/Host.h"

namespace NsTaldo
{
    MidiPage::MidiPage()
    {
        for (int t = 0; t < 4; ++t)
            typeCombo.addItem (midiTypeDisplayName (t), t + 1);

        for (auto* c : { &typeCombo, &channelCombo, &valueCombo, &rotationCombo })
        {
            addAndMakeVisible (c);
            c->addListener (this);
        }

        for (auto* l : { &typeCaption, &channelCaption, &valueCaption, &rotationCaption, &nameCaption, &nameLabel })
        {
            addAndMakeVisible (l);
            l->setJustificationType (juce::Justification::centred);
        }

        nameLabel.setEditable (true, false, false);
        nameLabel.setColour (juce::Label::outlineColourId, juce::Colour (editorBackgroundColour));
    }

    MidiPage::~MidiPage() = default;

    void MidiPage::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (controlColour));
    }

    void MidiPage::resized()
    {
        const int w = getWidth();
        const auto inner = (float) (w * 0.8);
        const int width = (int) inner;
        const int left = (int) (((float) w - inner) * 0.5f);

        typeCaption.setBounds (left, 33, width, 28);
        typeCombo.setBounds (left, 61, width, 28);
        channelCaption.setBounds (left, 123, width, 28);
        channelCombo.setBounds (left, 151, width, 28);
        valueCaption.setBounds (left, 212, width, 28);
        valueCombo.setBounds (left, 240, width, 28);

        bool knob = false;

        if (selectedButton != nullptr && editorHost != nullptr)
        {
            const auto daw = editorHost->getDocument().getCurrentDaw();
            knob = daw != proToolsDaw && isKnobControl (selectedButton->controlId, true);
        }

        const int n = knob ? 5 : 4;
        nameCaption.setBounds (left, (int) ((float) (n - 2) * 28.0f + (float) n * 61.6f), width, 28);
        nameLabel.setBounds (left, (int) ((float) n * 89.6f - 28.0f), width, 28);
    }

    // Filling the choosers and storing a choice come with the MIDI page's own work.
    void MidiPage::comboBoxChanged (juce::ComboBox*) {}
    void MidiPage::refresh() {}
    void MainComp::refreshMidiChooser (MappableButton*, juce::ComboBox*) {}
}
