#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The welcome page the page holder shows when the side panel's Home button asks for it: greeting,
// product name, version, the maker's link, the logo and a slowly moving drawing.
class IntroScreen final : public juce::Component
{
public:
    IntroScreen();
    ~IntroScreen() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The maker's web host shown by the link, and the home page it opens.
    static constexpr const char* makerHostName = "www.quorlax.com";
    static constexpr const char* makerHomePage = "https://www.quorlax.com/";

    class LogoDrawComponent final : public juce::Component,
                                    private juce::Timer
    {
    public:
        LogoDrawComponent();
        ~LogoDrawComponent() override;

        void paint (juce::Graphics& g) override;

    private:
        void timerCallback() override;

        float phase = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoDrawComponent)
    };

private:
    juce::Label greetingLabel, productLabel, versionLabel;
    juce::HyperlinkButton linkButton;
    LogoDrawComponent logoDrawer;
    juce::ImageComponent logoImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IntroScreen)
};

// A new welcome screen, owned by the caller.
juce::Component* createIntroScreen();

// True when the component is a welcome screen (false for null).
bool isIntroScreenComponent (const juce::Component* component);
