/*
 * Takes the firmware upgrade window through its first two steps, Start and Enter, on a virtual
 * clock with simulated MIDI ports, units and flashing tool. A test plugs in its units, opens the
 * window, queues answers for the prompts it expects and then calls onStart and onEnter, which
 * return 1 on success and 0 on failure. The outcome is read from the step number, the message
 * boxes, the dialog titles and what the simulated unit received. Upgrader flags are globals, so
 * the fixture resets them around each test. The search helpers and the device chooser are checked
 * last, without the upgrade window.
 */
#include "support/ScriptedPrompts.h"
#include "support/Screenshots.h"
#include "support/StandInFlashTool.h"
#include "support/TempFolder.h"
#include "support/UpgradableUnit.h"
#include "support/VirtualClock.h"
#include "support/VirtualMidiPorts.h"
#include "unitlink/MidiPorts.h"
#include "upgrader/DeviceSelectComponent.h"
#include "upgrader/FirmwareUpgradeComponent.h"
#include "upgrader/FirmwareServer.h"
#include "upgrader/FlashTool.h"
#include "upgrader/UnitSearch.h"
#include "upgrader/UpgraderState.h"
#include "UpgraderTestState.h"

#include <gtest/gtest.h>

using quorlax::FirmwareUpgradeComponent;

namespace StartEnterTest
{
    // Product numbers as open() takes them. This one is upgraded through the flashing tool, the
    // two below by MIDI messages.
    constexpr int taldoM = 2057;
    constexpr int kestra49 = 94;     // MIDI upgrade, first form (method 2)
    constexpr int feronA1 = 4128;    // MIDI upgrade, second form (method 4)

    const juce::String boxTitle ("Firmware Upgrade");
    // Written out instead of built by the upgrader, so a changed wording fails the tests;
    // HelpersFollowTheirRules checks that targetNotFoundMessage (2057) gives the same text.
    const juce::String taldoMNotFound ("The target device of \"Taldo-M\" is not found!");

    // Puts the global flags back to their test defaults and fixes the processor model. Start
    // refuses some processors, so without a fixed model the results would depend on the machine
    // that runs the tests.
    void resetState()
    {
        using namespace quorlax;
        UpgraderTest::resetUpgraderFlags();
        setProcessorModelForTests ("Intel(R) Core(TM) i7");
    }

    // The two pointers select the vector's iterator-range constructor, so the result holds a copy
    // of the whole message, status byte included, and can be compared with ==.
    std::vector<juce::uint8> bytes (const juce::MidiMessage& m)
    {
        return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
    }

    // Counts whole-message matches only: a message that merely contains or begins with the wanted
    // bytes does not count.
    int countOf (const std::vector<juce::MidiMessage>& messages, const std::vector<juce::uint8>& wanted)
    {
        int n = 0;
        for (const auto& m : messages)
            n += bytes (m) == wanted ? 1 : 0;
        return n;
    }

    // Expected once, beside the upgrade-mode command, when the Taldo-M enters its bootloader.
    const std::vector<juce::uint8> wake { 0xEF, 0x7F, 0x7F };

    // The upgrade window inside a dialog (its title shows the status), with the virtual clock,
    // the virtual MIDI ports and the scripted prompts. Every title the dialog showed is kept.
    class StartEnter : public ::testing::Test, private juce::ComponentListener
    {
    protected:
        StartEnter()
        {
            resetState();
            // Steps that auto mode chains after Enter never reach the network.
            quorlax::setFirmwareServerBase ("http://127.0.0.1:9/");
            // Runs as virtual time advances, which is how a key press can arrive while onStart is
            // still waiting inside its own call. Nothing is pressed while escapeAtMs is negative
            // or before a window is open.
            hook = clock.addAdvanceHook ([this] (juce::int64 now)
            {
                if (escapeAtMs >= 0 && now >= escapeAtMs && window != nullptr)
                {
                    // Cleared before the key is delivered, so one armed time gives one key press
                    // even if handling the key advances the clock again.
                    escapeAtMs = -1;
                    window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
                }
            });
        }

        // Order matters: the hook goes first because it uses the window, then the dialog lets go
        // of its content, which it does not own, and is destroyed before the window. The globals
        // are reset last, when no component is left that could still change them.
        ~StartEnter() override
        {
            clock.removeAdvanceHook (hook);
            if (dialog != nullptr)
            {
                dialog->removeComponentListener (this);
                dialog->clearContentComponent();
            }
            dialog.reset();
            window.reset();
            resetState();
            quorlax::setFirmwareServerBase ({});
        }

        // Builds the window and puts it in a dialog without giving up ownership. The listener is
        // added last, so the dialog's initial name is not among the recorded titles. Flags and
        // members such as online are set by the tests after this call and before onStart.
        FirmwareUpgradeComponent& open (int product)
        {
            window = std::make_unique<FirmwareUpgradeComponent> (product, true);
            dialog = std::make_unique<juce::DialogWindow> ("Firmware Upgrade", juce::Colours::lightgrey, false);
            dialog->setContentNonOwned (window.get(), true);
            dialog->addComponentListener (this);
            return *window;
        }

        // A JUCE window's title is its component name, so each status the upgrade window writes to
        // the dialog title arrives here. Titles are kept in order, because a later status replaces
        // the earlier one on the dialog itself.
        void componentNameChanged (juce::Component& component) override
        {
            titles.add (component.getName());
        }

        // Matches the end of a title from the colon on, so the given text must be the full status.
        // "(3)" is found in "Firmware Upgrade: (3)" but not in "Firmware Upgrade: (13)", which
        // keeps poll numbers apart.
        bool titleSeen (const juce::String& text) const
        {
            for (const auto& t : titles)
                if (t.endsWith (": " + text))
                    return true;
            return false;
        }

        // Answers the device chooser: lets it run as it would (an auto-mode confirmation arrives
        // as a click), then, when it is still open, picks the entry with the text and presses OK.
        void chooseDevice (const juce::String& entry = {})
        {
            // The callback runs later, when the chooser opens inside onStart, so entry is captured
            // by value. One call answers one chooser; a run that opens two needs two calls, made
            // in the order the choosers appear.
            prompts.answerWith ([this, entry] (juce::Component& content)
            {
                auto& chooser = dynamic_cast<quorlax::DeviceSelectComponent&> (content);
                chooserEntries.clear();
                for (int i = 0; i < chooser.getComboBox().getNumItems(); ++i)
                    chooserEntries.add (chooser.getComboBox().getItemText (i));
                // Read before any message is dispatched or entry picked, so it holds the chooser's
                // own preselection and not the test's choice.
                chooserPreselected = chooser.getComboBox().getText();

                // A negative result means that the chooser is still open. Queued messages go first
                // so that a confirmation already posted by auto mode can close it; the two checks
                // below then leave its result alone.
                VirtualClock::dispatchQueuedMessages();
                if (chooser.getResult() < 0 && entry.isNotEmpty())
                    chooser.getComboBox().setSelectedItemIndex (chooserEntries.indexOf (entry), juce::sendNotificationSync);
                // With no entry given, this accepts whatever the chooser preselected.
                if (chooser.getResult() < 0)
                    chooser.acceptSelection();
                return chooser.getResult();
            });
        }

        // Keeps only message boxes with the upgrade window's own title. The chooser's warning
        // "Cannot find target unit!" is therefore not listed here; tests that care about it look
        // at prompts.messages() or prompts.asked().
        juce::StringArray boxes() const
        {
            juce::StringArray texts;
            for (const auto& a : prompts.asked())
                if (a.kind == ScriptedPrompts::Kind::message && a.title == boxTitle)
                    texts.add (a.text);
            return texts;
        }

        PlexaTest::TempFolder work;
        VirtualClock clock;
        // Takes the address of the clock, so it has to stay declared after it.
        VirtualMidiPorts ports { &clock };
        ScriptedPrompts prompts;
        // The dialog below only refers to this component, so the window has to outlive it.
        std::unique_ptr<FirmwareUpgradeComponent> window;
        std::unique_ptr<juce::DialogWindow> dialog;
        juce::StringArray titles;
        juce::StringArray chooserEntries;
        juce::String chooserPreselected;
        // A time on the virtual clock, not a delay from the call of onStart. Negative means no
        // Escape is due.
        juce::int64 escapeAtMs = -1;
        int hook = 0;
    };

    //==============================================================================
    // Flashing-tool method (Taldo-M), against the stand-in tool that shares the unit with the ports.

    class ToolMethod : public StartEnter
    {
    protected:
        // Reduces the recorded tool calls to the two that matter here: "keep" for a get-property
        // call, which asks whether the unit is in its bootloader, and "reset" for a restart. Calls
        // of other kinds are left out, so an empty list does not prove that the tool was never
        // run; tool.calls() does.
        std::vector<juce::String> toolCommands() const
        {
            std::vector<juce::String> commands;
            for (const auto& call : tool.calls())
            {
                if (call.contains ("get-property"))
                    commands.push_back ("keep");
                else if (call.contains ("reset"))
                    commands.push_back ("reset");
            }
            return commands;
        }

        // As a member of the derived class it is destroyed before the base destructor closes the
        // window, and before the ports and clock it may have been attached to.
        StandInFlashTool tool;
    };

    TEST_F (ToolMethod, UnitIsFoundByItsPortAndEntersItsBootloader)
    {
        tool.update ([] (FlashToolUnit::State& s) { s.bootloader = false; });
        tool.attachMidiPorts (ports, clock, "QUORLAX Taldo-M");
        auto& w = open (taldoM);
        ASSERT_TRUE (quorlax::autoMode);
        w.online = false;
        prompts.answerFile ({});   // the chain ends at the Select step's file chooser

        EXPECT_EQ (w.onStart (2), 1);

        // Start took the unit's highest port at once, and Enter (chained in auto mode) sent the
        // upgrade-mode command; the unit went into its bootloader at the first (its ports went
        // away with it), and the tool's keep ran in each of the three rounds. Activate followed
        // (its check runs keep once more) and chained Select, which the user cancelled.
        EXPECT_EQ (w.unitPortName, "MIDIOUT4 (QUORLAX Taldo-M)");
        EXPECT_EQ (w.productId, taldoM);
        EXPECT_EQ (w.getCurrentStep(), 4);
        EXPECT_TRUE (quorlax::unitActivated);
        EXPECT_TRUE (quorlax::inBootloader);
        EXPECT_TRUE (tool.state().bootloader);
        EXPECT_EQ (toolCommands(), (std::vector<juce::String> { "keep", "keep", "keep", "keep" }));

        const auto sent = tool.sentToUnit();
        const std::vector<juce::uint8> enter { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x00, 0x7F, 0x7F, 0xF7 };
        EXPECT_EQ (countOf (sent, enter), 1);
        EXPECT_EQ (countOf (sent, wake), 1);
        // Together with the two counts above, a total of two rules out any other message to the
        // unit.
        EXPECT_EQ (sent.size(), 2u);
        EXPECT_TRUE (boxes().isEmpty());
        EXPECT_TRUE (titles.contains ("Firmware Upgrade: Taldo-M"));
        EXPECT_EQ (dialog->getName(), "Firmware Upgrade") << "the plain title once Enter ends";
    }

    // Start looks for the MIDI port four times, each look shown in the title, and then asks the
    // tool once whether the unit sits in its bootloader. As no unit answers there either, no reset
    // follows and "keep" stands alone.
    TEST_F (ToolMethod, NoUnitEndsWithTheTargetNotFoundBoxAfterTheBoundedChecks)
    {
        tool.update ([] (FlashToolUnit::State& s) { s.present = false; });
        tool.attachMidiPorts (ports, clock, "QUORLAX Taldo-M");
        auto& w = open (taldoM);

        EXPECT_EQ (w.onStart (2), 0);
        EXPECT_EQ (w.getCurrentStep(), 1);
        EXPECT_EQ (boxes(), juce::StringArray ({ taldoMNotFound }));
        for (int i = 1; i <= 4; ++i)
            EXPECT_TRUE (titleSeen ("Waiting for the target MIDI device..." + juce::String (i))) << i;
        EXPECT_EQ (toolCommands(), (std::vector<juce::String> { "keep" }));
        EXPECT_EQ (dialog->getName(), "Firmware Upgrade");
    }

    // A tool that does not start must not be taken for a tool that found no unit: the user would
    // look for a cable fault instead of a missing or broken program. Both Start and Enter have to
    // show the start problem.
    TEST_F (ToolMethod, ToolThatCannotBeStartedIsReportedAsSuchNotAsAMissingUnit)
    {
        // The unit waits in its bootloader, but the file in the tool's place is no program.
        const auto notAProgram = tool.fileThatIsNoProgram();
        quorlax::setConfiguredToolPath (notAProgram.getFullPathName());
        const auto problem = quorlax::flashToolStartProblem (quorlax::ToolStartFailure::cannotRun);

        auto& w = open (taldoM);
        for (const bool probing : { false, true })
        {
            SCOPED_TRACE (probing ? "probing" : "not probing");
            quorlax::probeMode = probing;
            // Forgets the boxes of the previous pass, so each comparison below sees the result of
            // one call.
            prompts.clear();
            EXPECT_EQ (w.onStart (2), 0);
            EXPECT_EQ (boxes(), juce::StringArray ({ problem }));
        }

        // Enter asks the tool whether the unit is in its bootloader.
        prompts.clear();
        EXPECT_EQ (w.onEnter (2), 0);
        EXPECT_EQ (boxes(), juce::StringArray ({ problem }));
        quorlax::probeMode = false;

        EXPECT_TRUE (tool.calls().empty());
    }

    // The other way for Start to find a unit: no MIDI port shows, the tool answers from the
    // bootloader, and a reset brings the unit back with its ports. Auto mode is off, so Start
    // stops at step 2 and Enter is called separately.
    TEST_F (ToolMethod, UnitSittingInItsBootloaderIsRestartedAndTaken)
    {
        tool.attachMidiPorts (ports, clock, "QUORLAX Taldo-M");
        ASSERT_TRUE (tool.state().bootloader);
        auto& w = open (taldoM);
        quorlax::autoMode = false;

        chooseDevice();
        EXPECT_EQ (w.onStart (2), 1);

        // One question, then one restart. The order shows that the reset is sent only after the
        // tool has confirmed a unit in its bootloader.
        EXPECT_EQ (toolCommands(), (std::vector<juce::String> { "keep", "reset" }));
        EXPECT_FALSE (tool.state().bootloader) << "restarted into its firmware";
        // The global flag has to follow the unit out of the bootloader; Enter sets it again
        // further down.
        EXPECT_FALSE (quorlax::inBootloader);
        EXPECT_EQ (chooserPreselected, "QUORLAX Taldo-M");
        EXPECT_EQ (w.unitPortName, "QUORLAX Taldo-M");
        EXPECT_EQ (w.getCurrentStep(), 2);
        EXPECT_TRUE (boxes().isEmpty());
        EXPECT_TRUE (tool.sentToUnit().empty()) << "Start sends the unit nothing";

        // Enter from its button, outside auto mode: the unit goes into its bootloader.
        EXPECT_EQ (w.onEnter (2), 1);
        EXPECT_EQ (w.getCurrentStep(), 3);
        EXPECT_TRUE (quorlax::inBootloader);
        EXPECT_TRUE (tool.state().bootloader);
    }

    // The ports are deliberately not attached to the tool's unit, so the reset succeeds but no
    // MIDI port follows it.
    TEST_F (ToolMethod, UnitThatNeverComesBackAfterTheResetEndsTheBoundedWait)
    {
        // In its bootloader, and its MIDI ports never show again.
        auto& w = open (taldoM);
        const auto before = clock.now();

        EXPECT_EQ (w.onStart (2), 0);

        EXPECT_EQ (toolCommands(), (std::vector<juce::String> { "keep", "reset" }));
        EXPECT_EQ (boxes(), juce::StringArray ({ taldoMNotFound }));
        EXPECT_FALSE (quorlax::inBootloader);
        // A failed Start has to clear the busy flag as well as the bootloader flag, although it
        // had already restarted the unit.
        EXPECT_FALSE (quorlax::stepBusy);
        EXPECT_EQ (w.getCurrentStep(), 1);
        // Virtual milliseconds for the whole of Start, the port checks before the reset included.
        // The lower limit shows that the unit is given real time to restart, so the failure is not
        // reported too early.
        EXPECT_LT (clock.now() - before, 20000) << "the wait is bounded";
        EXPECT_GT (clock.now() - before, 10000);
    }

    TEST_F (ToolMethod, EscapeDuringTheWaitAfterTheResetEndsItAtOnce)
    {
        auto& w = open (taldoM);
        escapeAtMs = 4500;   // after the four checks of the MIDI port, while the restarted unit is awaited

        const auto before = clock.now();
        EXPECT_EQ (w.onStart (2), 0);

        // The reset is already in the list, which proves that Escape came during the wait for the
        // restarted unit and not during the port checks before it.
        EXPECT_EQ (toolCommands(), (std::vector<juce::String> { "keep", "reset" }));
        EXPECT_EQ (boxes(), juce::StringArray ({ taldoMNotFound }));
        // Uninterrupted, the same search takes more than 10000 ms, as the test above shows; with
        // Escape at 4500 it has to be over before 5000.
        EXPECT_LT (clock.now() - before, 5000);
        // The request is used up by the step it ended; left set, it would still be there for the
        // next one.
        EXPECT_FALSE (quorlax::cancelRequested);
    }

    // Picking one of two units in the chooser is not enough: Start refuses as long as both are
    // connected. The refusal comes before the tool is run and before anything is sent, so neither
    // unit is touched.
    TEST_F (ToolMethod, TwoUnitsAreConfirmedInTheChooserAndRefused)
    {
        tool.update ([] (FlashToolUnit::State& s) { s.bootloader = false; });
        tool.attachMidiPorts (ports, clock, "QUORLAX Taldo-M");
        ports.plug ("QUORLAX Taldo-M 2");
        auto& w = open (taldoM);
        quorlax::autoMode = false;

        chooseDevice ("QUORLAX Taldo-M 2");
        EXPECT_EQ (w.onStart (2), 0);

        EXPECT_EQ (prompts.asked()[0].kind, ScriptedPrompts::Kind::dialog);
        EXPECT_EQ (prompts.asked()[0].title, "Choose Your Quorlax Device");
        EXPECT_TRUE (chooserEntries.contains ("QUORLAX Taldo-M 2"));
        EXPECT_EQ (boxes(), juce::StringArray ({ "Connect ONLY the device you want to update." }));
        EXPECT_EQ (w.getCurrentStep(), 1);
        EXPECT_TRUE (tool.calls().empty());
        EXPECT_TRUE (tool.sentToUnit().empty());
    }

    // The right unit is connected too, but the user picks the other one. The choice is judged by
    // the picked port's product, so Start refuses it and does not fall back to the matching port.
    TEST_F (ToolMethod, UnitOfAnotherProductIsRefusedWithoutLooseMatch)
    {
        tool.update ([] (FlashToolUnit::State& s) { s.bootloader = false; });
        tool.attachMidiPorts (ports, clock, "QUORLAX Taldo-M");
        ports.plug ("QUORLAX Taldo-X3");
        auto& w = open (taldoM);
        quorlax::autoMode = false;
        quorlax::looseProductMatch = false;

        chooseDevice ("QUORLAX Taldo-X3");
        EXPECT_EQ (w.onStart (2), 0);

        EXPECT_EQ (boxes(), juce::StringArray ({ "Target MIDI device not found!" }));
        EXPECT_EQ (prompts.asked().back().kind, ScriptedPrompts::Kind::message);
        EXPECT_EQ (w.getCurrentStep(), 1);
        EXPECT_TRUE (tool.sentToUnit().empty());
    }

    //==============================================================================
    // MIDI methods, against the simulated unit with its bootloader.

    struct MidiCase
    {
        const char* product;
        int productId;
        int method;
    };

    // Each TEST_P below runs once per MidiCase, so its expectations have to hold for both forms of
    // the MIDI upgrade unless it branches on the method.
    class MidiMethod : public StartEnter, public ::testing::WithParamInterface<MidiCase> {};

    TEST_P (MidiMethod, UnitIsFoundAndEntersUpgradeMode)
    {
        const auto c = GetParam();
        UpgradableUnit unit (ports, clock, c.product, c.productId, c.method);
        auto& w = open (c.productId);
        quorlax::autoMode = false;

        chooseDevice();
        EXPECT_EQ (w.onStart (2), 1);
        EXPECT_EQ (w.getCurrentStep(), 2);
        EXPECT_EQ (w.unitPortName, unit.normalName());
        EXPECT_EQ (chooserPreselected, unit.normalName());
        // Start only finds the unit; the switch to upgrade mode is left to Enter.
        EXPECT_FALSE (unit.bootloader().inUpgradeMode());

        EXPECT_EQ (w.onEnter (2), 1);
        EXPECT_EQ (w.getCurrentStep(), 3);
        EXPECT_TRUE (unit.bootloader().inUpgradeMode());
        EXPECT_EQ (unit.bootloader().upgradeCommands(), 1);
        EXPECT_TRUE (boxes().isEmpty());
        // The two forms differ in what can be seen after Enter: with method 2 the unit shows up
        // under another port name, with method 4 the window holds a MIDI handler.
        if (c.method == 2)
            EXPECT_EQ (unit.portName(), unit.upgradeName());
        else
            EXPECT_NE (w.midiHandler, nullptr);
    }

    TEST_P (MidiMethod, NoUnitEndsAfterTheBoundedPolls)
    {
        const auto c = GetParam();
        auto& w = open (c.productId);
        quorlax::autoMode = false;

        // No chooser answer is queued, because with nothing plugged in the search ends before a
        // chooser would open.
        EXPECT_EQ (w.onStart (2), 0);
        EXPECT_EQ (boxes(), juce::StringArray ({ "Target device not found!" }));
        // The number in the title is the poll count, so these two lines fix the limit at exactly
        // twelve polls.
        EXPECT_TRUE (titleSeen ("(12)"));
        EXPECT_FALSE (titleSeen ("(13)"));
        EXPECT_EQ (w.getCurrentStep(), 1);
    }

    TEST_P (MidiMethod, EscapeEndsTheSearchEarly)
    {
        const auto c = GetParam();
        auto& w = open (c.productId);
        // Falls after the third poll has been shown and before the fourth, hence (3) but not (4)
        // below. The box is the same as after a search that ran its full length.
        escapeAtMs = 2500;

        EXPECT_EQ (w.onStart (2), 0);
        EXPECT_EQ (boxes(), juce::StringArray ({ "Target device not found!" }));
        EXPECT_TRUE (titleSeen ("(3)"));
        EXPECT_FALSE (titleSeen ("(4)"));
    }

    TEST_P (MidiMethod, TwoUnitsAreConfirmedInTheChooserAndRefused)
    {
        const auto c = GetParam();
        UpgradableUnit first (ports, clock, c.product, c.productId, c.method);
        // Same product number and method under a second name, so both units match the product and
        // only their number can be the reason for the refusal.
        UpgradableUnit second (ports, clock, juce::String (c.product) + " B", c.productId, c.method);
        auto& w = open (c.productId);
        quorlax::autoMode = false;

        chooseDevice();
        EXPECT_EQ (w.onStart (2), 0);

        EXPECT_EQ (prompts.asked()[0].kind, ScriptedPrompts::Kind::dialog);
        EXPECT_TRUE (chooserEntries.contains (first.normalName()));
        EXPECT_TRUE (chooserEntries.contains (second.normalName()));
        EXPECT_EQ (boxes(), juce::StringArray ({ "Connect ONLY the device you want to update." }));
        EXPECT_EQ (first.bootloader().upgradeCommands() + second.bootloader().upgradeCommands(), 0);
    }

    TEST_P (MidiMethod, UnitOfAnotherProductIsRefusedWithoutLooseMatch)
    {
        const auto c = GetParam();
        // The only unit connected, and of neither tested product, so there is no right unit that
        // Start could take instead.
        UpgradableUnit other (ports, clock, "Kestra 61", 130, 2);
        auto& w = open (c.productId);
        quorlax::autoMode = false;
        quorlax::looseProductMatch = false;

        chooseDevice();
        EXPECT_EQ (w.onStart (2), 0);

        // Nothing of the product to preselect: the chooser warns first.
        EXPECT_EQ (prompts.messages()[0], "Warning: Cannot find target unit!");
        EXPECT_EQ (boxes(), juce::StringArray ({ "Target MIDI device not found!" }));
        EXPECT_EQ (other.bootloader().upgradeCommands(), 0);
    }

    TEST_P (MidiMethod, UnitThatNeverComesBackFromItsRestartFailsEnter)
    {
        const auto c = GetParam();
        UpgradableUnit unit (ports, clock, c.product, c.productId, c.method);
        // 1000 seconds offline, far beyond the 15 seconds allowed to Enter below. Start does not
        // restart the unit, so it still succeeds and the failure falls to Enter.
        unit.offlineMs = 1000000;
        auto& w = open (c.productId);
        quorlax::autoMode = false;

        chooseDevice();
        ASSERT_EQ (w.onStart (2), 1);
        const auto before = clock.now();

        EXPECT_EQ (w.onEnter (2), 0);
        // A failed Enter leaves the window at the step that Start reached, and the busy flag is
        // cleared.
        EXPECT_EQ (w.getCurrentStep(), 2);
        EXPECT_EQ (boxes(), juce::StringArray ({ "Device cannot enter Firmware Upgrade mode!" }));
        EXPECT_LT (clock.now() - before, 15000);
        EXPECT_FALSE (quorlax::stepBusy);
    }

    INSTANTIATE_TEST_SUITE_P (BothForms, MidiMethod,
                              ::testing::Values (MidiCase { "Kestra 49", kestra49, 2 },
                                                 MidiCase { "Feron A1", feronA1, 4 }));

    // A method 2 unit in upgrade mode is listed under the upgrade port's name, which says nothing
    // about its product. While probing, Start takes that port as the unit, and Enter has nothing
    // left to do but move to step 3.
    TEST_F (StartEnter, MethodTwoUnitStuckInUpgradeModeIsTakenAsItIsWhileProbing)
    {
        UpgradableUnit unit (ports, clock, "Kestra 49", kestra49, 2);
        unit.startInUpgradeMode();
        auto& w = open (kestra49);
        quorlax::probeMode = true;   // only probing lists a port in upgrade mode

        chooseDevice();
        EXPECT_EQ (w.onStart (2), 1);
        EXPECT_EQ (w.unitPortName, "Quorlax firmware upgrade manager");
        EXPECT_EQ (w.getCurrentStep(), 2);

        // Already in upgrade mode: Enter succeeds without sending anything.
        EXPECT_EQ (w.onEnter (2), 1);
        EXPECT_EQ (w.getCurrentStep(), 3);
        EXPECT_TRUE (unit.sentToPort().empty());
        EXPECT_TRUE (boxes().isEmpty());
    }

    TEST_F (StartEnter, OtherUnitInUpgradeModeIsReleasedOnYes)
    {
        UpgradableUnit unit (ports, clock, "Kestra 49", kestra49, 2);
        UpgradableUnit stuck (ports, clock, "Kestra 49 B", kestra49, 2);
        stuck.startInUpgradeMode();
        stuck.bootloader().restartDelayMs = 10;   // it leaves upgrade mode within the step's 50 ms
        auto& w = open (kestra49);

        chooseDevice (unit.normalName());
        // Answers the question that follows the chooser; 1 stands for its Yes button.
        prompts.answer (1);
        EXPECT_EQ (w.onStart (2), 0);

        const auto& asked = prompts.asked();
        // The entries are read by index below, so the test has to stop here if there are fewer: 0
        // is the warning, 1 the chooser, 2 the question.
        ASSERT_GE (asked.size(), 3u);
        EXPECT_EQ (asked[0].text, "Warning: Cannot find target unit!") << "a unit in upgrade mode: no preselection";
        EXPECT_EQ (asked[2].kind, ScriptedPrompts::Kind::okCancel);
        EXPECT_EQ (asked[2].buttons, juce::StringArray ({ "Yes", "No" }));
        EXPECT_TRUE (asked[2].text.startsWith ("It looks like some of your units are already in firmware upgrade mode."));
        EXPECT_EQ (stuck.bootloader().frameCommands(), std::vector<int> { 2 }) << "the reset frame";
        // Lets the messages and timers still due run before the unit's mode is read.
        clock.runMessageLoopFor (500);
        EXPECT_FALSE (stuck.bootloader().inUpgradeMode());
        // The user's own unit, though chosen, receives nothing; only the stuck one is sent a
        // frame.
        EXPECT_TRUE (unit.sentToPort().empty());
        EXPECT_TRUE (boxes().isEmpty()) << "the unit left upgrade mode: the user starts again";
        EXPECT_EQ (w.getCurrentStep(), 1);
    }

    // Unlike a method 2 unit, this one keeps a port that Start can take and talk to. Start resets
    // it out of upgrade mode to read its version, so Enter has to send the upgrade command afresh,
    // which is why exactly one is counted.
    TEST_F (StartEnter, MethodFourUnitStuckInUpgradeModeIsRestartedThenEntered)
    {
        UpgradableUnit unit (ports, clock, "Feron A1", feronA1, 4);
        unit.startInUpgradeMode();
        auto& w = open (feronA1);
        ASSERT_TRUE (quorlax::autoMode);
        w.online = false;

        chooseDevice();
        chooseDevice();            // Activate's chooser
        prompts.answerFile ({});   // the chain ends at the Select step's file chooser
        EXPECT_EQ (w.onStart (2), 1);

        // Start restarted it into its firmware (reset frame, version read), auto mode chained
        // Enter, Activate (the unit in upgrade mode) and Select.
        EXPECT_EQ (unit.bootloader().frameCommands(), std::vector<int> { 2 });
        EXPECT_FLOAT_EQ (w.currentFirmwareVersion, 1.234f);
        EXPECT_EQ (unit.bootloader().upgradeCommands(), 1);
        EXPECT_TRUE (unit.bootloader().inUpgradeMode());
        EXPECT_TRUE (quorlax::unitActivated);
        EXPECT_EQ (w.getCurrentStep(), 4);
        EXPECT_TRUE (boxes().isEmpty());
    }

    TEST_F (StartEnter, MethodFourUnitThatNeverAnswersIsTakenAsInUpgradeMode)
    {
        // A unit left in its bootloader by a failed transfer may answer nothing: it is taken with no
        // known version, and Enter sends it no upgrade-mode command.
        UpgradableUnit unit (ports, clock, "Feron A1", feronA1, 4);
        unit.bootloader().answersVersionRequests = false;
        auto& w = open (feronA1);
        quorlax::autoMode = false;

        chooseDevice();
        EXPECT_EQ (w.onStart (2), 1);
        EXPECT_TRUE (boxes().isEmpty());
        EXPECT_EQ (w.getCurrentStep(), 2);
        // -1 marks an unknown version; later code must not read it as a very old firmware.
        EXPECT_FLOAT_EQ (w.currentFirmwareVersion, -1.0f);

        EXPECT_EQ (w.onEnter (2), 1);
        EXPECT_EQ (w.getCurrentStep(), 3);
        EXPECT_EQ (unit.bootloader().upgradeCommands(), 0);
        EXPECT_TRUE (boxes().isEmpty());
    }

    // The processor check counts as part of Start: when it fails, Start returns 0 and stays at
    // step 1, and auto mode must not go on to Enter although a matching unit is connected.
    TEST_F (StartEnter, UnsupportedProcessorEndsTheChecksBeforeAnyStepIsChained)
    {
        UpgradableUnit unit (ports, clock, "Kestra 49", kestra49, 2);
        auto& w = open (kestra49);
        quorlax::autoMode = true;
        quorlax::setProcessorModelForTests ("AMD Ryzen 7");

        chooseDevice();
        EXPECT_EQ (w.onStart (2), 0);
        EXPECT_EQ (boxes(), juce::StringArray ({ "Cannot upgrade firmware!\n \nSince your system does not support to upgrade firmware for this product." }));
        EXPECT_EQ (w.getCurrentStep(), 1);
        EXPECT_EQ (unit.bootloader().upgradeCommands(), 0) << "Enter was not chained";
    }

    TEST_F (StartEnter, CancelledChooserEndsStartWithoutABox)
    {
        UpgradableUnit unit (ports, clock, "Kestra 49", kestra49, 2);
        auto& w = open (kestra49);
        prompts.answerWith ([] (juce::Component& content)
        {
            // triggerClick only posts the click, so the queue has to be dispatched before
            // getResult can show the cancellation.
            dynamic_cast<quorlax::DeviceSelectComponent&> (content).getCancelButton().triggerClick();
            VirtualClock::dispatchQueuedMessages();
            return dynamic_cast<quorlax::DeviceSelectComponent&> (content).getResult();
        });

        EXPECT_EQ (w.onStart (2), 0);
        EXPECT_TRUE (boxes().isEmpty());
        EXPECT_EQ (w.getCurrentStep(), 1);
        EXPECT_EQ (w.onStart (0), 0);
    }

    TEST (UpgraderUnitSearch, HelpersFollowTheirRules)
    {
        EXPECT_EQ (quorlax::targetNotFoundMessage (2057), "The target device of \"Taldo-M\" is not found!");
        // The match ignores case and needs more than the family name: "Apple M2 Max" is caught
        // while "Apple M2" is not, and "PRO" on an Intel model does not count.
        EXPECT_TRUE (quorlax::cpuNeedsCare ("Apple M2 Max"));
        EXPECT_TRUE (quorlax::cpuNeedsCare ("amd ryzen 7"));
        EXPECT_FALSE (quorlax::cpuNeedsCare ("Apple M2"));
        EXPECT_FALSE (quorlax::cpuNeedsCare ("Intel Core i7 PRO"));
    }

    // The wait needs two things at once: the product's port present, and an output list that
    // differs from the known one. Presence alone could be the port from before a restart.
    TEST (UpgraderUnitSearch, WaitForProductPortCountsPollsAndNeedsAChange)
    {
        VirtualClock clock;
        VirtualMidiPorts ports (&clock);
        ports.plug ("QUORLAX Kestra 49", 1);

        // Already there when the wait begins (known list unchanged): the wait runs out, 3 polls.
        auto known = NsTaldo::MidiPorts::outputNames();
        const auto before = clock.now();
        EXPECT_EQ (quorlax::waitForProductPort (known, kestra49, true, 500.0f, 1500.0f), 0);
        // Polls 500 ms apart within 1500 ms: 1500 / 500 gives three, and the clock has moved by
        // exactly that much.
        EXPECT_EQ (clock.now() - before, 1500);

        // A changed list with the product present ends it at once.
        known.clear();
        EXPECT_EQ (quorlax::waitForProductPort (known, kestra49, true, 500.0f, 1500.0f), 1);
        // Still 1500 from the first wait, so the second returned without letting any time pass.
        EXPECT_EQ (clock.now() - before, 1500);
    }
}

namespace StartEnterTest
{
    // Uses no fixture, so it resets the global state itself. Ports and prompts have to exist
    // before the chooser, which reads the list and may show its warning while it is being built.
    TEST (UpgraderDeviceChooser, LaysOutItsListAndButtonsAndListsNoSystemPort_RealWindow)
    {
        resetState();
        VirtualClock clock;
        VirtualMidiPorts ports (&clock);
        ScriptedPrompts prompts;
        ports.plug ("Microsoft GS Wavetable Synth", 1);
        ports.plug ("QUORLAX Kestra 49", 1);
        ports.plug ("QUORLAX Taldo-M", 1);

        quorlax::DeviceSelectComponent chooser (kestra49, {});
        EXPECT_EQ (chooser.getName(), "DeviceSelectComponent");
        EXPECT_EQ (chooser.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
        // In a window 300 wide this leaves 8 at each side (8 + 284 = 292). The buttons below touch
        // at x = 190 and end 10 short of the right and bottom edges.
        EXPECT_EQ (chooser.getComboBox().getBounds(), juce::Rectangle<int> (8, 76, 284, 24));
        EXPECT_EQ (chooser.getOkButton().getBounds(), juce::Rectangle<int> (90, 160, 100, 30));
        EXPECT_EQ (chooser.getCancelButton().getBounds(), juce::Rectangle<int> (190, 160, 100, 30));
        // Three ports are plugged in but two are listed: the system synthesizer is left out, while
        // the unit of another product stays available for choosing.
        EXPECT_EQ (chooser.getComboBox().getNumItems(), 2);
        EXPECT_EQ (chooser.selectedPortText, "QUORLAX Kestra 49");
        EXPECT_TRUE (prompts.asked().empty()) << "the product's port was found: no warning";

        const auto file = PlexaTest::saveScreenshot (chooser, "upgrader-device-chooser", juce::Colours::darkgrey);
        EXPECT_TRUE (file.existsAsFile());
    }
}
