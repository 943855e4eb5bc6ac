/*
 * Runs the application object inside the test process and checks in which order a start, a quit
 * and a second start build, hide and destroy the window and its page. The fixture swaps the page
 * factory and the loop's stop for recorders, so a stop request raises a counter and the test goes
 * on. start() initialises the application and hooks a deletion counter to its window; from then on
 * the probe page writes its construction, first layout and end into the shared Log. Tests compare
 * these records before and after shutdown(), which TearDown repeats for a test that ended early.
 * Handlers have to be set before a start and taken back after the application is gone.
 */
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "editor/MainComp.h"
#include "shell/DemoContentComponent.h"
#include "shell/DemoRunnerApplication.h"
#include "shell/MainAppWindow.h"
#include "shell/MainCompFactory.h"
#include "shell/MainComponent.h"
#include "shell/MessageLoop.h"
#include "shell/Platform.h"
#include "shell/SingleInstance.h"
#include "support/EditorHost.h"
#include "support/TempFolder.h"
#include "support/VirtualClock.h"

#if ! JUCE_WINDOWS
 #include <cstdlib>
 #include <sys/stat.h>
#endif

namespace
{
    // What happened to the probe page and the message loop, in the order the shell did it.
    struct Log
    {
        // Raised by the stop handler that SetUp installs; a test that starts the application
        // several times puts it back to 0 itself.
        int stops = 0;
        int pagesBuilt = 0;
        int pagesDestroyed = 0;
        // Copy of `stops` taken in the page's destructor. -1 means that no page has ended yet, so
        // 0 can state that the page went before the first stop request.
        int stopsBeforePageDestroyed = -1;
        // True when the page was deleted while runMessageBox or runWait was still on the stack,
        // which would leave them going on with a dead object.
        bool destroyedInsideNestedLoop = false;
        // Set by the last statement of runMessageBox and runWait, so it also tells that the nested
        // loop has come to its end.
        bool nestedLoopReturnedToLivePage = false;
        juce::String firstWindowTitle;
    };

    // Stands in for the editor page: records its layouts and its end, and runs nested loops.
    class ProbePage final : public juce::Component
    {
    public:
        // Keeps a reference to the log, which must outlive the page: the destructor still writes
        // to it.
        explicit ProbePage (Log& l) : log (l)
        {
            ++log.pagesBuilt;
            // Calls resized() at once, before the page has a parent. The top-level component is
            // then the page itself, the cast there gives null and nothing is recorded.
            setSize (850, 720);
        }

        ~ProbePage() override
        {
            ++log.pagesDestroyed;
            log.stopsBeforePageDestroyed = log.stops;
            log.destroyedInsideNestedLoop = insideNestedLoop;
        }

        // Forces its own size and title on the window, as the editor page does. Setting the
        // window's size can lay the page out again and lead back here; that ends because a size
        // that is already set causes no further layout.
        void resized() override
        {
            auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent());

            if (window == nullptr)
                return;

            // Later layouts find the title "Probe page", so just the first one in a window may
            // record it.
            if (! laidOutInWindow)
                log.firstWindowTitle = window->getName();

            laidOutInWindow = true;
            window->setSize (850, 720);
            window->setName ("Probe page");
        }

        // Shows a message box; `during` runs while the box is up.
        void runMessageBox (std::function<void()> during)
        {
            // The flag covers the whole time the box is up. `during` is queued before the box
            // opens because showMessageBox does not return until the box is gone; the box's own
            // modal loop then delivers the call.
            insideNestedLoop = true;
            juce::MessageManager::callAsync (std::move (during));
            juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::NoIcon, {}, "Busy");
            // This line and the next use the page after the loop has returned, so a quit inside
            // `during` must leave the page alive up to here.
            insideNestedLoop = false;
            log.nestedLoopReturnedToLivePage = true;
        }

        // Waits while running the message loop, as the unit link's waits do.
        void runWait (std::function<void()> during)
        {
            // A named object, so it lasts until the function returns and spans the dispatch below;
            // a temporary would end on this line.
            const MessageLoop::ScopedNestedLoop nested;
            insideNestedLoop = true;
            juce::MessageManager::callAsync (std::move (during));
            VirtualClock::dispatchQueuedMessages();
            insideNestedLoop = false;
            log.nestedLoopReturnedToLivePage = true;
        }

    private:
        Log& log;
        bool laidOutInWindow = false;
        bool insideNestedLoop = false;
    };

    // Windows the user can see (the tray component is an invisible desktop component).
    int visibleDesktopWindows()
    {
        auto& desktop = juce::Desktop::getInstance();
        int count = 0;

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (desktop.getComponent (i)->isVisible())
                ++count;

        return count;
    }

    // Counts how often a window it listens to is deleted, which the tests use to show that
    // shutdown deletes the window once. It has to outlive that window.
    class WindowDeletions final : public juce::ComponentListener
    {
    public:
        void componentBeingDeleted (juce::Component&) override { ++count; }
        int count = 0;
    };

    // The application object in this process, with a probe page and a loop stop that only records.
    class ApplicationTest : public ::testing::Test
    {
    protected:
        // The handlers go in before the application is made, so no step of a start can reach the
        // real message loop stop or the real page.
        void SetUp() override
        {
            ShellTest::useUniqueInstanceKey();
            MessageLoop::setStopHandlerForTests ([this] { ++log.stops; });
            // `probeWanted` is read when the factory is called, not here, so a test can clear it
            // up to its start. The new page passes to the caller as a raw pointer, and null stands
            // for a page that could not be built.
            setMainCompFactoryForTests ([this]() -> juce::Component* { return probeWanted ? new ProbePage (log) : nullptr; });
            app = std::make_unique<DemoRunnerApplication>();
        }

        // Also runs after a failed ASSERT, when the application may still be up. For a test that
        // has shut it down already this is a second shutdown(), which must then do no harm. The
        // handlers are cleared last because they capture this fixture and a shutdown may still
        // call them.
        void TearDown() override
        {
            if (app != nullptr)
                app->shutdown();

            app.reset();
            setMainCompFactoryForTests ({});
            MessageLoop::setStopHandlerForTests ({});
        }

        // Returns a reference, so the fatal ASSERT macros, which need a void function, cannot be
        // used here. The listener is added after initialise() because the window is made there.
        DemoRunnerApplication::MainAppWindow& start()
        {
            app->initialise ({});
            auto* window = app->getMainWindow();
            EXPECT_NE (window, nullptr);
            window->addComponentListener (&deletions);
            return *window;
        }

        // Searches afresh on each call and gives null without a window, a content or a probe page.
        // The pointer is good until the page is destroyed.
        ProbePage* page()
        {
            auto* window = app->getMainWindow();
            auto* content = window != nullptr ? window->getContentComponent() : nullptr;
            return content != nullptr ? findProbe (*content) : nullptr;
        }

        // Depth-first search that begins with the component itself, so it does not matter how many
        // layers the shell puts between the window's content and the page.
        static ProbePage* findProbe (juce::Component& c)
        {
            if (auto* probe = dynamic_cast<ProbePage*> (&c))
                return probe;

            for (auto* child : c.getChildren())
                if (auto* probe = findProbe (*child))
                    return probe;

            return nullptr;
        }

        Log log;
        bool probeWanted = true;
        WindowDeletions deletions;
        // Declared last and so destroyed first: the window and page it holds still report to
        // `deletions` and `log`.
        std::unique_ptr<DemoRunnerApplication> app;
    };
}

TEST_F (ApplicationTest, StartsWithOneWindowFirstTitledWithTheProgramName_RealWindow)
{
    // A window left by an earlier test would spoil the count of 1 below, so the test stops here in
    // that case.
    ASSERT_EQ (visibleDesktopWindows(), 0);
    auto& window = start();

    EXPECT_EQ (visibleDesktopWindows(), 1);
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isVisible());
    // The two titles show the order of a start: the window bore the program's name when the page
    // was first laid out in it, and the page renamed it afterwards.
    EXPECT_EQ (log.firstWindowTitle, "Taldo-M Plexa");
    EXPECT_EQ (window.getName(), "Probe page");
    EXPECT_EQ (log.pagesBuilt, 1);
    EXPECT_EQ (log.stops, 0);
    EXPECT_NE (window.findMainComponent(), nullptr);
    EXPECT_NE (window.getTrayComponent(), nullptr);
}

TEST_F (ApplicationTest, EditorPageSizesAndTitlesTheWindow_RealWindow)
{
    PlexaTest::sharedTestHost();
    // An empty factory takes the place of the fixture's, so the start builds the real editor page,
    // as the cast below confirms.
    setMainCompFactoryForTests ({});
    auto& window = start();

    EXPECT_NE (dynamic_cast<NsTaldo::MainComp*> (window.findMainComponent()->getContentComponent().getPage()), nullptr);
    EXPECT_EQ (window.getName(), NsTaldo::MainComp::windowTitle());
    EXPECT_TRUE (window.getName().startsWith ("Taldo-M/X Plexa V1.26"));
    EXPECT_EQ (window.getWidth(), 850);
    EXPECT_EQ (window.getHeight(), 720);

    // A size change of the window is undone by the next layout.
    window.setSize (600, 400);
    // No messages are pumped in between: the layout that puts 600 x 400 back to 850 x 720 must
    // happen within setSize itself.
    EXPECT_EQ (window.getWidth(), 850);
    EXPECT_EQ (window.getHeight(), 720);
}

TEST_F (ApplicationTest, PageNotBuiltEndsWithAnErrorCodeAndOneLineWithoutAWindow)
{
    probeWanted = false;

    ::testing::internal::CaptureStderr();
    app->initialise ({});
    const auto errorText = juce::String (::testing::internal::GetCapturedStderr());

    EXPECT_EQ (app->getMainWindow(), nullptr);
    // Counts the invisible desktop components too, so a tray component left behind would also
    // show.
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
    EXPECT_NE (app->getApplicationReturnValue(), 0);
    EXPECT_EQ (log.stops, 1);
    // Without trimEnd the final line break would add an empty second entry. A start that prints
    // nothing gives 0 entries and fails as well.
    EXPECT_EQ (juce::StringArray::fromLines (errorText.trimEnd()).size(), 1);
    EXPECT_TRUE (errorText.contains ("could not be built"));
}

TEST_F (ApplicationTest, WorkerStartWhosePipesAreRefusedEndsWithOneLineAndTakesNoLock)
{
    // The token names ordinary files (or nothing): no connection can be made.
    const PlexaTest::TempFolder folder;
    const auto base = folder.file ("p1").getFullPathName();
    ASSERT_TRUE (juce::File (base + "_in").replaceWithText ("keep"));
    ASSERT_TRUE (juce::File (base + "_out").replaceWithText ("keep"));

    // The second command line has the prefix but an empty token, which must be refused like a
    // token that names ordinary files.
    for (const auto& commandLine : { "--demoUID:" + base, juce::String ("--demoUID:") })
    {
        SCOPED_TRACE (commandLine);
        // The counter runs on over both rounds, while each round expects 1 from its own
        // application object.
        log.stops = 0;
        app = std::make_unique<DemoRunnerApplication>();

        ::testing::internal::CaptureStderr();
        app->initialise (commandLine);
        const auto errorText = juce::String (::testing::internal::GetCapturedStderr());

        EXPECT_EQ (app->getMainWindow(), nullptr);
        EXPECT_EQ (log.pagesBuilt, 0);
        EXPECT_NE (app->getApplicationReturnValue(), 0);
        EXPECT_EQ (log.stops, 1);
        EXPECT_EQ (juce::StringArray::fromLines (errorText.trimEnd()).size(), 1);

        // The lock is free for the user's real start.
        SingleInstance next;
        // Claimed before shutdown(), so this shows that the refused start took no lock, not that
        // it gave one back.
        EXPECT_NE (next.claim ([] (const juce::String&) {}), SingleInstance::Claim::anotherRuns);
        app->shutdown();
    }
}

TEST_F (ApplicationTest, OnlyCtrlQAloneQuitsFromTheKeyboard_RealWindow)
{
    // The one case that quits must stay last: it destroys the page, and the counters are not reset
    // between the cases.
    struct Case { const char* name; int modifiers; int keyCode; bool quits; };
    const Case cases[] =
    {
        { "Ctrl+Shift+Q", juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'Q', false },
        { "Ctrl+Alt+Q",   juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier,   'Q', false },
        { "Q",            0,                                                                     'q', false },
        { "Ctrl+W",       juce::ModifierKeys::ctrlModifier,                                      'W', false },
        { "Ctrl+Q",       juce::ModifierKeys::ctrlModifier,                                      'q', true },
    };

    auto& window = start();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The window returns false even for the key that quits, so the counters, not the result,
        // tell whether a quit happened. They stay at 0 for the first four cases and go to 1 with
        // Ctrl+Q.
        EXPECT_FALSE (window.keyPressed (juce::KeyPress (c.keyCode, juce::ModifierKeys (c.modifiers), 0)));
        EXPECT_EQ (log.pagesDestroyed, c.quits ? 1 : 0);
        EXPECT_EQ (log.stops, c.quits ? 1 : 0);
    }

    // The page went first, before the loop was told to stop; the window goes once, at shutdown.
    EXPECT_EQ (log.stopsBeforePageDestroyed, 0);
    EXPECT_EQ (window.findMainComponent(), nullptr);
    // A further Ctrl+Q with no page left must be harmless; the page count below is still 1 after
    // it.
    EXPECT_FALSE (window.keyPressed (juce::KeyPress ('Q', juce::ModifierKeys::ctrlModifier, 0)));

    app->shutdown();
    EXPECT_EQ (deletions.count, 1);
    EXPECT_EQ (log.pagesDestroyed, 1);
}

TEST_F (ApplicationTest, CloseButtonDestroysThePageThenStopsAndHides_RealWindow)
{
    auto& window = start();
    window.closeButtonPressed();

    EXPECT_EQ (log.pagesDestroyed, 1);
    EXPECT_EQ (log.stopsBeforePageDestroyed, 0);
    EXPECT_EQ (log.stops, 2); // the window's own stop, then the application's
    // Hidden but not deleted: `window` stays a valid reference until shutdown(), which the second
    // press below relies on.
    EXPECT_FALSE (window.isVisible());

    window.closeButtonPressed(); // nothing left to destroy
    EXPECT_EQ (log.pagesDestroyed, 1);

    app->shutdown();
    EXPECT_EQ (deletions.count, 1);
    EXPECT_EQ (log.pagesDestroyed, 1);
}

TEST_F (ApplicationTest, SystemQuitHidesAndKeepsThePageUntilShutdown_RealWindow)
{
    auto& window = start();
    app->systemRequestedQuit();

    // Unlike the close button, which destroys the page at once and leads to two stops, this way
    // hides the window, asks for one stop and leaves the page to shutdown().
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (log.stops, 1);
    EXPECT_EQ (log.pagesDestroyed, 0);

    app->shutdown();
    EXPECT_EQ (log.pagesDestroyed, 1);
    EXPECT_EQ (deletions.count, 1);
}

TEST_F (ApplicationTest, QuitDuringANestedLoopEndsItBeforeThePageIsDestroyed_RealWindow)
{
    enum class Loop { messageBox, wait };
    struct Case { const char* name; Loop loop; bool closeButton; };
    const Case cases[] =
    {
        { "close button during a message box", Loop::messageBox, true },
        { "Ctrl+Q during a wait",              Loop::wait,       false },
        { "close button during a wait",        Loop::wait,       true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each round starts the same application object anew, so its counts and the flag that ends
        // the pumping below must begin afresh.
        log = {};
        auto& window = start();
        auto* probe = page();
        ASSERT_NE (probe, nullptr);

        // Captures the window by reference, so it may run only before the shutdown() that ends the
        // round.
        auto quit = [&window, &c]
        {
            if (c.closeButton)
                window.closeButtonPressed();
            else
                window.keyPressed (juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0));
        };

        // Starts the nested loop from within a dispatched message, as a click in the page would.
        // The chain is: the pump delivers this call, the page queues `quit` and enters its loop,
        // the loop delivers `quit` and ends, the page sets its flag, and the pump stops.
        juce::MessageManager::callAsync ([probe, quit, &c]
        {
            if (c.loop == Loop::messageBox)
                probe->runMessageBox (quit);
            else
                probe->runWait (quit);
        });

        ASSERT_TRUE (ShellTest::pumpUntil ([&] { return log.nestedLoopReturnedToLivePage; }));
        // The quit has been asked for, but the page is still there: its destruction has to wait
        // until the nested loop has unwound.
        EXPECT_EQ (log.pagesDestroyed, 0);
        EXPECT_GE (log.stops, 1);
        // A message box that stayed open would remain as a modal component here.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

        app->shutdown();
        EXPECT_EQ (log.pagesDestroyed, 1);
        EXPECT_FALSE (log.destroyedInsideNestedLoop);
        EXPECT_EQ (deletions.count, 1);
        // Not part of the log, so it is reset by hand; otherwise the second round would read 2.
        deletions.count = 0;
    }
}

TEST_F (ApplicationTest, AnotherStartBringsTheHiddenWindowToTheFront_RealWindow)
{
    auto& window = start();
    window.setVisible (false);

    // Shown after the start, so it lies in front. Without it the program's window would be the
    // front one anyway and the check below would prove nothing.
    juce::DocumentWindow other ("other", juce::Colours::black, 0, true);
    other.setVisible (true);

    app->anotherInstanceStarted ("ignored --arguments");

    auto& desktop = juce::Desktop::getInstance();
    EXPECT_TRUE (window.isVisible());
    // The desktop lists its components from back to front, so the last one is the frontmost.
    EXPECT_EQ (desktop.getComponent (desktop.getNumComponents() - 1), &window);
    EXPECT_EQ (log.pagesBuilt, 1);
}

TEST_F (ApplicationTest, SecondProgramStartHandsOverAndEndsWithoutAWindow_RealWindow)
{
    auto& window = start();
    window.setVisible (false);

    juce::DocumentWindow other ("other", juce::Colours::black, 0, true);
    other.setVisible (true);

    juce::ChildProcess second;
    ASSERT_TRUE (ShellTest::programFile().existsAsFile());
    // The 0 asks for no capture of the child's output, so no pipe has to be emptied while this
    // test waits for it.
    ASSERT_TRUE (second.start (juce::StringArray { ShellTest::programFile().getFullPathName(), "--some", "file.plexa" }, 0));

    // It ends by itself (a second window would keep it running) and without an error.
    ASSERT_TRUE (second.waitForProcessToFinish (20000));
    EXPECT_EQ (second.getExitCode(), 0u);

    auto& desktop = juce::Desktop::getInstance();
    // The wait for the child ran no messages here, so the window gets time now to react to the
    // start handed over to it.
    EXPECT_TRUE (ShellTest::pumpUntil ([&] { return window.isVisible(); }));
    EXPECT_EQ (desktop.getComponent (desktop.getNumComponents() - 1), &window);
    EXPECT_EQ (log.pagesBuilt, 1);
    EXPECT_EQ (log.stops, 0);
}

#if ! JUCE_WINDOWS
TEST_F (ApplicationTest, StartWithoutAPrivateInstanceFolderShowsItsWindowAlone_RealWindow)
{
    // The runtime folder is open to everyone and the user's own folder cannot be made.
    const auto folder = PlexaTest::createUniqueTempFolder ("plexa-shared");
    ASSERT_TRUE (folder.createDirectory());
    chmod (folder.getFullPathName().toRawUTF8(), 01777);
    // With an ordinary file at "home", the folder "home/.config" cannot be made below it, not even
    // by root.
    ASSERT_TRUE (folder.getChildFile ("home").replaceWithText ("not a folder"));
    Platform::setUserFolderOverrideForTests (folder.getChildFile ("home/.config"));
    const juce::String runtime (getenv ("XDG_RUNTIME_DIR"));
    // Set before start(), which is when the program looks for its instance folder. The environment
    // belongs to the whole process, so the value read above is put back at the end.
    setenv ("XDG_RUNTIME_DIR", folder.getFullPathName().toRawUTF8(), 1);

    ::testing::internal::CaptureStderr();
    auto& window = start();
    const auto errorText = juce::String (::testing::internal::GetCapturedStderr());

    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (log.stops, 0);
    EXPECT_TRUE (errorText.contains ("lone instance"));
    // Nothing of ours lands in the shared folder (the desktop's own settings service may add its folder).
    for (auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        EXPECT_TRUE (child.getFileName() == "home" || child.getFileName() == "dconf") << child.getFullPathName();

    setenv ("XDG_RUNTIME_DIR", runtime.toRawUTF8(), 1);
    Platform::setUserFolderOverrideForTests ({});
    folder.deleteRecursively();
}
#endif
