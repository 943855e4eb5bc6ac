#pragma once

#include "shell/DemoRunnerApplication.h"

#include <memory>

class DemoTaskbarComponent;
class MainComponent;

// The program's one top-level window. It is built off the desktop and put there only once its
// content, the main component with the editor page, is set.
class DemoRunnerApplication::MainAppWindow final : public juce::DocumentWindow
{
public:
    explicit MainAppWindow (const juce::String& title);
    ~MainAppWindow() override;

    // The main component was built and set as the content.
    bool isContentReady() const noexcept { return contentReady; }

    // The content as the main component; null when there is none.
    MainComponent* findMainComponent() const;

    DemoTaskbarComponent* getTrayComponent() const noexcept { return trayComponent.get(); }

    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void parentSizeChanged() override;
    void closeButtonPressed() override;

    // Ctrl alone with Q.
    static bool isQuitKey (const juce::KeyPress& key);

private:
    // Destroys the main component and stops the message loop; with askApplication, then asks the
    // application to quit. Inside a nested loop (a modal box, a dialog, a wait) code of the page
    // may still run below us: the loops are ended and stopped first, and the main component is
    // destroyed when the window goes, after every loop has returned.
    void quitFromWindow (bool askApplication);

    bool contentReady = false;
    bool destroyContentFirst = false;
    std::unique_ptr<DemoTaskbarComponent> trayComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAppWindow)
};
