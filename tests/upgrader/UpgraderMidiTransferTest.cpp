/*
 * Runs whole firmware transfers against a simulated bootloader on virtual MIDI ports, under a
 * virtual clock that records the length of each wait. TransferRig joins the unit, the window and
 * the handler; the tests script a fault, a delay or a change at one step and then compare the
 * result text, the frames the unit received and the progress. The steps go connect, erase, blocks,
 * reset. Waits serve as evidence too: a 33 ms slice is one poll for an answer, and 1 ms slices
 * come from pacing and from the polls after the reset.
 */
#include "UpgraderMidiFixture.h"

#include <algorithm>

using namespace quorlax;
using namespace UpgraderMidiTest;
using Answer = SimulatedBootloader::Answer;

namespace
{
    constexpr int feronA1 = 4128;  // second form
    constexpr int largestImage = 2 * 1024 * 1024 - 1;

    // A unit in upgrade mode on the virtual ports, the window, and its handler on the unit's port.
    struct TransferRig
    {
        // The default index 6 leaves pacing off, so that 1 ms waits between messages do not use up
        // the answer delay and upset the poll counts.
        explicit TransferRig (int productId = kestra49, const juce::String& product = "Kestra 49",
                              int method = 2, int pacingOsIndex = 6)
            : osIndex (pacingOsIndex),
              unit (ports, clock, product, productId, method),
              window (productId, method)
        {
            // Answers a millisecond late, so each frame costs exactly one poll unless paced waits
            // pass that millisecond first.
            unit.bootloader().ackDelayMs = 1;
            unit.startInUpgradeMode();
        }

        // Loads the image from a file into a fresh handler on the unit's port and transfers it.
        juce::Result transfer (const juce::MemoryBlock& image)
        {
            const auto file = folder.file ("firmware.bin");
            file.replaceWithData (image.getData(), image.getSize());

            // A new handler replaces any earlier one, so no image or port carries over. Ports and
            // image must both be in place before transferFirmware, which otherwise returns an
            // error without sending.
            auto& handler = window.newHandler();
            handler.openPorts (unit.portName());
            handler.loadFirmware (file);
            return handler.transferFirmware();
        }

        // The 33 ms polls made so far.
        int polls() const
        {
            // Counts only slices of exactly 33 ms; pacing and the reset's polls use 1 ms and so
            // stay out of the number.
            return (int) std::count (clock.slices().begin(), clock.slices().end(), 33);
        }

        // Counts the frames the unit received with one command: 0x7F connect, 0x00 erase, 0x01
        // block, 0x02 reset.
        int frameCount (int command) const
        {
            const auto& c = unit.unit.bootloader.frameCommands();
            return (int) std::count (c.begin(), c.end(), command);
        }

        void expectImageArrived (const juce::MemoryBlock& image)
        {
            const auto& received = unit.unit.bootloader.receivedImage();
            const auto size = image.getSize();
            // Rounds up to whole blocks: 4101 bytes give (4101 + 511) / 512 = 9 blocks, so 4608
            // bytes arrive and the last 507 must be zero.
            const auto blocks = (size + 511) / 512;

            // Must stop the check on a mismatch, since the comparison below reads as many bytes as
            // the image has and would run past a shorter reception.
            ASSERT_EQ (received.size(), blocks * 512);
            EXPECT_EQ (std::memcmp (received.data(), image.getData(), size), 0);
            EXPECT_TRUE (std::all_of (received.begin() + (std::ptrdiff_t) size, received.end(),
                                      [] (juce::uint8 b) { return b == 0; }));

            // The block number is a single byte and wraps: block 255 is followed by number 0,
            // which images above 128 KiB reach.
            const auto& numbers = unit.unit.bootloader.blockNumbers();
            ASSERT_EQ (numbers.size(), blocks);
            for (size_t i = 0; i < numbers.size(); ++i)
                ASSERT_EQ (numbers[i], (int) (i & 0xFF)) << i;

            EXPECT_EQ (unit.unit.bootloader.badFrames(), 0);
        }

        // The order of these members matters, because they are built from top to bottom and
        // destroyed in reverse. The OS index is set before anything can send, the clock exists
        // before the ports and the unit that use it, and the window with its handler goes first,
        // while the ports are still there.
        ScopedOsIndex osIndex;
        PlexaTest::TempFolder folder;
        VirtualClock clock;
        VirtualMidiPorts ports { &clock };
        UpgradableUnit unit;
        RecordingWindow window;
    };

    void expectRisingToOne (const std::vector<double>& progress)
    {
        ASSERT_FALSE (progress.empty());
        // The transfer reports only the last fifth of the bar, from 0.8 to 1.0. Equal neighbours
        // are allowed, steps backwards are not.
        EXPECT_DOUBLE_EQ (progress.front(), 0.8);
        EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
        EXPECT_LE (progress.back(), 1.0);
        EXPECT_DOUBLE_EQ (progress.back(), 1.0);
    }
}

TEST (UpgraderMidiTransfer, LargestImageArrivesByteExactAndTheUnitRestartsWithItsNewVersion)
{
    TransferRig rig;
    // Read as decimal digits, 2 0 5 0 is version 2.05, which the restarted unit must report at the
    // end of the test.
    rig.unit.bootloader().versionAfterRestart = { 2, 0, 5, 0 };
    const auto image = patternImage (largestImage); // 4095 whole blocks and 511 bytes

    ASSERT_TRUE (rig.transfer (image).wasOk());

    rig.expectImageArrived (image);
    EXPECT_EQ (rig.unit.bootloader().eraseParameters(), std::vector<int> { 0x71 });
    // Together with the image check, these lines fix the order of the frames: connect first, erase
    // second, reset last.
    EXPECT_EQ (rig.unit.bootloader().frameCommands().front(), 0x7F);
    EXPECT_EQ (rig.unit.bootloader().frameCommands()[1], 0x00);
    EXPECT_EQ (rig.unit.bootloader().frameCommands().back(), 0x02);
    EXPECT_EQ (rig.window.statuses, juce::StringArray ({ "Connecting...", "Erasing...", "Installing...", "Resetting..." }));
    expectRisingToOne (rig.window.progress);
    // One report for each of the 4096 blocks, the partly filled last one included, and four around
    // them: 4100 in all.
    EXPECT_EQ (rig.window.progress.size(), 3u + 4096u + 1u);

    // The unit restarts into its new firmware under its product name, where a new handler finds it.
    NsTaldo::waitMs (1000);
    // Without a handler the version request makes the window open the port again, by product,
    // which is what finds the unit under its new port name.
    rig.window.midiHandler.reset();
    EXPECT_EQ (rig.unit.portName(), "QUORLAX Kestra 49");
    EXPECT_EQ (requestUnitVersion (rig.window, 2, 500, 1500, -1), 1);
    EXPECT_EQ (rig.window.unitVersion.load(), 2.05f);
}

TEST (UpgraderMidiTransfer, ImageSizesAtTheBlockEdges)
{
    struct Case { int size; bool sent; };
    // Less than one block is refused, and so is one byte more than the largest image. 513 bytes
    // need a second block with a single byte of image and 511 zeros; 1024 fill two blocks exactly.
    const Case cases[] { { 511, false }, { 512, true }, { 513, true }, { 1024, true },
                         { largestImage + 1, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        TransferRig rig;
        const auto image = patternImage (c.size);
        const auto result = rig.transfer (image);

        if (! c.sent)
        {
            EXPECT_EQ (result.getErrorMessage(), "Firmware exception!");
            // The size is checked before the first message, so a refused image leaves the unit
            // untouched: not even the wake goes out.
            EXPECT_TRUE (rig.unit.sentToPort().empty());
            EXPECT_TRUE (rig.window.progress.empty());
            continue;
        }

        EXPECT_TRUE (result.wasOk());
        rig.expectImageArrived (image);
        expectRisingToOne (rig.window.progress);
    }
}

TEST (UpgraderMidiTransfer, ScriptedFaultsOfTheUnitGiveTheFailureTexts)
{
    struct Case
    {
        const char* name;
        juce::uint8 command;
        Answer answer;
        int occurrence;
        juce::String expected;     // empty: success
        int blocksOnTheWire;       // block frames the unit received; -1: all
        bool resetSent;
    };

    // Occurrences count from zero, so a fault at block 3 hits the fourth block frame and the unit
    // has received 4 of them. A refused reset is an error although the image is in. Silence after
    // the erase or the reset is tolerated, while silence after connect or a block ends the
    // transfer.
    const Case cases[] {
        { "silence at connect",     0x7F, Answer::silent,  0,  "Could not connect to hardware", 0,  false },
        { "connect refused",        0x7F, Answer::refuse,  0,  "Could not connect to hardware", 0,  false },
        { "block refused",          0x01, Answer::refuse,  3,  "Could not write new firmware",  4,  false },
        { "block not acknowledged", 0x01, Answer::silent,  5,  "Could not write new firmware",  6,  false },
        { "drop-off mid-transfer",  0x01, Answer::dropOff, 10, "Could not write new firmware",  11, false },
        { "drop-off at the erase",  0x00, Answer::dropOff, 0,  "Could not write new firmware",  0,  false },
        { "reset refused",          0x02, Answer::refuse,  0,  "OK. But reset failed!",         -1, true },
        { "reset not acknowledged", 0x02, Answer::silent,  0,  {},                              -1, true },
        { "erase not acknowledged", 0x00, Answer::silent,  0,  {},                              -1, true },
    };

    // 8292 bytes make 17 blocks, enough for the latest scripted fault, at the eleventh block, to
    // fall inside the transfer.
    const auto image = patternImage (16 * 512 + 100);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TransferRig rig;
        rig.unit.bootloader().script (c.command, c.answer, c.occurrence);

        const auto result = rig.transfer (image);
        EXPECT_EQ (result.getErrorMessage(), c.expected);

        if (c.blocksOnTheWire >= 0)
            EXPECT_EQ (rig.frameCount (0x01), c.blocksOnTheWire);
        else
            rig.expectImageArrived (image);

        // After a failed block no reset may go out, because it would end upgrade mode with an
        // incomplete image in the unit. Where it is sent, it is sent once, with no second try
        // after a refusal or silence.
        EXPECT_EQ (rig.frameCount (0x02), c.resetSent ? 1 : 0);
        EXPECT_TRUE (std::is_sorted (rig.window.progress.begin(), rig.window.progress.end()));
        EXPECT_LE (rig.window.progress.back(), 1.0);
    }
}

TEST (UpgraderMidiTransfer, AStrayRefusalBeforeTheResetDoesNotHideTheResetAcknowledgement)
{
    // The unit sends a refusal while the blocks go out (after the last clearing of the flags),
    // then acknowledges the reset within the first millisecond: the reset succeeded.
    TransferRig rig;
    // Feeds the refusal straight into the handler on each report below 1.0, so that it lands at a
    // known point of the transfer and not whenever the port would deliver it.
    rig.window.onProgress = [&rig] (double value)
    {
        if (value < 1.0 && rig.window.midiHandler != nullptr)
            rig.window.midiHandler->handleIncomingMidiMessage (nullptr, juce::MidiMessage (0x9F, 0x7F, 0x7F));
    };

    const auto image = patternImage (3 * 512);
    // A refusal that answers the reset gives "OK. But reset failed!", so success here means that
    // the acknowledgement won over the older refusal.
    EXPECT_TRUE (rig.transfer (image).wasOk());
    rig.expectImageArrived (image);
    EXPECT_EQ (rig.frameCount (0x02), 1);
}

TEST (UpgraderMidiTransfer, WaitsForTheAcknowledgementsAsLongAsTheLinkAllows)
{
    // Silence at connect: 149 polls, and the erase is never sent.
    {
        TransferRig rig;
        rig.unit.bootloader().script (0x7F, Answer::silent);
        EXPECT_EQ (rig.transfer (patternImage (600)).getErrorMessage(), "Could not connect to hardware");
        // 149 polls of 33 ms are 4917 ms, so a silent unit is given up just before five seconds
        // have passed.
        EXPECT_EQ (rig.polls(), 149);
        EXPECT_EQ (rig.unit.bootloader().frameCommands(), std::vector<int> { 0x7F });
    }

    // An unacknowledged erase costs 150 polls; the blocks follow, one poll each like the connect.
    {
        TransferRig rig;
        rig.unit.bootloader().script (0x00, Answer::silent);
        EXPECT_TRUE (rig.transfer (patternImage (600)).wasOk());
        // One poll for the connect, 150 for the silent erase and one for each of the two blocks
        // that 600 bytes need. The reset adds nothing, as its polls last 1 ms.
        EXPECT_EQ (rig.polls(), 1 + 150 + 2);
    }

    // Every answer 40 polls late: the erase leaves 40 on the poll counter, so a silent first block
    // fails after 260 polls.
    {
        TransferRig rig;
        rig.unit.bootloader().ackDelayMs = 40 * 33;
        rig.unit.bootloader().script (0x01, Answer::silent);
        EXPECT_EQ (rig.transfer (patternImage (600)).getErrorMessage(), "Could not write new firmware");
        // 40 polls for the connect, 40 for the erase, then the silent block: its count starts at
        // the 40 left over and stops at 300, hence 260.
        EXPECT_EQ (rig.polls(), 40 + 40 + 260);
    }

    // Blocks answered 100 polls late each: the counter passes 150 on the second block and goes on.
    {
        TransferRig rig;
        // The three blocks alone take 300 polls, twice what a silent erase is given, and the slow
        // unit must still receive the whole image.
        rig.unit.bootloader().ackDelayMs = 100 * 33;
        const auto image = patternImage (3 * 512);
        EXPECT_TRUE (rig.transfer (image).wasOk());
        rig.expectImageArrived (image);
    }
}

TEST (UpgraderMidiTransfer, PacesEverySecondOrEighthMessageOnWindows10)
{
    struct Case { int productId; const char* product; int method; int every; };
    // The unit of method 2 gets a pause at every second message, the unit of method 4 only at
    // every eighth.
    const Case cases[] { { kestra49, "Kestra 49", 2, 2 }, { feronA1, "Feron A1", 4, 8 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.product);
        TransferRig rig (c.productId, c.product, c.method, 7);
        const auto image = patternImage (8 * 512 + 5);

        ASSERT_TRUE (rig.transfer (image).wasOk());
        rig.expectImageArrived (image);

        // Wake and frame for connect, erase and reset, and nine block frames.
        const int messages = 3 * 18 + 9 * 530;
        // Each frame byte travels as a message of its own after one wake, so a short frame costs
        // 18 messages and a block frame 530. That makes 54 + 4770 = 4824 messages, and 2412 pauses
        // at every second or 603 at every eighth.
        const auto paced = (int) std::count (rig.clock.slices().begin(), rig.clock.slices().end(), 1);

        // The reset's own 1 ms polls come on top, at most six.
        EXPECT_GE (paced, messages / c.every);
        EXPECT_LE (paced, messages / c.every + 6);
    }
}

TEST (UpgraderMidiTransfer, AHandlerReplacedOrClosedMidTransferStopsSendingAndFails)
{
    enum class Change { deleteHandler, closePorts };
    struct Case { const char* name; Change change; double atProgress; bool silentConnect; juce::String expected; };
    // A threshold of 0.0 fires on the first report, while the unit is still silent; 0.85 is passed
    // with blocks already sent and others to come.
    const Case cases[] {
        { "deleted while connecting", Change::deleteHandler, 0.0,  true,  "Could not connect to hardware" },
        { "deleted during the blocks", Change::deleteHandler, 0.85, false, "Could not write new firmware" },
        { "ports closed during the blocks", Change::closePorts, 0.85, false, "Could not write new firmware" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Index 7 turns pacing on, so there are waits between the messages of a frame as well, and
        // the change can strike in the middle of one.
        TransferRig rig (kestra49, "Kestra 49", 2, 7);

        if (c.silentConnect)
            rig.unit.bootloader().script (0x7F, Answer::silent);

        size_t sentWhenChanged = 0;
        bool changed = false;

        rig.window.onProgress = [&] (double value)
        {
            // Progress keeps coming after the threshold, and the change must be queued only once:
            // a second run would call closePorts on a handler that may be gone.
            if (changed || value < c.atProgress)
                return;

            changed = true;

            // Runs inside one of the transfer's waits, as a step's or a timer's code would.
            juce::MessageManager::callAsync ([&]
            {
                // Taken just before the change, so that the comparison below shows that not one
                // more message left afterwards.
                sentWhenChanged = rig.unit.sentToPort().size();

                if (c.change == Change::deleteHandler)
                    rig.window.midiHandler.reset();
                else
                    rig.window.midiHandler->closePorts();
            });
        };

        const auto image = patternImage (16 * 512);
        const auto file = rig.folder.file ("firmware.bin");
        file.replaceWithData (image.getData(), image.getSize());
        auto& handler = rig.window.newHandler();
        handler.openPorts (rig.unit.portName());
        handler.loadFirmware (file);

        // The handler may be destroyed inside this call. It has to return without using its own
        // members again, and the reference must not be used after this line.
        const auto result = handler.transferFirmware();

        EXPECT_EQ (result.getErrorMessage(), c.expected);
        EXPECT_TRUE (changed);
        EXPECT_GT (sentWhenChanged, 0u);
        EXPECT_EQ (rig.unit.sentToPort().size(), sentWhenChanged);
        EXPECT_LT (rig.frameCount (0x01), 16);
        EXPECT_EQ (rig.frameCount (0x02), 0);

        // Both ways of stopping must also release the ports, or the unit could not be opened
        // again.
        for (const auto& info : rig.ports.outputs())
            EXPECT_EQ (rig.ports.openNow (info.identifier), 0);
    }
}

TEST (UpgraderMidiTransfer, CancelStopsOnlyWhileConnecting)
{
    {
        TransferRig rig;
        rig.unit.bootloader().script (0x7F, Answer::silent);
        rig.window.cancelRequested = true;
        EXPECT_EQ (rig.transfer (patternImage (600)).getErrorMessage(), "Could not connect to hardware");
        // The cancel is seen after a single poll, where a silent unit would otherwise take 149.
        EXPECT_EQ (rig.polls(), 1);
    }

    {
        // Once connected, the image goes in whole: stopping would leave the unit without firmware.
        TransferRig rig;
        const auto image = patternImage (4 * 512);
        // False at the opening report of 0.8 and true at the higher ones, so the cancel is raised
        // only once the connect is over.
        rig.window.onProgress = [&rig] (double value) { rig.window.cancelRequested = value > 0.8; };
        EXPECT_TRUE (rig.transfer (image).wasOk());
        rig.expectImageArrived (image);
    }
}

TEST (UpgraderMidiTransfer, RefusesWithoutPortsOrImage)
{
    TransferRig rig;
    const auto image = patternImage (2048);
    const auto file = rig.folder.file ("firmware.bin");
    file.replaceWithData (image.getData(), image.getSize());

    auto& handler = rig.window.newHandler();
    handler.loadFirmware (file);
    // The ports are checked before the image, the input first: this handler has a valid image and
    // neither port, and the message names the input.
    EXPECT_EQ (handler.transferFirmware().getErrorMessage(), "No MIDI input device is open");

    // The input cannot be opened: the output alone is of no use.
    auto* device = &rig.ports.plugPorts ("Solo", { "QUORLAX Kestra 61" }, { "QUORLAX Kestra 61" });
    device->failInputOpen (1);
    handler.openPorts ("QUORLAX Kestra 61");
    EXPECT_TRUE (handler.hasOutput());
    EXPECT_EQ (handler.transferFirmware().getErrorMessage(), "No MIDI input device is open");

    // Lifts the input fault and blocks the output instead, so the second port check is reached.
    device->failInputOpen (1, false);
    device->failOutputOpen (1);
    handler.openPorts ("QUORLAX Kestra 61");
    EXPECT_TRUE (handler.hasInput());
    EXPECT_EQ (handler.transferFirmware().getErrorMessage(), "No MIDI output device is open");

    // Ports but no image.
    auto& fresh = rig.window.newHandler();
    fresh.openPorts (rig.unit.portName());
    // Gives the same text as an image of the wrong size, since a handler that loaded nothing has a
    // size of zero.
    EXPECT_EQ (fresh.transferFirmware().getErrorMessage(), "Firmware exception!");

    // None of the refusals sent anything, not even to the output that was open while its input was
    // missing.
    EXPECT_TRUE (rig.unit.sentToPort().empty());
    EXPECT_TRUE (device->sentTo (1).empty());
}
