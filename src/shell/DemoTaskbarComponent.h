#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class MainComponent;

// The system-tray entry of the main window, with a Show / Hide / Quit menu. It is never given an
// image, so no tray entry appears.
class DemoTaskbarComponent final : public juce::SystemTrayIconComponent,
                                   private juce::Timer
{
public:
    explicit DemoTaskbarComponent (MainComponent& mainComponent);
    ~DemoTaskbarComponent() override;

    void mouseDown (const juce::MouseEvent& e) override;

    // Carries out the menu's choice: 1 show, 2 hide, 4 quit; 0 (dismissed) does nothing.
    static void menuInvocationCallback (int chosenItemId, DemoTaskbarComponent* component);

private:
    void timerCallback() override;

    juce::Component::SafePointer<MainComponent> mainComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoTaskbarComponent)
};
