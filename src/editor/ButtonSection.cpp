/*
 * Shows the programmable buttons as a framed grid and wraps that grid in a scrolling page.
 * ButtonSection owns the buttons and computes their places and the frames separately, in resized()
 * and paint(), from the same numbers, so a change to one needs the matching change in the other.
 * FuncSection nests the grid in a viewport, the viewport in a tab panel, and puts the DAW label
 * above. The refresh() of the page sets the label from the current slot and passes on to the grid,
 * which updates its texts and tooltips.
 */
#include "editor/ButtonSection.h"

#include "document/DocumentConstants.h"
#include "document/EditorValues.h"
#include "document/Vocabularies.h"
#include "editor/DawMappingMenu.h"
#include "editor/EditorConstants.h"
#include "editor/EditorState.h"

namespace NsTaldo
{
    namespace ButtonSectionLayout
    {
        constexpr juce::uint32 blockColours[] = { 0xff87cefa, 0xff008000, 0xffffff00, 0xff9370db, 0xffff0000 };
    }

    ButtonSection::ButtonSection()
    {
        lookAndFeel.wrapLabels = true;

        for (int i = 0; i < buttonCount; ++i)
        {
            auto& b = buttons[(size_t) i];
            b = std::make_unique<MappableDragButton>();
            addAndMakeVisible (*b);
            b->setColour (juce::TextButton::buttonColourId, juce::Colour (controlColour));
            b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (controlColour));
            b->setLookAndFeel (&lookAndFeel);
            b->buttonKind = MappableButton::unitControlKind;
            b->controlId = 33 + i;
        }
    }

    ButtonSection::~ButtonSection()
    {
        // The buttons hold a pointer to lookAndFeel, so they are deleted while it still exists.
        for (auto& b : buttons)
            b.reset();
    }

    void ButtonSection::mouseUp (const juce::MouseEvent& e)
    {
        openDawMappingMenuAfterClick (e);
    }

    void ButtonSection::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (panelColour));
        const auto r = getLocalBounds().reduced (4);
        // Centres the 408-pixel frames in the width left after the margins: at the minimum width
        // of 416 this gives 0, at 616 it gives 100.
        const int x = (r.getWidth() - 408) / 2;

        for (int b = 0; b < 5; ++b)
        {
            g.setColour (juce::Colour (ButtonSectionLayout::blockColours[b]));
            // Frames are 170 high and 174 apart, which leaves a 4-pixel gap: their tops are at 4,
            // 178, 352, 526 and 700.
            g.drawRoundedRectangle ((float) x, (float) (4 + 174 * b), 408.0f, 170.0f, 12.0f, 1.0f);
        }
    }

    void ButtonSection::resized()
    {
        const auto r = getLocalBounds().reduced (4);
        const int x0 = (r.getWidth() - 408) / 2 + 5;

        // Six columns 67 apart and rows 41 apart, plus 10 for each full block of 24, so that four
        // rows and the extra make the 174 between frames. Button 24 opens the second block at y =
        // 4 x 41 + 10 + 9 = 183, 5 pixels below its frame's top at 178, just as button 0 lies 5
        // below the first.
        for (int i = 0; i < buttonCount; ++i)
            buttons[(size_t) i]->setBounds (x0 + (i % 6) * 67, (i / 6) * 41 + (i / 24) * 10 + 9, 63, 37);
    }

    void ButtonSection::refresh()
    {
        for (auto& b : buttons)
        {
            setMappingTooltip (*b);
            b->updateText();
        }
    }

    FuncSection::FuncSection()
    {
        tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
        addAndMakeVisible (*tabs);

        viewport = std::make_unique<juce::Viewport> (juce::String());
        viewport->setVisible (true);

        dawLabel = std::make_unique<juce::Label> (juce::String(), juce::String());
        addAndMakeVisible (*dawLabel);
        dawLabel->setText (dawCaptionText, juce::dontSendNotification);
        dawLabel->setFont (juce::Font (18.0f, juce::Font::plain));
        dawLabel->setJustificationType (juce::Justification::centred);

        buttonSection = std::make_unique<ButtonSection>();
        // The false leaves ownership with buttonSection; a viewport that owned it too would delete
        // it twice.
        viewport->setViewedComponent (buttonSection.get(), false);

        tabs->setTabBarDepth (0);
        tabs->setOutline (0);
        tabs->setIndent (3);
        tabs->setColour (juce::TabbedComponent::outlineColourId, juce::Colour (controlColour));
        tabs->setColour (juce::TabbedComponent::backgroundColourId, juce::Colour (controlColour));
        tabs->addTab ("Cubase", juce::Colour (controlColour), viewport.get(), false, 0);
    }

    FuncSection::~FuncSection()
    {
        // Each container lets go of its content before that content is deleted: the viewport gives
        // up the grid first, then the tab panel gives up the viewport.
        dawLabel.reset();
        viewport->setViewedComponent (nullptr, false);
        buttonSection.reset();
        tabs->clearTabs();
        viewport.reset();
        tabs.reset();
    }

    void FuncSection::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (panelColour));
    }

    void FuncSection::resized()
    {
        auto r = getLocalBounds().reduced (4);
        // A little under half the width, the unit the grid grows by. A reduced width of 842 gives
        // 408, so the grid becomes 816 wide and 1264 high.
        const int q = (int) ((float) r.getWidth() / 2.06f);
        const int width = r.getWidth();
        r.removeFromTop (juce::jmin (56, r.getHeight()));

        dawLabel->setBounds ((int) (width / 2 - 97.2), 12, 194, 39);
        tabs->setBounds (r);
        // The grid grows with the width but never below what its blocks need, so narrow windows
        // scroll instead of cutting off or overlapping buttons.
        buttonSection->setBounds (4, 4, juce::jmax (2 * q, ButtonSection::minimumWidth),
                                  juce::jmax ((int) (5.0f * (float) q * 0.62f), ButtonSection::minimumHeight));
    }

    void FuncSection::refresh()
    {
        const int daw = slotEntry (slotDawNumbers, currentSlotNumber, 0);
        // A slot without a valid DAW falls back to the plain caption, so the name of an earlier
        // slot's DAW does not linger.
        dawLabel->setText (isValidDaw (daw) ? dawDisplayName (daw) : dawCaptionText, juce::dontSendNotification);
        buttonSection->refresh();
    }
}
