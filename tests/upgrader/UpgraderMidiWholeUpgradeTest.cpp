/*
 * Runs the upgrade window against a simulated unit and checks both ends of the run: the bytes the
 * bootloader took in, and the boxes, titles and progress the user saw. A test plugs its unit,
 * opens the window, queues answers for the choosers and then clicks a step button. The answers
 * must be queued before the click, because the click runs its step to the end before it returns.
 * What has to happen in mid-run is handed to at(), whose condition is tried at the turns of the
 * shared virtual clock.
 */
#include "upgrader/WholeUpgradeFixture.h"

#include "support/UpgradableUnit.h"

#include <gtest/gtest.h>
#include <optional>

// Whole upgrades over the MIDI firmware link, from Start to the unit's restart with its new
// firmware, against the simulated bootloader behind the virtual ports.
namespace WholeUpgradeTest
{
    // The unit lives in this class and the ports and clock in its base, so the unit is destroyed
    // before them, and also before the base destructor closes the window.
    class UpgraderMidiWholeUpgrade : public WholeUpgrade
    {
    protected:
        // A unit of the product on the ports, running firmware 1.2.3.4, that comes back from the
        // upgrade with 2.0.1.0; the catalogue offers 2.01.
        UpgradableUnit& plug (const juce::String& product, int productId, int method)
        {
            // A second call replaces the unit and leaves the reference from the first one
            // dangling, so a test that needs two units at once has to build the other itself.
            unit.emplace (ports, clock, product, productId, method);
            // The boxes print the four numbers with one dot and no trailing zero: 2, 0, 1, 0 reads
            // "2.01", which equals the catalogue's version, and 1, 2, 3, 4 reads "1.234".
            unit->bootloader().versionAfterRestart = { 2, 0, 1, 0 };

            // "Kestra 49" becomes "kestra_49", so its image is served as fw/kestra_49_2.01.bin.
            const auto stem = product.toLowerCase().replaceCharacter (' ', '_');
            // The catalogue and the image must be on the server before the window asks for them,
            // which is why plug() comes before open() in the tests.
            offerFirmware (productId, product, "2.01", "fw/" + stem + "_2.01.bin", image,
                           productId == kestra49 ? "firmware-special.xml" : "firmware.xml");
            return *unit;
        }

        // The unit holds the image: whole blocks, the last one filled up with zero bytes.
        static bool holdsImage (SimulatedBootloader& b, const std::vector<juce::uint8>& expected)
        {
            const auto& received = b.receivedImage();
            // The size is checked first because the comparison and the iterator sum below would
            // run past the end of a shorter image. For 5000 bytes the smallest size that passes is
            // 10 blocks of 512, or 5120, with 120 zero bytes at the end.
            if (received.size() < expected.size() || received.size() % 512 != 0)
                return false;
            if (! std::equal (expected.begin(), expected.end(), received.begin()))
                return false;
            return std::all_of (received.begin() + (std::ptrdiff_t) expected.size(), received.end(),
                                [] (juce::uint8 v) { return v == 0; });
        }

        bool installing() const
        {
            // The label's text is the only sign of the phase used here, so a change of wording in
            // the window would keep the actions that wait for it from running.
            return window->getProgressTitleLabel().getText() == "Installing...";
        }

        // 5000 is not a multiple of 512, so the last block is only partly filled and the padding
        // is exercised too.
        juce::MemoryBlock image = LoopbackHttpServer::generatedBody (5000);
        std::optional<UpgradableUnit> unit;
    };

    TEST_F (UpgraderMidiWholeUpgrade, MethodTwoStepByStepWithTheButtons)
    {
        // Step buttons are indexed from 0 while getCurrentStep() counts from 1, so click (0)
        // completes step 1 and leaves the window at step 2.
        auto& u = plug ("Kestra 49", kestra49, 2);
        auto& w = open (kestra49);
        ASSERT_FALSE (quorlax::autoMode);

        chooseDevice();
        click (0);
        ASSERT_EQ (w.getCurrentStep(), 2);
        click (1);
        ASSERT_EQ (w.getCurrentStep(), 3);
        ASSERT_EQ (u.portName(), u.upgradeName()) << "the unit shows its upgrade-mode port";
        // The unit now shows another port name than at Start, so the device has to be chosen a
        // second time before it can be activated.
        chooseDevice();
        click (2);
        ASSERT_TRUE (quorlax::unitActivated);
        chooseVersion();
        click (3);
        ASSERT_EQ (w.getCurrentStep(), 5);

        // Stays an empty File unless the action below runs, so the comparison near the end also
        // proves that the window passed through the late part of the installation.
        juce::File midUpgradeShot;
        // The action refers to a local variable by reference; that holds because it runs inside
        // click (4), while this test is still on the stack.
        at ([this] { return installing() && window->getProgress() > 0.9; },
            [&] { midUpgradeShot = screenshot ("UpgradeWindow_MidiInstalling"); });

        click (4);

        EXPECT_TRUE (holdsImage (u.bootloader(), toBytes (image)));
        EXPECT_EQ (u.bootloader().badFrames(), 0);
        EXPECT_EQ (u.portName(), u.normalName()) << "the unit restarted into its firmware";

        // An assertion rather than an expectation: with no box in the list, the index below would
        // be out of range.
        ASSERT_EQ (outcomeBoxes().size(), 1u);
        EXPECT_EQ (outcomeBoxes()[0].title, succeeded);
        EXPECT_EQ (outcomeBoxes()[0].text, upgradedText + "\n\nThe unit now reports firmware version 2.01.");

        EXPECT_TRUE (progressOnlyRose());
        EXPECT_DOUBLE_EQ (w.getProgress(), 1.0);
        EXPECT_EQ (w.getCurrentStep(), 1);
        // One switch off and one switch on for all five clicks: the screen saver is held off
        // during the upgrade and given back once.
        EXPECT_EQ (screenSaver, (std::vector<bool> { false, true }));
        EXPECT_NE (midUpgradeShot, juce::File());
        EXPECT_NE (screenshot ("UpgradeWindow_MidiFinished"), juce::File());
    }

    TEST_F (UpgraderMidiWholeUpgrade, MethodFourInAutoModeSeesTheRestartAndTheNewVersion)
    {
        auto& u = plug ("Feron A1", feronA1, 4);
        auto& w = open (feronA1);
        ASSERT_TRUE (quorlax::autoMode) << "a method-4 product opens in auto mode";
        // Answers are used in the order they are queued, so the two device answers must come
        // before the version answer.
        chooseDevice();    // Start
        chooseDevice();    // Activate
        chooseVersion();

        // In auto mode this one click carries the run through all the steps.
        click (0);

        EXPECT_TRUE (holdsImage (u.bootloader(), toBytes (image)));
        EXPECT_EQ (u.portName(), u.normalName());
        EXPECT_FALSE (u.bootloader().inUpgradeMode());

        ASSERT_EQ (outcomeBoxes().size(), 1u);
        EXPECT_EQ (outcomeBoxes()[0].title, succeeded);
        EXPECT_EQ (outcomeBoxes()[0].text, upgradedText + "\n\nThe unit now reports firmware version 2.01.");
        EXPECT_TRUE (progressOnlyRose());
        EXPECT_DOUBLE_EQ (w.getProgress(), 1.0);
        // No answer left over means that both device choosers and the version chooser were really
        // opened.
        EXPECT_EQ (prompts.pendingAnswers(), 0u);
    }

    //==============================================================================
    // Units that do not come back as they should after the image was sent.
    struct Return
    {
        // Also becomes the test's name in the suite, so it must be unique and made of letters,
        // digits or underscores.
        const char* name;
        // 2 selects the Kestra 49; another value selects the Feron A1.
        int method;
        // Applied at the first turn of the clock that shows "Installing...", so the steps before
        // it run undisturbed.
        std::function<void (SimulatedBootloader&)> atInstall;
        juce::String title;
        juce::String text;
        // Whether the bootloader must end up with the whole padded image; false demands that it
        // does not.
        bool imageComplete;
    };

    // GoogleTest finds this by argument-dependent lookup; without it a failing case would be
    // printed as raw bytes.
    inline void PrintTo (const Return& r, std::ostream* os) { *os << r.name; }

    class UpgraderMidiUnitReturn : public UpgraderMidiWholeUpgrade, public ::testing::WithParamInterface<Return>
    {
    };

    TEST_P (UpgraderMidiUnitReturn, IsReportedAsItCame)
    {
        const auto& r = GetParam();
        const bool methodTwo = r.method == 2;
        auto& u = plug (methodTwo ? "Kestra 49" : "Feron A1", methodTwo ? kestra49 : feronA1, r.method);
        open (methodTwo ? kestra49 : feronA1);
        // Set after open(), because opening a Kestra 49 leaves auto mode off and the single click
        // below relies on it.
        quorlax::autoMode = true;
        chooseDevice();
        chooseDevice();
        chooseVersion();
        at ([this] { return installing(); }, [&] { r.atInstall (u.bootloader()); });

        click (0);

        // Compared in both directions: a case that drops off in mid-image fails if the image turns
        // out complete after all.
        EXPECT_EQ (holdsImage (u.bootloader(), toBytes (image)), r.imageComplete);
        ASSERT_EQ (outcomeBoxes().size(), 1u);
        EXPECT_EQ (outcomeBoxes()[0].title, r.title);
        EXPECT_EQ (outcomeBoxes()[0].text, r.text);
        EXPECT_EQ (window->getCurrentStep(), 1);
    }

    // Goes with the neutral title "Firmware Upgrade", since the run is reported neither as
    // succeeded nor as failed.
    const juce::String unconfirmedText ("The new firmware was sent and the unit restarted, but it did not report its new "
                                        "version, so the upgrade could not be confirmed.\n\nPower off your unit and wait "
                                        "for 5 seconds, then turn it back on. If it does not start normally, upgrade it again.");

    const juce::String keptOldFirmwareText ("The unit restarted with firmware version 1.234, not with version 2.01 that "
                                            "was sent: its firmware was not upgraded.\n\nPower off your unit and wait "
                                            "for 5 seconds, then turn it back on and upgrade it again.");

    // The outcome depends on what is known after the transfer. An image sent whole to a unit that
    // does not come back, or refuses the reset, counts as success with the advice to power-cycle.
    // A restart without a version is unconfirmed, the old version 1.234 is a failure, and so is an
    // image cut short.
    INSTANTIATE_TEST_SUITE_P (UpgraderMidiReturns, UpgraderMidiUnitReturn, ::testing::Values (
        Return { "MethodTwoNeverComesBack", 2,
                 [] (SimulatedBootloader& b) { b.script (0x02, SimulatedBootloader::Answer::dropOff); },
                 succeeded, powerCycleText, true },
        Return { "MethodFourNeverComesBack", 4,
                 [] (SimulatedBootloader& b) { b.script (0x02, SimulatedBootloader::Answer::dropOff); },
                 succeeded, powerCycleText, true },
        Return { "MethodFourRefusesTheReset", 4,
                 [] (SimulatedBootloader& b) { b.script (0x02, SimulatedBootloader::Answer::refuse); },
                 succeeded, powerCycleText, true },
        Return { "MethodTwoRestartsWithoutAVersion", 2,
                 [] (SimulatedBootloader& b) { b.answersVersionRequests = false; },
                 "Firmware Upgrade", unconfirmedText, true },
        Return { "MethodFourRestartsWithoutAVersion", 4,
                 [] (SimulatedBootloader& b) { b.answersVersionRequests = false; },
                 "Firmware Upgrade", unconfirmedText, true },
        Return { "MethodFourStaysInUpgradeMode", 4,
                 [] (SimulatedBootloader& b) { b.staysInUpgradeModeAfterReset = true; },
                 "Firmware Upgrade", unconfirmedText, true },
        Return { "MethodTwoKeepsItsOldFirmware", 2,
                 [] (SimulatedBootloader& b) { b.versionAfterRestart = { 1, 2, 3, 4 }; },
                 failed, keptOldFirmwareText, true },
        Return { "MethodFourKeepsItsOldFirmware", 4,
                 [] (SimulatedBootloader& b) { b.versionAfterRestart = { 1, 2, 3, 4 }; },
                 failed, keptOldFirmwareText, true },
        Return { "MethodTwoDropsOffMidImage", 2,
                 [] (SimulatedBootloader& b) { b.script (0x01, SimulatedBootloader::Answer::dropOff, 3); },
                 failed, "Could not write new firmware", false },
        Return { "MethodFourDropsOffMidImage", 4,
                 [] (SimulatedBootloader& b) { b.script (0x01, SimulatedBootloader::Answer::dropOff, 3); },
                 failed, "Could not write new firmware", false }),
        [] (const ::testing::TestParamInfo<Return>& info) { return std::string (info.param.name); });

    TEST_F (UpgraderMidiWholeUpgrade, AUnitLeftInItsBootloaderByAFailedTransferIsUpgradedByTheNextStart)
    {
        auto& u = plug ("Feron A1", feronA1, 4);
        open (feronA1);
        chooseDevice();
        chooseDevice();
        chooseVersion();
        // Scripted before the click, so the first run fails while it writes and leaves the unit in
        // its bootloader for the second run.
        u.bootloader().script (0x01, SimulatedBootloader::Answer::refuse, 3);

        click (0);

        ASSERT_FALSE (outcomeBoxes().empty());
        ASSERT_EQ (outcomeBoxes().back().text, "Could not write new firmware");
        ASSERT_TRUE (u.bootloader().inUpgradeMode()) << "the unit waits in its bootloader";

        // In its bootloader the unit answers no version request; its new firmware does.
        u.bootloader().clearScript();
        u.bootloader().answersVersionRequests = false;
        // The first turn that shows "Installing..." comes before the restart, so the unit answers
        // again by the time its new version is asked for.
        at ([this] { return installing(); }, [&u] { u.bootloader().answersVersionRequests = true; });
        // outcomeBoxes() reads the prompts recorded so far; without this the failure box of the
        // first run would be counted with the second run's single box.
        prompts.clear();
        chooseDevice();
        chooseDevice();
        chooseVersion();

        click (0);

        EXPECT_TRUE (holdsImage (u.bootloader(), toBytes (image)));
        EXPECT_FALSE (u.bootloader().inUpgradeMode());
        ASSERT_EQ (outcomeBoxes().size(), 1u);
        EXPECT_EQ (outcomeBoxes()[0].title, succeeded);
        EXPECT_EQ (outcomeBoxes()[0].text, upgradedText + "\n\nThe unit now reports firmware version 2.01.");
    }

    TEST_F (UpgraderMidiWholeUpgrade, ALocalFileWithoutAVersionCannotBeConfirmed)
    {
        auto& u = plug ("Feron A1", feronA1, 4);
        auto& w = open (feronA1);
        // Offline, the firmware comes from a file prompt, so answerFile() takes the place of
        // chooseVersion().
        w.online = false;
        // The name carries no version, unlike the catalogue's feron_a1_2.01.bin, so the 2.01 that
        // the unit reports has nothing to be compared with.
        const auto file = temp.file ("feron_a1.bin");
        ASSERT_TRUE (file.replaceWithData (image.getData(), image.getSize()));
        chooseDevice();
        chooseDevice();
        prompts.answerFile (file);

        click (0);

        EXPECT_TRUE (holdsImage (u.bootloader(), toBytes (image)));
        ASSERT_EQ (outcomeBoxes().size(), 1u);
        EXPECT_EQ (outcomeBoxes()[0].title, "Firmware Upgrade");
        EXPECT_EQ (outcomeBoxes()[0].text, "The new firmware was sent and the unit restarted with firmware version 2.01, "
                                           "but the file that was sent names no version, so the upgrade could not be "
                                           "confirmed.\n\nIf the unit does not work as expected, upgrade it again with "
                                           "a firmware file from the server.");
        EXPECT_FALSE (reportedAsUpgraded());
    }

    //==============================================================================
    TEST_F (UpgraderMidiWholeUpgrade, EscapeWhileConnectingCancelsWithNothingWritten)
    {
        auto& u = plug ("Feron A1", feronA1, 4);
        auto& w = open (feronA1);
        chooseDevice();
        chooseDevice();
        chooseVersion();
        // The bootloader falls silent in the same action that presses Escape, so the connection is
        // still waiting for its answer when the cancel arrives.
        at ([this] { return window->getProgressTitleLabel().getText() == "Connecting..."; },
            [&] { u.bootloader().script (0x7F, SimulatedBootloader::Answer::silent); pressEscape(); });

        click (0);

        EXPECT_TRUE (u.bootloader().receivedImage().empty());
        // An empty image alone would not rule out an erase, so the frames that were sent are
        // searched as well.
        EXPECT_EQ (std::count (u.bootloader().frameCommands().begin(), u.bootloader().frameCommands().end(), 0x00), 0)
            << "no erase frame";
        ASSERT_EQ (outcomeBoxes().size(), 1u);
        EXPECT_EQ (outcomeBoxes()[0].title, cancelled);
        EXPECT_FALSE (reportedAsUpgraded());
        EXPECT_EQ (w.getCurrentStep(), 1);
    }

    TEST_F (UpgraderMidiWholeUpgrade, MethodTwoRefusedOnAnM2ProcessorSendsNothing)
    {
        auto& u = plug ("Kestra 49", kestra49, 2);
        open (kestra49);
        quorlax::autoMode = true;
        chooseDevice();
        chooseDevice();
        chooseVersion();
        // The fixture sets an Intel model before and after each test, so this one does not leak
        // into others.
        quorlax::setProcessorModelForTests ("Apple M2");

        click (0);

        EXPECT_TRUE (u.bootloader().frameCommands().empty());
        ASSERT_EQ (outcomeBoxes().size(), 1u);
        EXPECT_EQ (outcomeBoxes()[0].title, failed);
        EXPECT_TRUE (outcomeBoxes()[0].text.startsWith ("Warning: The current device cannot upgrade firmware correctly"));
    }

    //==============================================================================
    // Batch mode: each finished unit is counted and the next one is started at once, without a
    // box; the user swaps the units meanwhile. With no third unit the search ends with its box.
    TEST_F (UpgraderMidiWholeUpgrade, BatchModeUpgradesTwoUnitsOneAfterTheOther)
    {
        auto& first = plug ("Feron A1", feronA1, 4);
        // Built here because plug() would replace the first unit. The catalogue entry that plug()
        // served covers both, as they are the same product.
        UpgradableUnit second (ports, clock, "Feron A1", feronA1, 4);
        second.bootloader().versionAfterRestart = { 2, 0, 1, 0 };
        auto* secondDevice = second.currentDevice();
        // Only the first unit may be on the ports when the run starts; the device pointer is kept
        // to plug the same one in later.
        ports.unplug (*secondDevice);

        open (feronA1);
        ASSERT_TRUE (quorlax::autoMode);
        window->keyPressed (juce::KeyPress ('s'));
        ASSERT_TRUE (quorlax::batchMode);
        // Both units are upgraded within one click, so their answers, three for each, are queued
        // in advance.
        for (int i = 0; i < 2; ++i)
        {
            chooseDevice();
            chooseDevice();
            chooseVersion();
        }

        // Once a unit's upgrade has ended, it is unplugged and the next one (if any) plugged in.
        at ([&] { return window->getProgressTitleLabel().getText() == "Firmware Upgrade" && ! first.bootloader().receivedImage().empty(); },
            [&]
            {
                ports.unplug (*first.currentDevice());
                ports.replug (*secondDevice);
                // Adding an action from inside an action works because the clock hook moves the
                // list aside before it runs it; the new condition is first tried at the next turn.
                at ([&] { return window->getProgressTitleLabel().getText() == "Firmware Upgrade" && ! second.bootloader().receivedImage().empty(); },
                    [&] { ports.unplug (*second.currentDevice()); });
            });

        click (0);

        EXPECT_TRUE (holdsImage (first.bootloader(), toBytes (image)));
        EXPECT_TRUE (holdsImage (second.bootloader(), toBytes (image)));
        EXPECT_EQ (quorlax::batchUnitCount, 2);
        // The counter titles are gone by the end of the run, so they are looked up among the
        // recorded dialog titles.
        EXPECT_TRUE (titleSeen ("[1/20]"));
        EXPECT_TRUE (titleSeen ("[2/20]"));
        EXPECT_FALSE (reportedAsUpgraded()) << "no success box in batch mode";

        // boxes() and not outcomeBoxes(), so that a box of another kind would be noticed too.
        const auto shown = boxes();
        ASSERT_EQ (shown.size(), 1u);
        EXPECT_EQ (shown[0].text, "Target device not found!");
        EXPECT_EQ (prompts.pendingAnswers(), 0u);
    }
}
