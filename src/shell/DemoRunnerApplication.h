#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SingleInstance;

// The program's application object: one instance per user, the child-worker mode, the main window,
// and every way the program quits.
class DemoRunnerApplication final : public juce::JUCEApplication
{
public:
    class MainAppWindow;

    DemoRunnerApplication();
    ~DemoRunnerApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;

    // One instance per user is kept by the program's own lock and pipe, which also hand a later
    // start's command line to the running instance (JUCE's own check never does so on Linux), so
    // JUCE's check stays off.
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    bool backButtonPressed() override;

    MainAppWindow* getMainWindow() const noexcept { return mainWindow.get(); }

    // The last of the program's quit: ends the requests to the firmware server that still run,
    // and the program with exitCode at once when one does not end soon.
    static void endServerWork (int exitCode);

private:
    static constexpr int serverWorkEndMs = 3000;

    std::unique_ptr<MainAppWindow> mainWindow;
    std::unique_ptr<SingleInstance> singleInstance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoRunnerApplication)
};
