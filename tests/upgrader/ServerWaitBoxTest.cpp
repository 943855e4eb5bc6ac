#include "upgrader/ServerWaitBox.h"
#include "shell/Prompts.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

#include <atomic>

// The box that the start confirmation shows while its catalogue read runs, in the program's own
// modal dialog: it closes itself with 1 once the read is done, and with 0 when the user skips.
TEST (ServerWaitBox, ClosesItselfWhenTheReadIsDoneOrWithZeroWhenSkipped_RealWindow)
{
    const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    std::atomic<bool> finished { false };
    quorlax::ServerWaitBox box ("Looking for firmware on the server...", "Skip", [&finished] { return finished.load(); });
    EXPECT_EQ (box.getText(), "Looking for firmware on the server...");

    juce::Timer::callAfterDelay (300, [&finished] { finished = true; });
    EXPECT_EQ (Prompts::get().runDialog (box, "Firmware Upgrade", background, true, false), 1);

    // Skipped: the read is still under way when the button is pressed.
    finished = false;
    juce::File shot;
    juce::Timer::callAfterDelay (300, [&box, &shot, background]
    {
        shot = PlexaTest::saveScreenshot (box, "server-wait-box", background);
        box.getButton().triggerClick();
    });
    EXPECT_EQ (Prompts::get().runDialog (box, "Firmware Upgrade", background, true, false), 0);
    EXPECT_TRUE (shot.existsAsFile());
}
