#include "EditorFixture.h"

#include "editor/EditorConstants.h"
#include "support/MaximisingWindowManager.h"
#include "support/Screenshots.h"

namespace WindowMaximiseTest
{
    using EditorWindowSize = PlexaTest::EditorWindowTest;

    // Where the window manager keeps a maximised window larger than the editor's size, the editor
    // keeps its size in the corner and the window shows its own background beyond it: no pixel
    // there is left from what the screen showed before.
    TEST_F (EditorWindowSize, AMaximisedWindowShowsItsBackgroundBeyondTheEditor_RealWindow)
    {
        PlexaTest::MaximisingWindowManager manager;

        if (! manager.available())
            GTEST_SKIP() << "needs Windows, or an X display without a window manager";

        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;

        manager.maximise (*peer, screen);

        for (int i = 0; i < 10; ++i)
        {
            pump (10);
            manager.handlePending();
        }

        // Once the window has settled, another window over the area beyond, then gone again: that
        // area is exposed once more.
        pump (50);
        manager.coverAndUncover (screen.withTrimmedLeft (NsTaldo::editorWindowWidth + 50).withTrimmedTop (200)
                                       .withHeight (300));
        pump (50);

        // The editor keeps its size; the window manager keeps the window's.
        ASSERT_NE (window->getContentComponent(), nullptr);
        EXPECT_EQ (window->getContentComponent()->getBounds(),
                   juce::Rectangle<int> (NsTaldo::editorWindowWidth, NsTaldo::editorWindowHeight));

        const auto picture = manager.grab (*peer);
        ASSERT_TRUE (picture.isValid());
        EXPECT_NE (PlexaTest::savePicture (picture, "window-maximised"), juce::File());

        // The window is kept maximised: on X at the screen's size, on Windows with the client area
        // of a maximised window, wider and taller than the editor.
       #if JUCE_LINUX
        ASSERT_EQ (picture.getBounds(), screen.withZeroOrigin());
       #else
        ASSERT_GT (picture.getWidth(), NsTaldo::editorWindowWidth);
        ASSERT_GT (picture.getHeight(), NsTaldo::editorWindowHeight);
       #endif

        const auto background = window->getBackgroundColour();
        const juce::Rectangle<int> beyond[] {
            picture.getBounds().withTrimmedLeft (NsTaldo::editorWindowWidth),
            picture.getBounds().withTrimmedTop (NsTaldo::editorWindowHeight),
        };

        for (const auto& area : beyond)
        {
            SCOPED_TRACE (area.toString());
            const auto stale = PlexaTest::areaUnlike (picture, background, area);
            EXPECT_TRUE (stale.isEmpty()) << "left from before: " << stale.toString();
        }
    }
}
