#include "support/ScriptedPrompts.h"
#include "support/Screenshots.h"
#include "support/StandInFlashTool.h"
#include "support/TempFolder.h"
#include "support/UpgradableUnit.h"
#include "support/VirtualClock.h"
#include "support/VirtualMidiPorts.h"
#include "upgrader/CompatibilityCheck.h"
#include "upgrader/DeviceSelectComponent.h"
#include "upgrader/FirmwareUpgradeComponent.h"
#include "upgrader/FlashTool.h"
#include "upgrader/ProgramImage.h"
#include "upgrader/UpgraderState.h"
#include "UpgraderTestState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using quorlax::FirmwareUpgradeComponent;

namespace ActivateStepTest
{
    constexpr int taldoM = 2057;
    constexpr int kestra49 = 94;     // MIDI upgrade, first form (method 2)
    constexpr int feronA1 = 4128;    // MIDI upgrade, second form (method 4)
    // Starts at 0x603FD000. The 8192 bytes from here are twice the 4096-byte test image and are
    // what each erase of the check covers.
    constexpr std::uint64_t testRegion = 0x603FF000 - 2 * 4096;
    using UpgraderTest::hangLimitMs;

    const juce::String incompatible ("WARNING\n\nYour system environment cannot be compatible with the Plexa firmware "
                                     "upgrade process.\nForbit upgrade firmware!\n\nPlease close the current upgrade window");

    // These are process-wide settings: an image path or a time limit left by one test would change
    // the course of the next.
    void resetState()
    {
        using namespace quorlax;
        UpgraderTest::resetUpgraderFlags();
        writeMode = 1;
        testImagePath = {};
        setFlashToolTimeoutMs (0);
    }

    // The upgrade window in a dialog at step 3, as Enter leaves it, with the scripted prompts, the
    // virtual clock and ports, and a work folder of its own. Every erase message is kept.
    class Activate : public ::testing::Test
    {
    protected:
        Activate() { resetState(); }

        ~Activate() override
        {
            clock.removeAdvanceHook (hook);
            if (dialog != nullptr)
                dialog->clearContentComponent();
            dialog.reset();
            window.reset();
            resetState();
        }

        // May be called again within a test, as the tests that loop over cases do. The old dialog
        // is emptied and destroyed first; replacing the window under it would leave the dialog
        // pointing at a destroyed component.
        FirmwareUpgradeComponent& open (int product, bool autoModeOn = false)
        {
            if (dialog != nullptr)
                dialog->clearContentComponent();
            dialog.reset();
            window = std::make_unique<FirmwareUpgradeComponent> (product, true);
            dialog = std::make_unique<juce::DialogWindow> ("Firmware Upgrade", juce::Colours::lightgrey, false);
            dialog->setContentNonOwned (window.get(), true);
            // Set after the window is built, so the test's choice is what holds when step 3
            // begins.
            quorlax::autoMode = autoModeOn;
            // Jumps straight to step 3 without running the steps before it.
            window->setStep (3);
            quorlax::setFlashToolMessageDisplay ([this] (const juce::String& text) { eraseMessages.add (text); });
            return *window;
        }

        // Presses Escape once the virtual clock reaches the time.
        void escapeAt (juce::int64 ms)
        {
            hook = clock.addAdvanceHook ([this, ms] (juce::int64 now)
            {
                // The clock moves in slices and can pass the requested time, hence the comparison
                // with >= and a flag that limits this to one key press. A test that plans a second
                // Escape has to clear the flag first.
                if (window != nullptr && now >= ms && ! escaped)
                {
                    // Set before the key is delivered, so that a handler which moves the clock
                    // cannot press Escape again from inside.
                    escaped = true;
                    window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
                }
            });
        }

        // The title must match exactly. The verdict on the computer and the missing image warning
        // carry an empty title, so messages ({}) finds those and leaves out the ones titled
        // "Firmware Upgrade".
        juce::StringArray messages (const juce::String& title) const
        {
            juce::StringArray texts;
            for (const auto& a : prompts.asked())
                if (a.kind == ScriptedPrompts::Kind::message && a.title == title)
                    texts.add (a.text);
            return texts;
        }

        // The stand-in tool's commands in order, with what tells them apart.
        juce::StringArray toolCommands() const
        {
            // The last argument is the byte count for an erase and the file path for a write, so
            // the entries read "erase 8192" or "write check_.bin". A call that matches none of the
            // names is left out, so tests that need the exact number of calls look at tool.calls()
            // instead.
            juce::StringArray list;
            for (const auto& call : tool.calls())
            {
                if (call.contains ("flash-erase-region"))   list.add ("erase " + call[call.size() - 1]);
                else if (call.contains ("write-memory"))    list.add ("write " + juce::File (call[call.size() - 1]).getFileName());
                else if (call.contains ("get-property"))    list.add ("keep");
                else if (call.contains ("read-memory"))     list.add ("read");
                else if (call.contains ("reset"))           list.add ("reset");
            }
            return list;
        }

        PlexaTest::TempFolder work;
        VirtualClock clock;
        VirtualMidiPorts ports { &clock };
        ScriptedPrompts prompts;
        StandInFlashTool tool;
        std::unique_ptr<FirmwareUpgradeComponent> window;
        std::unique_ptr<juce::DialogWindow> dialog;
        juce::StringArray eraseMessages;
        int hook = 0;
        bool escaped = false;
    };

    //==============================================================================
    TEST (CompatibilityTestImage, IsOneSectorFoundInTheResourcesFolderWhateverItsCase)
    {
        // The build lays the resources folder out as "resources"; the program asks for "Resources".
        const juce::File found (quorlax::findTestImagePath());
        ASSERT_TRUE (found.existsAsFile()) << found.getFullPathName();
        EXPECT_EQ (found.getSize(), 4096);
        EXPECT_EQ (found.getFileName(), "check.bin");
        // The image lies two folders below the resources folder, so the third parent is the one
        // whose spelling may differ in case.
        EXPECT_TRUE (found.getParentDirectory().getParentDirectory().getParentDirectory().getFileName().equalsIgnoreCase ("resources"));

        // The address is passed as decimal text, here 1614794752, and leaves room for twice the
        // image size below 0x603FF000.
        EXPECT_EQ (quorlax::testRegionAddress (4096), juce::String (0x603FF000 - 8192));
        // An image has to consist of whole 4096-byte sectors, at least one; 17 of them are already
        // too many.
        EXPECT_TRUE (quorlax::usableTestImageSize (4096));
        EXPECT_FALSE (quorlax::usableTestImageSize (0));
        EXPECT_FALSE (quorlax::usableTestImageSize (4000));
        EXPECT_FALSE (quorlax::usableTestImageSize (17 * 4096));
    }

    //==============================================================================
    // The compatibility check against the stand-in tool's unit.

    TEST_F (Activate, UnitThatTakesThePlainImageIsNeverGivenTheSpreadOne)
    {
        auto& w = open (taldoM);
        // Starts from the other mode, so the 1 expected below must have been written by the check.
        quorlax::writeMode = 2;

        EXPECT_EQ (w.onActivate (2), 1);

        EXPECT_EQ (quorlax::writeMode, 1);
        EXPECT_TRUE (quorlax::unitActivated);
        EXPECT_EQ (w.getCurrentStep(), 3);
        for (int i = 0; i < FirmwareUpgradeComponent::stepCount; ++i)
            EXPECT_EQ (w.getStepButton (i).isEnabled(), FirmwareUpgradeComponent::isStepBuilt (i)) << i;
        // The first four commands are stage 1: clear the region, write the plain image, and read
        // it back for comparison. The last erase wipes the test data. No "check_M1.bin" appears,
        // so the spread image was never written.
        EXPECT_EQ (toolCommands(), juce::StringArray ({ "erase 8192", "write check_.bin", "keep", "read", "erase 8192" }));
        EXPECT_EQ (eraseMessages, juce::StringArray ({ "Starting stage 1 of compatibility checking", "Good compatibility." }));
        // Erased flash reads as 0xFF, so a single other byte would be a remnant of the test image.
        const auto region = tool.flash (testRegion, 8192);
        EXPECT_TRUE (std::all_of (region.begin(), region.end(), [] (unsigned char b) { return b == 0xFF; }))
            << "the test region is erased again";
        // Call 0 is the erase and call 1 the write; argument 3 of the write is its target address.
        EXPECT_EQ (tool.calls()[1][3], quorlax::testRegionAddress (4096));
        EXPECT_TRUE (prompts.asked().empty());
        EXPECT_TRUE (tool.state().bootloader) << "the unit stays in its bootloader for the upgrade";
    }

    TEST_F (Activate, UnitThatNeedsTheSpreadImageGetsWriteModeTwo)
    {
        // Makes the plain image fail its read back while the spread one passes, so the check has
        // to go through both stages.
        tool.update ([] (auto& s) { s.splitsWrites = true; });
        auto& w = open (taldoM);

        EXPECT_EQ (w.onActivate (2), 1);

        EXPECT_EQ (quorlax::writeMode, 2);
        EXPECT_TRUE (quorlax::unitActivated);
        // Each stage erases for itself, because flash has to be cleared before it can be
        // programmed again; the fifth command therefore belongs to stage 2, and the ninth is the
        // final wipe.
        EXPECT_EQ (toolCommands(), juce::StringArray ({ "erase 8192", "write check_.bin", "keep", "read",
                                                        "erase 8192", "write check_M1.bin", "keep", "read", "erase 8192" }));
        // The verdict of stage 2 has no full stop, while that of stage 1 has one, so the exact
        // text also tells which stage passed.
        EXPECT_EQ (eraseMessages, juce::StringArray ({ "Starting stage 1 of compatibility checking",
                                                       "Starting stage 2 of compatibility checking", "Good compatibility" }));
        EXPECT_TRUE (prompts.asked().empty());
    }

    TEST_F (Activate, UnitThatTakesNeitherFormIsRefusedErasedAndRestarted)
    {
        // Every read back differs, so both stages fail.
        tool.update ([] (auto& s) { s.readDiffers = true; });
        auto& w = open (taldoM);
        // Starts as true so that the reset at the end of a refusal can be seen to clear it.
        quorlax::inBootloader = true;

        EXPECT_EQ (w.onActivate (2), 0);

        const auto commands = toolCommands();
        // Guards the two lookups from the end of the list. Only the closing erase and reset are
        // pinned here, in that order: the region is wiped while the unit still answers in its
        // bootloader.
        ASSERT_GE (commands.size(), 2);
        EXPECT_EQ (commands[commands.size() - 2], "erase 8192");
        EXPECT_EQ (commands[commands.size() - 1], "reset");
        EXPECT_EQ (eraseMessages[eraseMessages.size() - 1], "Bad compatibility!");
        EXPECT_EQ (messages ({}), juce::StringArray (incompatible));
        EXPECT_EQ (prompts.asked().back().kind, ScriptedPrompts::Kind::message);
        EXPECT_EQ (quorlax::writeMode, 1);
        EXPECT_FALSE (quorlax::unitActivated);
        // A refusal leads back to step 1, while a cancelled check stays on step 3.
        EXPECT_EQ (w.getCurrentStep(), 1);
        EXPECT_FALSE (tool.state().bootloader);
        EXPECT_FALSE (quorlax::inBootloader);
    }

    TEST_F (Activate, UnitThatDoesNotAnswerIsReportedNotFoundAndNothingIsRecorded)
    {
        tool.update ([] (auto& s) { s.present = false; });
        auto& w = open (taldoM);
        // Both values differ from their reset state, which shows two separate effects: the write
        // mode is kept, while the bootloader flag is cleared.
        quorlax::writeMode = 2;
        quorlax::inBootloader = true;

        EXPECT_EQ (w.onActivate (2), 0);

        EXPECT_EQ (messages ("Firmware Upgrade"), juce::StringArray ("The target device of \"Taldo-M\" is not found!"));
        // A unit that does not answer proves nothing about compatibility, so neither the untitled
        // warning nor "Bad compatibility!" may appear.
        EXPECT_TRUE (messages ({}).isEmpty()) << "no verdict on the computer";
        EXPECT_FALSE (eraseMessages.contains ("Bad compatibility!"));
        EXPECT_FALSE (toolCommands().contains ("reset"));
        EXPECT_EQ (quorlax::writeMode, 2);
        EXPECT_FALSE (quorlax::unitActivated);
        EXPECT_FALSE (quorlax::inBootloader);
        EXPECT_EQ (w.getCurrentStep(), 1);
    }

    TEST_F (Activate, CancelIsItsOwnOutcomeAndRecordsNothing)
    {
        // A negative time means that the cancel flag is set before the step starts; otherwise
        // Escape is pressed that many virtual milliseconds after it.
        struct Case { const char* name; juce::int64 escapeAtMs; bool splits; };
        // Before the check starts; and during stage 1 of a unit that fails it (stage 2 would pass).
        const Case cases[] = { { "cancelled before", -1, false }, { "cancelled during stage 1", 1000, true } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // A fresh tool for each row takes the calls in place of the fixture's, so its list
            // holds this row's commands alone.
            StandInFlashTool unit;
            unit.update ([&c] (auto& s) { s.splitsWrites = c.splits; });
            // The prompts and the Escape flag belong to the fixture and carry over between rows:
            // an old message would be counted again, and a flag still set would suppress the key
            // press.
            prompts.clear();
            escaped = false;
            auto& w = open (taldoM);
            quorlax::writeMode = 2;
            if (c.escapeAtMs < 0)
                quorlax::cancelRequested = true;
            else
                escapeAt (clock.now() + c.escapeAtMs);

            EXPECT_EQ (w.onActivate (2), 0);

            EXPECT_EQ (messages ("Firmware Upgrade"),
                       juce::StringArray ("The compatibility check was cancelled. Nothing was recorded."));
            // The 2 set above has to survive, since a cancelled check has no verdict to record.
            EXPECT_EQ (quorlax::writeMode, 2);
            EXPECT_FALSE (quorlax::unitActivated);
            EXPECT_EQ (w.getCurrentStep(), 3);
            EXPECT_FALSE (eraseMessages.contains ("Good compatibility"));
            EXPECT_FALSE (eraseMessages.contains ("Good compatibility."));
            for (const auto& call : unit.calls())
                EXPECT_FALSE (juce::File (call[call.size() - 1]).getFileName().contains ("_M1")) << "no stage 2";
            // Cancelled beforehand, the tool is not started at all; cancelled during stage 1, it
            // must have been, or the second row would not test what it claims.
            EXPECT_EQ (unit.calls().empty(), c.escapeAtMs < 0);
            clock.removeAdvanceHook (hook);
            // Left set, it would cancel the next row before its check began.
            quorlax::cancelRequested = false;
            eraseMessages.clear();
        }
    }

    TEST_F (Activate, MissingOrDamagedTestImageIsReportedWithoutProgramming)
    {
        // Only odd.bin is created, with 18 bytes of text. The path to check.bin in this folder
        // therefore stands for the missing image, and odd.bin for the damaged one; both lead to
        // the same warning.
        const auto folder = work.get().getChildFile ("images");
        folder.createDirectory();
        folder.getChildFile ("odd.bin").replaceWithText ("not a whole sector");

        for (const auto& path : { folder.getChildFile ("check.bin").getFullPathName(), folder.getChildFile ("odd.bin").getFullPathName() })
        {
            SCOPED_TRACE (path);
            StandInFlashTool unit;
            prompts.clear();
            auto& w = open (taldoM);
            quorlax::testImagePath = path;

            EXPECT_EQ (w.onActivate (2), 0);

            EXPECT_EQ (messages ({}), juce::StringArray ("Warning: Cannot find the check.bin!"));
            // The size is asserted before the first element is read. The single call is a reset:
            // the unit is restarted, although nothing was erased or written.
            ASSERT_EQ (unit.calls().size(), 1u);
            EXPECT_TRUE (unit.calls()[0].contains ("reset"));
            EXPECT_EQ (w.getCurrentStep(), 1);
            EXPECT_FALSE (quorlax::unitActivated);
        }
    }

    TEST_F (Activate, HangingToolEndsTheCheckWithItsOwnMessage)
    {
        // The write never returns by itself; the time limit on the next line is what ends it.
        tool.update ([] (auto& s) { s.hang = "write-memory"; });
        quorlax::setFlashToolTimeoutMs (hangLimitMs);
        auto& w = open (taldoM);
        quorlax::writeMode = 2;

        EXPECT_EQ (w.onActivate (2), 0);

        EXPECT_EQ (messages ("Firmware Upgrade"), juce::StringArray (quorlax::ProgramMessages::toolTimedOut));
        // The list stops at the write: there is no read back and no closing erase either.
        EXPECT_EQ (toolCommands(), juce::StringArray ({ "erase 8192", "write check_.bin" })) << "no stage 2 after a hang";
        EXPECT_EQ (quorlax::writeMode, 2);
        EXPECT_FALSE (quorlax::unitActivated);
    }

    TEST_F (Activate, NoAttemptsLeftClearsTheActivationAndDoesNothing)
    {
        auto& w = open (taldoM);
        // Starts as activated, so the false below shows that the step clears the mark even when it
        // does nothing else.
        quorlax::unitActivated = true;

        EXPECT_EQ (w.onActivate (0), 0);

        EXPECT_FALSE (quorlax::unitActivated);
        EXPECT_EQ (w.getCurrentStep(), 3);
        EXPECT_TRUE (tool.calls().empty());
    }

    TEST_F (Activate, AutoModeChainsTheSelectStepAndIgnoresItsResult)
    {
        auto& w = open (taldoM, true);
        w.online = false;
        prompts.answerFile ({});   // the Load File chooser is cancelled: the Select step fails

        // The result is 1 although the chained Select step fails, so it speaks for the activation
        // alone.
        EXPECT_EQ (w.onActivate (2), 1);

        // The file prompt is the trace that shows the Select step really ran.
        EXPECT_TRUE (std::any_of (prompts.asked().begin(), prompts.asked().end(),
                                  [] (const auto& a) { return a.kind == ScriptedPrompts::Kind::openFile; }));
        EXPECT_EQ (quorlax::writeMode, 1);
    }

    //==============================================================================
    // MIDI path: the upgrade-mode port is chosen and opened for the transfer.

    // Answers the device chooser: as it is, or with the entry of that text, then OK.
    std::function<int (juce::Component&)> choose (const juce::String& entry, juce::String* preselected = nullptr)
    {
        // Runs later, inside onActivate, when the chooser is shown. The entry is copied into it,
        // but preselected stays a plain pointer, so the caller's string has to live until then. An
        // empty entry keeps the selection the chooser opened with.
        return [entry, preselected] (juce::Component& content)
        {
            // A cast to a reference throws if another dialog is shown, so a wrong window cannot
            // pass unnoticed.
            auto& chooser = dynamic_cast<quorlax::DeviceSelectComponent&> (content);
            if (preselected != nullptr)
                *preselected = chooser.getComboBox().getText();
            // Delivers pending messages to the chooser before an entry is picked, so that they
            // cannot arrive after the selection.
            VirtualClock::dispatchQueuedMessages();
            for (int i = 0; i < chooser.getComboBox().getNumItems() && entry.isNotEmpty(); ++i)
                if (chooser.getComboBox().getItemText (i) == entry)
                    chooser.getComboBox().setSelectedItemIndex (i, juce::sendNotificationSync);
            // A negative result means that the chooser has not been decided yet; only then is OK
            // simulated.
            if (chooser.getResult() < 0)
                chooser.acceptSelection();
            return chooser.getResult();
        };
    }

    TEST_F (Activate, MethodTwoOpensTheChosenUpgradeModePort)
    {
        UpgradableUnit unit (ports, clock, "Kestra 49", kestra49, 2);
        unit.startInUpgradeMode();
        auto& w = open (kestra49);
        juce::String preselected;
        prompts.answerWith (choose ({}, &preselected));

        EXPECT_EQ (w.onActivate (2), 1);

        EXPECT_EQ (prompts.asked()[0].title, "Choose Your Quorlax Device");
        EXPECT_EQ (preselected, "Quorlax firmware upgrade manager");
        EXPECT_EQ (w.upgradeModePortName, unit.upgradeName());
        ASSERT_NE (w.midiHandler, nullptr);
        EXPECT_TRUE (w.midiHandler->hasBothPorts());
        // The MIDI path moves on to step 4 by itself, unlike the flash tool path, which stays on
        // step 3 after a success.
        EXPECT_EQ (w.getCurrentStep(), 4);
        EXPECT_FALSE (w.getStepButton (0).isEnabled());
        EXPECT_TRUE (quorlax::unitActivated);
        // The test image check belongs to the flash tool path; a MIDI unit is activated without
        // it.
        EXPECT_TRUE (tool.calls().empty());
    }

    TEST_F (Activate, MethodTwoRefusesAPortThatIsNoUpgradeModePort)
    {
        UpgradableUnit unit (ports, clock, "Kestra 49", kestra49, 2);
        unit.startInUpgradeMode();
        // An ordinary port next to the upgrade-mode one, so that a wrong choice exists.
        ports.plug ("QUORLAX Taldo-M");
        auto& w = open (kestra49);
        // The chooser itself keeps OK from taking such a port; here the dialog ends with 1 anyway
        // (as when the port list changes under it).
        prompts.answerWith ([] (juce::Component& content)
        {
            auto& chooser = dynamic_cast<quorlax::DeviceSelectComponent&> (content);
            // Written straight into the chooser, past the check its OK does; the step has to test
            // the name itself.
            chooser.selectedPortText = "MIDIOUT4 (QUORLAX Taldo-M)";
            return 1;
        });

        EXPECT_EQ (w.onActivate (2), 0);

        EXPECT_EQ (messages ("Step 3"), juce::StringArray ("Please select the unit \"Quorlax firmware upgrade\""));
        EXPECT_EQ (w.getCurrentStep(), 3);
        // The step buttons are locked only after a success, so the first one stays usable after a
        // refusal.
        EXPECT_TRUE (w.getStepButton (0).isEnabled());
        EXPECT_FALSE (quorlax::unitActivated);
    }

    TEST_F (Activate, SharedUpgradePortTellsTheProductByItsBootloadersMajorVersion)
    {
        // One port name serves several products. The major version 1 in "V1.05" turns the window
        // opened for 2052 into one for 186, and the old number is kept as the previous product.
        ports.plugPorts ("Quorlax firmware upgrade X V1.05", { "Quorlax firmware upgrade X V1.05" }, { "Quorlax firmware upgrade X V1.05" });
        auto& w = open (2052);
        prompts.answerWith (choose ({}));

        EXPECT_EQ (w.onActivate (2), 1);

        EXPECT_EQ (w.productId, 186);
        EXPECT_EQ (w.foundProductId, 186);
        EXPECT_EQ (w.previousProductId, 2052);
    }

    TEST_F (Activate, CancelledChooserEndsTheStepSilently)
    {
        UpgradableUnit unit (ports, clock, "Kestra 49", kestra49, 2);
        unit.startInUpgradeMode();
        auto& w = open (kestra49);
        prompts.answerWith ([] (juce::Component&) { return 0; });

        EXPECT_EQ (w.onActivate (2), 0);

        // The chooser itself is the one prompt, so no message followed it.
        EXPECT_EQ (prompts.asked().size(), 1u);
        EXPECT_EQ (w.getCurrentStep(), 3);
        EXPECT_TRUE (w.getStepButton (0).isEnabled());
        EXPECT_FALSE (quorlax::unitActivated);
    }

    TEST_F (Activate, MethodFourTakesAUnitThatReportsNoVersion)
    {
        UpgradableUnit unit (ports, clock, "Feron A1", feronA1, 4);
        unit.startInUpgradeMode();
        auto& w = open (feronA1);
        prompts.answerWith (choose ({}));

        EXPECT_EQ (w.onActivate (2), 1);

        EXPECT_EQ (w.getCurrentStep(), 4);
        EXPECT_FALSE (w.getStepButton (0).isEnabled());
        EXPECT_FALSE (w.getStepButton (1).isEnabled());
        EXPECT_TRUE (quorlax::unitActivated);

        // A unit that still runs its firmware reports its version: not activated.
        UpgradableUnit running (ports, clock, "Feron A1 B", feronA1, 4);
        // Picked by name, because the first unit's upgrade-mode port is still plugged and could be
        // the preselected one.
        prompts.answerWith (choose (running.normalName()));
        // The first run left the window on step 4.
        w.setStep (3);
        EXPECT_EQ (w.onActivate (2), 0);
        EXPECT_EQ (w.getCurrentStep(), 3);
        // The mark was true after the first run, so this shows that a failed attempt takes it
        // back.
        EXPECT_FALSE (quorlax::unitActivated);
    }
}

//==============================================================================
// The real window on the desktop: Activate from its button, then its picture.
namespace ActivateStepTest
{
    TEST (ActivateWindow, ButtonRunsTheCheckAndTheWindowShowsTheActivatedUnit_RealWindow)
    {
        // No fixture here, so the state is reset by hand at both ends of the test.
        resetState();
        PlexaTest::TempFolder work;
        VirtualClock clock;
        ScriptedPrompts prompts;
        StandInFlashTool tool;

        auto window = std::make_unique<FirmwareUpgradeComponent> (taldoM, true);
        juce::DialogWindow dialog ("Firmware Upgrade", juce::Colours::lightgrey, false);
        dialog.setContentNonOwned (window.get(), true);
        dialog.setUsingNativeTitleBar (true);
        dialog.setVisible (true);
        quorlax::autoMode = false;
        window->setStep (3);
        // Called directly, onActivate ends as cancelled when this flag is set. The check can run
        // here only if the click clears the flag first.
        quorlax::cancelRequested = true;   // an Escape left over from an earlier step

        auto& button = window->getStepButton (2);
        EXPECT_EQ (button.getButtonText(), "Activate");
        ASSERT_TRUE (button.isEnabled());
        // Only posts the click. The whole check runs inside the dispatch on the next line, so
        // nothing may be expected before it.
        button.triggerClick();
        VirtualClock::dispatchQueuedMessages();

        EXPECT_TRUE (quorlax::unitActivated);
        EXPECT_EQ (quorlax::writeMode, 1);
        EXPECT_TRUE (prompts.asked().empty());
        EXPECT_FALSE (tool.calls().empty());
        EXPECT_EQ (window->getProgressTitleLabel().getText(), "Good compatibility.");

        // The progress bar follows its value on a timer of its own.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (800);
        const auto file = PlexaTest::saveScreenshot (*window, "firmware-upgrade-window-activated", juce::Colours::lightgrey);
        EXPECT_TRUE (file.existsAsFile());

        // The same order as in the fixture's destructor: the dialog gives up its content before
        // the window is destroyed.
        dialog.clearContentComponent();
        window.reset();
        resetState();
    }
}
