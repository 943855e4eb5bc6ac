#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

// The side panel's title bar: a Home button (back to the welcome screen), a hidden Settings
// button and the panel's title.
class SidePanelHeader final : public juce::Component
{
public:
    explicit SidePanelHeader (MainComponent& owner);
    ~SidePanelHeader() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::ShapeButton& getHomeButton() noexcept { return homeButton; }

private:
    MainComponent& owner;
    juce::Label titleLabel;
    juce::ShapeButton homeButton { "Home", juce::Colours::transparentBlack, juce::Colours::transparentBlack,
                                   juce::Colours::transparentBlack };
    juce::ShapeButton settingsButton { "Settings", juce::Colours::transparentBlack, juce::Colours::transparentBlack,
                                       juce::Colours::transparentBlack };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidePanelHeader)
};
