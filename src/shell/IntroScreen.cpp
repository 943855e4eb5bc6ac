/*
 * Builds a page of fixed texts, a link and a logo, with an animated drawing over part of it.
 * Layout starts by sizing the surrounding window, then places the children in this component's own
 * coordinates. The drawing runs by itself: its timer advances a phase, and each repaint computes
 * the whole figure anew from that phase and the current size.
 */
#include "shell/IntroScreen.h"

#include "shell/Resources.h"

#include <cmath>

juce::Component* createIntroScreen()
{
    return new IntroScreen();
}

bool isIntroScreenComponent (const juce::Component* component)
{
    return dynamic_cast<const IntroScreen*> (component) != nullptr;
}

IntroScreen::IntroScreen()
    : linkButton (makerHostName, juce::URL (makerHomePage))
{
    // Promises that paint covers every pixel, so the fill there must stay opaque and complete.
    setOpaque (true);

    addAndMakeVisible (greetingLabel);
    addAndMakeVisible (productLabel);
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (linkButton);
    addAndMakeVisible (logoImage);
    // Added last, so it lies in front of its siblings; they show through because it fills only its
    // figure.
    addAndMakeVisible (logoDrawer);

    logoImage.setImage (loadAssetImage ("Quorlax Logo.png", true));

    greetingLabel.setText ("Hello! You could choose a view from the menu on your left-hand side for getting started.",
                           juce::dontSendNotification);
    greetingLabel.setColour (juce::Label::textColourId, juce::Colours::white);

    productLabel.setText (juce::String ("{name}").replace ("{name}", "Taldo-M Plexa"), juce::dontSendNotification);
    productLabel.setColour (juce::Label::textColourId, juce::Colour::greyLevel (0.8f));
    productLabel.setFont (juce::Font ("YaHei", 60.0f, juce::Font::bold));

    const juce::String buildDate = juce::String ("May 23 2025").replace ("  ", " ");
    versionLabel.setText (juce::String ("{version}  {build}, {date}")
                              .replace ("{version}", "V1.00")
                              .replace ("{build}", "Build 43")
                              .replace ("{date}", buildDate),
                          juce::dontSendNotification);

    linkButton.setColour (juce::HyperlinkButton::textColourId, juce::Colours::lightblue);
}

IntroScreen::~IntroScreen() = default;

void IntroScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour::greyLevel (0.11f));
}

void IntroScreen::resized()
{
    auto* top = getTopLevelComponent();

    // Without a parent the top-level component is this one, which must not resize itself from its
    // own resized().
    if (top != nullptr && top != this)
        top->setSize (850, 600);

    logoImage.setBounds (50, (int) (getHeight() * 0.05), 120, 60);

    auto area = getLocalBounds().reduced (10);
    auto versionRow = area.removeFromBottom (24);

    greetingLabel.setBounds (250, 50, 600, 32);
    productLabel.setBounds ((getWidth() - 450) / 2, 200, 450, 64);

    // The label takes the full row before the link's quarter is cut off; the link, added later,
    // lies over its right end. A row 830 wide gives the link 207.
    versionLabel.setBounds (versionRow);
    linkButton.setBounds (versionRow.removeFromRight (versionRow.getWidth() / 4));

    // The bottom row is already removed from this area, so the drawing in front does not catch the
    // link's clicks.
    logoDrawer.setBounds (area);

    if (top != nullptr && top != this)
        top->setName ("Taldo-M Plexa");
}

IntroScreen::LogoDrawComponent::LogoDrawComponent()
{
    startTimerHz (30);
}

IntroScreen::LogoDrawComponent::~LogoDrawComponent()
{
    stopTimer();
}

void IntroScreen::LogoDrawComponent::timerCallback()
{
    repaint();
    // At 30 ticks a second the phase grows by about 0.3 radians a second, so the slower wave
    // repeats after some 21 seconds.
    phase += 0.01f;
}

void IntroScreen::LogoDrawComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto base = h * 0.7f;

    juce::Path path;

    for (int i = 0;; ++i)
    {
        const auto x = 5.0f + 10.0f * (float) i;

        // Ends the loop: a width of 830 gives 83 columns, the last at x = 825, and zero width
        // gives none.
        if (x >= w)
            break;

        // One end swings by 5% of the height around the base line, the other by 10% and twice as
        // fast, so the bars stretch, shrink and cross over.
        const auto y1 = base + h * 0.05f * std::sin ((float) i * 0.38f + phase);
        const auto y2 = base + h * 0.1f * std::sin (2.0f * phase + (float) i * 0.2f);

        path.addLineSegment ({ x, y1, x, y2 }, 2.0f);
        path.addEllipse (x - 3.0f, y1 - 3.0f, 6.0f, 6.0f);
        path.addEllipse (x - 3.0f, y2 - 3.0f, 6.0f, 6.0f);
    }

    g.setColour (juce::Colour::greyLevel (0.18f));
    g.fillPath (path);
}
