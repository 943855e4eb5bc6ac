/*
 * Ends the program's real application object in four ways and checks that the editor page is
 * destroyed exactly once and at the right moment. SetUp starts the application, finds the editor
 * inside its window and listens for its deletion, while a stop handler counts the requests to end
 * the message loop. Each test then calls shutdown() and drops the application itself, so that
 * TearDown finds nothing left to shut down.
 */
#include <gtest/gtest.h>

#include "editor/EditorState.h"
#include "editor/MainComp.h"
#include "shell/DemoContentComponent.h"
#include "shell/DemoRunnerApplication.h"
#include "shell/MainAppWindow.h"
#include "shell/MainComponent.h"
#include "shell/MessageLoop.h"
#include "shell/ShellTestSupport.h"
#include "shell/SingleInstance.h"
#include "support/EditorHost.h"

namespace
{
    // The program's application object with the real editor page; the loop's stop only records.
    class EditorQuit : public ::testing::Test, private juce::ComponentListener
    {
    protected:
        void SetUp() override
        {
            ShellTest::useUniqueInstanceKey();
            PlexaTest::sharedTestHost();
            PlexaTest::resetSharedTestHost();
            MessageLoop::setStopHandlerForTests ([this]
            {
                ++stops;
                // The first stop alone takes the reading. A later one, after the page is gone,
                // would turn a failure into a pass.
                editorGoneAtFirstStop = stops == 1 ? NsTaldo::theEditor == nullptr : editorGoneAtFirstStop;
            });
            app = std::make_unique<DemoRunnerApplication>();
            app->initialise ({});
            ASSERT_NE (app->getMainWindow(), nullptr);
            editor = dynamic_cast<NsTaldo::MainComp*> (window().findMainComponent()->getContentComponent().getPage());
            ASSERT_NE (editor, nullptr);
            editor->addComponentListener (this);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        }

        void TearDown() override
        {
            if (app != nullptr)
                app->shutdown();

            app.reset();
            // The handler captures the fixture, so it is removed before the fixture goes, but not
            // until the application that may call it is gone.
            MessageLoop::setStopHandlerForTests ({});
            PlexaTest::resetSharedTestHost();

           #if ! JUCE_WINDOWS
            // Each run uses its own instance key, so the lock files would pile up if they were
            // left.
            juce::File ("/var/tmp").getChildFile (SingleInstance::lockName()).deleteFile();
           #endif
        }

        DemoRunnerApplication::MainAppWindow& window() { return *app->getMainWindow(); }

        void componentBeingDeleted (juce::Component&) override
        {
            // Called from the component's destructor; from then on the editor pointer must not be
            // used.
            ++editorsDestroyed;
            destroyedInsidePrompt = insidePrompt;
        }

        std::unique_ptr<DemoRunnerApplication> app;
        NsTaldo::MainComp* editor = nullptr;
        int stops = 0;
        bool editorGoneAtFirstStop = false;
        int editorsDestroyed = 0;
        bool insidePrompt = false;
        bool destroyedInsidePrompt = false;
    };
}

TEST_F (EditorQuit, CloseButtonDestroysTheEditorOnceBeforeTheLoopStops_RealWindow)
{
    window().closeButtonPressed();

    EXPECT_EQ (editorsDestroyed, 1);
    EXPECT_TRUE (editorGoneAtFirstStop);
    EXPECT_EQ (NsTaldo::theEditor, nullptr);
    EXPECT_EQ (NsTaldo::selectedButton, nullptr);

    app->shutdown();
    app.reset();
    EXPECT_EQ (editorsDestroyed, 1);
}

TEST_F (EditorQuit, CtrlQOnTheEditorReachesTheWindow_RealWindow)
{
    const juce::KeyPress ctrlQ ('q', juce::ModifierKeys::ctrlModifier, 0);

    // The editor stops the loop and hands the key on; the window then destroys the page.
    EXPECT_FALSE (editor->keyPressed (ctrlQ));
    EXPECT_EQ (stops, 1);
    EXPECT_FALSE (window().keyPressed (ctrlQ));

    EXPECT_EQ (editorsDestroyed, 1);
    app->shutdown();
    app.reset();
    EXPECT_EQ (editorsDestroyed, 1);
}

// A system quit leaves the page alone; shutdown() is what destroys it.
TEST_F (EditorQuit, SystemQuitKeepsTheEditorUntilShutdown_RealWindow)
{
    app->systemRequestedQuit();
    EXPECT_EQ (editorsDestroyed, 0);
    EXPECT_NE (NsTaldo::theEditor, nullptr);

    app->shutdown();
    app.reset();
    EXPECT_EQ (editorsDestroyed, 1);
    EXPECT_EQ (NsTaldo::theEditor, nullptr);
}

TEST_F (EditorQuit, QuitWhileAPromptIsUpWaitsForThePromptToEnd_RealWindow)
{
    // The "I" key shows a real message box; the close button is pressed while it is up.
    juce::MessageManager::callAsync ([this] { window().closeButtonPressed(); });

    // keyPressed() returns when the message box has ended, so the flag spans the box's whole life.
    // The close queued beforehand is delivered by the box's own message loop.
    insidePrompt = true;
    editor->keyPressed (juce::KeyPress ('i', juce::ModifierKeys(), 0));
    insidePrompt = false;

    EXPECT_GE (stops, 1);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // The page may go as soon as the box has ended or wait for shutdown, so both counts are
    // accepted here.
    EXPECT_LE (editorsDestroyed, 1);

    app->shutdown();
    app.reset();
    EXPECT_EQ (editorsDestroyed, 1);
    EXPECT_FALSE (destroyedInsidePrompt);
}
