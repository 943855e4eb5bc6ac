#include "editor/FuncPage.h"

#include "document/DocumentConstants.h"
#include "document/EditorValues.h"
#include "document/FactoryTables.h"
#include "document/Vocabularies.h"
#include "editor/EditorConstants.h"
#include "editor/EditorState.h"

namespace NsTaldo
{
    void ModeComboBox::mouseDown (const juce::MouseEvent& e)
    {
        if (getSelectedItemIndex() >= 0)
        {
            dawChooserOpened = true;
            setSelectedItemIndex (getSelectedItemIndex(), juce::sendNotification);
        }

        juce::ComboBox::mouseDown (e);
    }

    FuncLayer::FuncLayer()
    {
        lookAndFeel.cornerSize = 2.0f;

        for (int i = 0; i < maxFunctionButtons; ++i)
        {
            auto& b = buttons[(size_t) i];
            b = std::make_unique<MappableButton>();
            addChildComponent (*b);
            b->setColour (juce::TextButton::buttonColourId, juce::Colour (controlColour));
            b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (controlColour));
            b->setLookAndFeel (&lookAndFeel);
            b->buttonKind = MappableButton::functionKind;
            b->controlId = i;
            b->addListener (this);
        }
    }

    FuncLayer::~FuncLayer()
    {
        for (auto& b : buttons)
            b.reset();
    }

    void FuncLayer::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (panelColour));
    }

    void FuncLayer::resized()
    {
        for (int i = 0; i < maxFunctionButtons; ++i)
            buttons[(size_t) i]->setBounds ((i % 3) * 69 + 2, (i / 3) * 30 + 3, 70, 27);
    }

    // Assigning a function to the selected control comes with the function page's own work.
    void FuncLayer::buttonClicked (juce::Button*) {}
    void FuncLayer::refresh() {}

    void FuncLayer::disableAssignedFunctions()
    {
        if (assignedFunctionNames.isEmpty())
            return;

        for (auto& b : buttons)
        {
            const auto text = b->getButtonText().trim();

            if (text.isEmpty())
                continue;

            b->setEnabled (true);

            for (int k = 0; k < juce::jmin (controlCount, assignedFunctionNames.size()); ++k)
                if (assignedFunctionNames[k].trim().equalsIgnoreCase (text))
                {
                    b->setEnabled (false);
                    break;
                }
        }
    }

    void FuncLayer::setFunctionEnabled (const juce::String& name, bool enabled)
    {
        for (auto& b : buttons)
            if (b->getButtonText().equalsIgnoreCase (name))
            {
                b->setEnabled (enabled);
                return;
            }
    }

    FuncPage::FuncPage()
    {
        tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
        addAndMakeVisible (*tabs);
        funcLayer = std::make_unique<FuncLayer>();
        viewport = std::make_unique<juce::Viewport> (juce::String());
        viewport->setViewedComponent (funcLayer.get(), false);

        tabs->setTabBarDepth (0);
        tabs->setOutline (0);
        tabs->setIndent (1);
        tabs->setColour (juce::TabbedComponent::outlineColourId, juce::Colour (panelColour));
        tabs->setColour (juce::TabbedComponent::backgroundColourId, juce::Colour (panelColour));
        tabs->addTab ("Functions", juce::Colour (panelColour), viewport.get(), false, 0);

        modeCombo = std::make_unique<ModeComboBox>();
        addAndMakeVisible (*modeCombo);

        dawLabel = std::make_unique<juce::Label> (juce::String(), dawCaptionText);
        addAndMakeVisible (*dawLabel);
        dawLabel->setJustificationType (juce::Justification::centred);

        modeCombo->addListener (this);

        for (int d = 1; d <= dawCount; ++d)
            modeCombo->addItem (juce::String (d) + ") " + dawDisplayName (d), d);

        modeCombo->setSelectedId (slotEntry (slotDawNumbers, currentSlotNumber, 0), juce::dontSendNotification);

        functionsLabel = std::make_unique<juce::Label> (juce::String(), "FUNCTIONS");
        addAndMakeVisible (*functionsLabel);
        functionsLabel->setJustificationType (juce::Justification::centred);
    }

    FuncPage::~FuncPage()
    {
        functionsLabel.reset();
        dawLabel.reset();
        viewport->setViewedComponent (nullptr, false);
        funcLayer.reset();
        tabs->clearTabs();
        viewport.reset();
        tabs.reset();
        modeCombo.reset();
    }

    void FuncPage::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (controlColour));
    }

    void FuncPage::resized()
    {
        const int w = getWidth();
        const auto f = (float) (w * 0.8);
        const int inner = (int) f;
        const int left = (int) (((float) w - f) * 0.5f);

        dawLabel->setBounds (left, 5, inner, 28);
        modeCombo->setBounds (left, 33, inner, 28);
        functionsLabel->setBounds (left, 67, inner, 28);

        auto rest = getLocalBounds();
        rest.removeFromTop (juce::jmin (95, rest.getHeight()));
        tabs->setBounds (rest);
        funcLayer->setSize (w - 10, (int) ((float) rest.getHeight() * 2.7234042f));
    }

    // Choosing the slot's DAW comes with the function page's own work.
    void FuncPage::comboBoxChanged (juce::ComboBox*) {}

    void FuncPage::loadFunctions()
    {
        for (auto& b : funcLayer->buttons)
        {
            b->setVisible (false);
            b->setEnabled (true);
            b->setButtonText ({});
        }

        loadedFunctionNames.clear();
        loadedFunctionValues.clear();

        const int daw = slotEntry (slotDawNumbers, currentSlotNumber, 0);

        if (! isValidDaw (daw))
            return;

        const int first = daw == proToolsDaw ? 1 : 0;
        const int last = daw == proToolsDaw ? 112 : 127;
        int next = 0;

        for (int v = first; v <= last && next < FuncLayer::maxFunctionButtons; ++v)
        {
            const auto label = dawFunctionLabel (daw, buttonKindCode, v).trim();

            if (label.isEmpty())
                continue;

            auto& b = funcLayer->buttons[(size_t) next++];
            b->functionIndex = v;
            b->setButtonText (label);
            b->setVisible (true);
            loadedFunctionNames.add (label);
            loadedFunctionValues.add (v);
        }
    }
}
