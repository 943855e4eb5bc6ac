/*
 * Builds and lays out the bar above the side panel, taking title, font, colours and height from
 * the panel that MainComponent returns. The constructor already reads that panel, so it must exist
 * before the header is made. Styling lives in lookAndFeelChanged(), which the constructor calls
 * once itself and JUCE calls again when the look changes.
 */
#include "shell/SidePanelHeader.h"

#include "shell/MainComponent.h"

#include <cmath>

namespace
{
    juce::Path homeShape()
    {
        juce::Path p;
        p.startNewSubPath (0.0f, 10.0f);
        p.lineTo (10.0f, 0.0f);
        p.lineTo (20.0f, 10.0f);
        p.lineTo (17.0f, 10.0f);
        p.lineTo (17.0f, 20.0f);
        p.lineTo (12.0f, 20.0f);
        p.lineTo (12.0f, 14.0f);
        p.lineTo (8.0f, 14.0f);
        p.lineTo (8.0f, 20.0f);
        p.lineTo (3.0f, 20.0f);
        p.lineTo (3.0f, 10.0f);
        p.closeSubPath();
        return p;
    }

    juce::Path settingsShape()
    {
        juce::Path p;
        constexpr int teeth = 8;

        for (int i = 0; i < teeth * 2; ++i)
        {
            // Sixteen points lie 22.5 degrees apart, alternating between radius 10 and 7.5 around
            // (10, 10); the first is (20, 10).
            const auto angle = juce::MathConstants<float>::twoPi * (float) i / (float) (teeth * 2);
            const auto radius = (i % 2 == 0) ? 10.0f : 7.5f;
            const auto x = 10.0f + radius * std::cos (angle);
            const auto y = 10.0f + radius * std::sin (angle);

            if (i == 0)
                p.startNewSubPath (x, y);
            else
                p.lineTo (x, y);
        }

        p.closeSubPath();
        p.addEllipse (7.0f, 7.0f, 6.0f, 6.0f);
        // Even-odd filling turns the inner circle into a hole, whichever way the two outlines run.
        p.setUsingNonZeroWinding (false);
        return p;
    }
}

SidePanelHeader::SidePanelHeader (MainComponent& o) : owner (o)
{
    // An opaque component must cover its whole area, which paint() does with fillAll.
    setOpaque (true);

    homeButton.setShape (homeShape(), true, true, false);
    settingsButton.setShape (settingsShape(), true, true, false);

    titleLabel.setText (owner.getSidePanel().getTitleText(), juce::dontSendNotification);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (homeButton);
    addAndMakeVisible (settingsButton);
    // This must follow addAndMakeVisible, which would show the button again. resized() still
    // reserves its column.
    settingsButton.setVisible (false);

    homeButton.onClick = [this] { owner.showHomePage(); };

    lookAndFeelChanged();
}

SidePanelHeader::~SidePanelHeader() = default;

void SidePanelHeader::lookAndFeelChanged()
{
    auto& panel = owner.getSidePanel();
    auto& lf = panel.getLookAndFeel();

    titleLabel.setFont (lf.getSidePanelTitleFont (panel));
    titleLabel.setJustificationType (lf.getSidePanelTitleJustification (panel));
    titleLabel.setColour (juce::Label::textColourId, panel.findColour (juce::SidePanel::titleTextColour));

    // Both buttons are constructed fully transparent, so their shapes cannot be seen until these
    // colours are set.
    for (auto* button : { &homeButton, &settingsButton })
        button->setColours (panel.findColour (juce::SidePanel::dismissButtonNormalColour),
                            panel.findColour (juce::SidePanel::dismissButtonOverColour),
                            panel.findColour (juce::SidePanel::dismissButtonDownColour));
}

void SidePanelHeader::paint (juce::Graphics& g)
{
    g.fillAll (owner.getSidePanel().findColour (juce::SidePanel::backgroundColour));
}

void SidePanelHeader::resized()
{
    auto bounds = getLocalBounds();
    const auto barHeight = owner.getSidePanel().getTitleBarHeight();

    bounds.removeFromLeft (10);
    // With a bar height of 46 in a header 46 high, each button gets a 46-wide column and shrinks
    // to 32 by 32; the title then starts at 10 + 46 + 46 + 10 = 112.
    homeButton.setBounds (bounds.removeFromLeft (barHeight).reduced (7));
    settingsButton.setBounds (bounds.removeFromLeft (barHeight).reduced (7));
    bounds.removeFromLeft (10);
    bounds.removeFromRight (10);
    titleLabel.setBounds (bounds);
}
