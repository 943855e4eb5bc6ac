#include "support/StandInFlashTool.h"
#include "support/TempFolder.h"
#include "support/VirtualClock.h"
#include "upgrader/FirmwareUpgradeComponent.h"
#include "upgrader/FlashTool.h"
#include "upgrader/ProgramImage.h"
#include "upgrader/UpgraderState.h"
#include "UpgraderTestState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ProgramImageTest
{
    using quorlax::ProgramOutcome;
    namespace Text = quorlax::ProgramMessages;

    // The same address as the text "0x60010000" that the tests pass to the programming call. The
    // two must change together, or tool.flash would look at a different region from the one
    // written.
    constexpr std::uint64_t firmwareAddress = 0x60010000;
    // 64-bit because it serves as the maxBytes argument; patternBytes takes an int, so the tests
    // that build an image one byte above this limit cast it first.
    constexpr juce::int64 megabyte = 1048576;
    using UpgraderTest::hangLimitMs;

    // Makes repeatable test bytes in which neighbouring 256-byte stretches differ. The i * 7 part
    // alone repeats every 256 bytes, so i >> 8 is mixed in: with seed 3, byte 0 is 3 and byte 256
    // is 3 ^ 1 = 2. A block that is lost or moved therefore shows up in a comparison.
    std::vector<unsigned char> patternBytes (int size, int seed = 3)
    {
        std::vector<unsigned char> bytes;
        for (int i = 0; i < size; ++i)
            bytes.push_back (static_cast<unsigned char> ((i * 7 + seed) ^ (i >> 8)));
        return bytes;
    }

    // Lists files and folders at every depth as relative paths, sorted because the order in which
    // a folder is searched is not fixed. A folder counts as an entry itself, so a work folder
    // holding an empty "local" gives exactly one name.
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            names.add (f.getRelativePathFrom (folder));
        names.sort (false);
        return names;
    }

    // The simulated unit in its bootloader behind the stand-in tool, a work folder of the test's own
    // and a folder for the images; the virtual clock takes the tool's waits.
    class ProgramImage : public ::testing::Test
    {
    protected:
        ProgramImage()
        {
            // The flags are globals that outlive a test. A cancel request left from an earlier
            // test would stop this one before its erase, and the runs start from a unit that is
            // already in its bootloader.
            quorlax::cancelRequested = false;
            quorlax::inBootloader = true;
        }

        ~ProgramImage() override
        {
            quorlax::autoMode = false;
            quorlax::toolMethod = false;
            quorlax::cancelRequested = false;
            quorlax::inBootloader = false;
            quorlax::setFlashToolTimeoutMs (0);
            images.deleteRecursively();
        }

        // Creates an image file in the images folder and replaces one of the same name, which lets
        // looping tests reuse "fw.bin". An empty vector takes the create() path, since there are
        // no bytes to hand over and the file must still exist. The check is an EXPECT because a
        // gtest ASSERT cannot be used in a function that returns a value.
        juce::File image (const juce::String& name, const std::vector<unsigned char>& bytes)
        {
            const auto file = images.getChildFile (name);
            file.deleteFile();
            EXPECT_TRUE (bytes.empty() ? file.create().wasOk() : file.replaceWithData (bytes.data(), bytes.size()));
            return file;
        }

        // Calls the code under test with the settings most tests share. Only the file, the spread
        // copy, the restart and the size limit vary; tests that need other text arguments call
        // programImageFile directly.
        quorlax::ProgramResult program (const juce::File& file, bool spread, bool reset = false,
                                        juce::int64 maxBytes = megabyte)
        {
            return quorlax::programImageFile (file.getFullPathName(), spread, "0x60010000", reset,
                                              "Starting stage 1 of compatibility checking", 3, maxBytes);
        }

        // The tool's commands in order: "erase <length>", "write <file name>", "keep", "read <length>", "reset".
        juce::StringArray commands() const
        {
            // StringArray::contains compares whole arguments, so a file name that merely includes
            // "reset" does not match. The erase length and the written file are the last argument,
            // while a read ends with its target file and has the length just before it. A call
            // that matches no branch is left out of the list.
            juce::StringArray list;
            for (const auto& call : tool.calls())
            {
                if (call.contains ("flash-erase-region"))   list.add ("erase " + call[call.size() - 1]);
                else if (call.contains ("write-memory"))    list.add ("write " + juce::File (call[call.size() - 1]).getFileName());
                else if (call.contains ("get-property"))    list.add ("keep");
                else if (call.contains ("read-memory"))     list.add ("read " + call[call.size() - 2]);
                else if (call.contains ("reset"))           list.add ("reset");
            }
            return list;
        }

        // Separate from the images folder below, so that listing this folder shows what
        // programming left behind and not the test's own input.
        PlexaTest::TempFolder work;
        VirtualClock clock;
        StandInFlashTool tool;
        // A plain juce::File does not delete what it points to, which is why the destructor
        // removes this folder explicitly.
        juce::File images { PlexaTest::createUniqueTempFolder ("plexa-images") };
    };

    //==============================================================================
    TEST_F (ProgramImage, WritesTheUnitsFlashByteForByteAndLeavesNoWorkFiles)
    {
        const auto bytes = patternBytes (5000);
        const auto file = image ("firmware_2.01.bin", bytes);

        const auto result = program (file, false);

        EXPECT_EQ (result.outcome, ProgramOutcome::written) << result.result.getErrorMessage();
        EXPECT_TRUE (result.result.wasOk());
        // Compares the simulated flash itself, so a success result alone is not enough to pass.
        EXPECT_EQ (tool.flash (firmwareAddress, bytes.size()), bytes);

        // Erase of the image and one header block, the plain copy written, the image's size read
        // back into the fixed read-back file; no restart without the reset switch.
        EXPECT_EQ (commands(), juce::StringArray ({ "erase 9096", "write firmware_2.01_.bin", "keep", "read 5000" }));
        // The command list above reduces each call to a short word, so the full arguments are
        // looked at here: call 1 is the write, with the address and then the file, and call 3 is
        // the read, with its target file last.
        const auto calls = tool.calls();
        EXPECT_EQ (juce::File (calls[1][4]).getParentDirectory(), work.get().getChildFile ("local"));
        EXPECT_EQ (calls[1][3], "0x60010000");
        EXPECT_EQ (juce::File (calls[3][5]), quorlax::readBackFile());
        EXPECT_EQ (quorlax::readBackFile(), work.get().getChildFile ("local/readback.dat"));
        EXPECT_TRUE (quorlax::inBootloader);
        EXPECT_TRUE (tool.state().bootloader);
        EXPECT_EQ (namesIn (work.get()), juce::StringArray ("local")) << "copy and read-back deleted";
    }

    TEST_F (ProgramImage, SpreadCopyGetsWholeThroughALinkThatLosesEveryOtherBlockAndTheUnitRestarts)
    {
        // With this switch the link drops every second block of a write. The zero blocks of the
        // spread copy fall on the dropped places, so the image's own bytes still arrive in
        // sequence.
        tool.update ([] (auto& s) { s.splitsWrites = true; });
        const auto bytes = patternBytes (4096);
        const auto file = image ("check.bin", bytes);

        const auto result = program (file, true, true);

        EXPECT_EQ (result.outcome, ProgramOutcome::written) << result.result.getErrorMessage();
        EXPECT_EQ (tool.flash (firmwareAddress, bytes.size()), bytes);
        // The erase and read lengths follow the original image, not the longer copy. The 4096
        // bytes hold four whole blocks of 1016 and 32 more, so the copy has 4096 + 4 * 1016 = 8160
        // bytes, yet the erase is 4096 + 4096 = 8192 and the read is 4096.
        EXPECT_EQ (commands(), juce::StringArray ({ "erase 8192", "write check_M1.bin", "keep", "read 4096", "reset" }));
        EXPECT_FALSE (tool.state().bootloader);
        EXPECT_FALSE (quorlax::inBootloader);
        EXPECT_EQ (namesIn (work.get()), juce::StringArray ("local"));
    }

    TEST (ProgramImageSpreadLayout, InsertsAZeroBlockAfterEveryWholeBlock)
    {
        // Returns the input together with the spread result, so each case below can compare slices
        // of the two.
        const auto spread = [] (int size)
        {
            const auto bytes = patternBytes (size, 11);
            juce::Array<juce::uint8> image (bytes.data(), size);
            const auto out = quorlax::spreadImageBytes (image);
            return std::make_pair (bytes, std::vector<unsigned char> (out.begin(), out.end()));
        };

        {
            // 2500 bytes are two whole blocks of 1016 and a rest of 468. Each whole block is
            // followed by 1016 zeros and the rest is not, which gives 2500 + 2 * 1016 = 4532. The
            // rest therefore starts at 4 * 1016 = 4064.
            const auto [in, out] = spread (2500);
            ASSERT_EQ (out.size(), 4532u);
            const std::vector<unsigned char> zeros (1016, 0);
            EXPECT_TRUE (std::equal (in.begin(), in.begin() + 1016, out.begin()));
            EXPECT_TRUE (std::equal (zeros.begin(), zeros.end(), out.begin() + 1016));
            EXPECT_TRUE (std::equal (in.begin() + 1016, in.begin() + 2032, out.begin() + 2032));
            EXPECT_TRUE (std::equal (zeros.begin(), zeros.end(), out.begin() + 3048));
            EXPECT_TRUE (std::equal (in.begin() + 2032, in.end(), out.begin() + 4064));
        }
        {
            // Shorter than one block of 1016, so no zeros are added and the bytes come back
            // unchanged.
            const auto [in, out] = spread (1000);
            EXPECT_EQ (out, in);
        }
        {
            // Exactly two blocks with no rest: the second one still gets its zero block, so the
            // result ends in zeros and has 4 * 1016 = 4064 bytes.
            const auto [in, out] = spread (2032);
            ASSERT_EQ (out.size(), 4064u);
            EXPECT_TRUE (std::all_of (out.end() - 1016, out.end(), [] (unsigned char b) { return b == 0; }));
        }
    }

    TEST_F (ProgramImage, CopiesAreNamedSafelyInTheWorkFolder)
    {
        // The suffix goes between the name and the extension, and the dot inside "2.01" stays.
        const auto plain = quorlax::prepareImageCopy (image ("firmware_2.01.bin", patternBytes (100)).getFullPathName(), "local/", "_");
        EXPECT_EQ (juce::File (plain), work.get().getChildFile ("local/firmware_2.01_.bin"));

        // A name a browser gives a second download, and one that a command interpreter would run.
        const auto odd = quorlax::prepareSpreadImage (image ("taldo_m_2.07 (1).bin", patternBytes (100)).getFullPathName(), "local/", "_M1");
        // The space and both brackets each become one underscore, giving "taldo_m_2.07__1_", and
        // the suffix "_M1" follows. Replacements are not merged, hence the double underscores.
        EXPECT_EQ (juce::File (odd), work.get().getChildFile ("local/taldo_m_2.07__1__M1.bin"));
        const auto hostile = quorlax::prepareImageCopy (image ("-x&&del %a%.bin", patternBytes (100)).getFullPathName(), "local/", "_");
        // The leading dash is replaced too, as a tool could take a name that starts with one for
        // an option. The ampersands, the space and the percent signs become underscores one for
        // one.
        EXPECT_EQ (juce::File (hostile), work.get().getChildFile ("local/_x__del__a__.bin"));
        EXPECT_EQ (juce::File (hostile).loadFileAsString().length(), juce::File (plain).loadFileAsString().length());

        // Failure is reported as an empty path: here for a source that does not exist, and below
        // for a target folder that leads out of the work folder.
        EXPECT_TRUE (quorlax::prepareImageCopy (images.getChildFile ("missing.bin").getFullPathName(), "local/", "_").isEmpty());
        EXPECT_TRUE (quorlax::prepareImageCopy (image ("fw.bin", patternBytes (10)).getFullPathName(), "../out/", "_").isEmpty());
    }

    //==============================================================================
    // Faults of the unit and of the tool: each ends with its own result, never a success.

    struct Fault
    {
        // One row of the table: the script sets the unit's fault before the run, and the remaining
        // fields are what the run must end with. In the rows below inBootloaderAfter is false
        // exactly where reset is true, so with the reset switch the flag is cleared even when the
        // write or the restart fails.
        const char* name;
        std::function<void (FlashToolUnit::State&)> script;
        bool reset;
        ProgramOutcome outcome;
        const char* text;
        std::vector<juce::String> commands;   // after the write
        bool inBootloaderAfter;
    };

    TEST_F (ProgramImage, FaultsEndWithTheirOwnResult)
    {
        const Fault faults[] = {
            // The unit refuses the write: the read-back finds the region still erased.
            { "write error", [] (auto& s) { s.writeError = true; }, false, ProgramOutcome::failed, Text::writeFailed,
              { "keep", "read 3000" }, true },
            { "read-back differs", [] (auto& s) { s.readDiffers = true; }, false, ProgramOutcome::failed, Text::wrongData,
              { "keep", "read 3000" }, true },
            // With the reset switch a bad write erases the header and the unit is left as it is.
            { "read-back differs, reset switch", [] (auto& s) { s.readDiffers = true; }, true, ProgramOutcome::failed,
              Text::wrongData, { "keep", "read 3000", "erase 4096" }, false },
            { "plain image through a link that splits writes", [] (auto& s) { s.splitsWrites = true; }, false,
              ProgramOutcome::failed, Text::wrongData, { "keep", "read 3000" }, true },
            // The copy that was written is not what was prepared: the bytes in memory decide.
            { "image file changed after it was prepared", [] (auto& s) { s.alterImage = true; }, false,
              ProgramOutcome::failed, Text::wrongData, { "keep", "read 3000" }, true },
            { "read reports success without a file", [] (auto& s) { s.readWritesNoFile = true; }, false,
              ProgramOutcome::failed, Text::checkFailed, { "keep", "read 3000" }, true },
            { "read not answered", [] (auto& s) { s.silent = "read-memory"; }, false, ProgramOutcome::failed,
              Text::readFailed, { "keep", "read 3000" }, true },
            { "write not answered", [] (auto& s) { s.silent = "write-memory"; }, true, ProgramOutcome::failed,
              Text::writeFailed, {}, false },
            { "reset not answered after a good write", [] (auto& s) { s.silent = "reset"; }, true,
              ProgramOutcome::resetFailed, Text::resetFailed, { "keep", "read 3000", "reset" }, false },
        };

        for (const auto& fault : faults)
        {
            SCOPED_TRACE (fault.name);
            // A new work folder and unit for each row, so that neither a fault, flash contents nor
            // a read-back file carries over from the row before.
            PlexaTest::TempFolder ownWork;
            StandInFlashTool unit;
            unit.update (fault.script);
            // Must be set again in each round, because rows with the reset switch leave it false.
            quorlax::inBootloader = true;
            const auto bytes = patternBytes (3000);
            const auto file = image ("fw.bin", bytes);

            const auto result = quorlax::programImageFile (file.getFullPathName(), false, "0x60010000", fault.reset,
                                                           "m", 3, megabyte);

            EXPECT_EQ (result.outcome, fault.outcome);
            EXPECT_TRUE (result.result.failed());
            EXPECT_EQ (result.result.getErrorMessage(), fault.text);
            EXPECT_EQ (quorlax::inBootloader, fault.inBootloaderAfter);

            std::vector<juce::String> after;
            const auto calls = unit.calls();
            // Starts after the erase and the write, which are common to all rows. A row with an
            // empty command list therefore demands that the write was the last call of the run.
            for (size_t i = 2; i < calls.size(); ++i)
            {
                const auto& c = calls[i];
                // Unlike commands(), an unknown call is kept here as its full text, so an
                // unexpected command makes the comparison fail.
                after.push_back (c.contains ("get-property") ? juce::String ("keep")
                                 : c.contains ("read-memory") ? "read " + c[c.size() - 2]
                                 : c.contains ("flash-erase-region") ? "erase " + c[c.size() - 1]
                                 : c.contains ("reset") ? juce::String ("reset") : c.joinIntoString (" "));
            }
            EXPECT_EQ (after, fault.commands);
            // The size is tested first, since reading calls[1] from a shorter list would be out of
            // bounds.
            EXPECT_TRUE (calls.size() >= 2 && calls[1].contains ("write-memory"));
            EXPECT_FALSE (quorlax::readBackFile().exists()) << "no read-back file is left to be judged later";
        }
    }

    TEST_F (ProgramImage, AToolThatCannotBeStartedIsReportedAsSuchNotAsAFailedErase)
    {
        // A file in the tool's place that is no program: the erase never runs.
        const auto notAProgram = tool.fileThatIsNoProgram();
        // The path is a global, so it is put back right after the run and before the checks.
        quorlax::toolPath = notAProgram.getFullPathName();

        const auto result = program (image ("fw.bin", patternBytes (3000)), false, true);
        quorlax::toolPath = tool.path();

        EXPECT_EQ (result.outcome, ProgramOutcome::notStarted);
        EXPECT_EQ (result.result.getErrorMessage(), quorlax::flashToolStartProblem (quorlax::ToolStartFailure::cannotRun));
        EXPECT_NE (result.result.getErrorMessage(), Text::eraseFailed);
        EXPECT_TRUE (quorlax::inBootloader) << "the unit, untouched, is still restarted when the window closes";
        EXPECT_TRUE (tool.calls().empty());
    }

    TEST_F (ProgramImage, OldReadBackFileIsNeverJudgedAsThisRunsOwn)
    {
        // A read-back of an earlier run holds exactly the image; this run's read writes nothing.
        const auto bytes = patternBytes (3000);
        const auto file = image ("fw.bin", bytes);
        ASSERT_TRUE (quorlax::readBackFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (quorlax::readBackFile().replaceWithData (bytes.data(), bytes.size()));
        // The refused write leaves the flash erased and the read produces no file, so the old file
        // is the only thing that matches the image. If it were compared, the run would end as
        // written instead of checkFailed.
        tool.update ([] (auto& s) { s.readWritesNoFile = true; s.writeError = true; });

        const auto result = program (file, false);

        EXPECT_EQ (result.result.getErrorMessage(), Text::checkFailed);
        EXPECT_EQ (result.outcome, ProgramOutcome::failed);
    }

    TEST_F (ProgramImage, UnitThatDoesNotAnswerTheEraseIsNoAnswer)
    {
        // An absent unit fails the erase with an answerless call, which is a different outcome
        // from a tool that hangs: here the header erase is still tried.
        tool.update ([] (auto& s) { s.present = false; });
        const auto result = program (image ("fw.bin", patternBytes (3000)), false);

        EXPECT_EQ (result.outcome, ProgramOutcome::noAnswer);
        EXPECT_EQ (result.result.getErrorMessage(), Text::eraseFailed);
        // 7096 is the image's 3000 bytes plus 4096 for the header block; the second erase covers
        // that header block alone.
        EXPECT_EQ (commands(), juce::StringArray ({ "erase 7096", "erase 4096" })) << "the erase, then the header's";
    }

    TEST_F (ProgramImage, HangingToolIsEndedAndNothingMoreIsSent)
    {
        // Sets the limit that ends a hanging tool; the fixture's destructor sets it back to 0.
        quorlax::setFlashToolTimeoutMs (hangLimitMs);

        // Covers a hang in the erase, the write and the read. The reset switch is on in each
        // round, so the check of the last call also shows that neither a header erase nor a
        // restart follows a hang.
        for (const char* hanging : { "flash-erase-region", "write-memory", "read-memory" })
        {
            SCOPED_TRACE (hanging);
            StandInFlashTool unit;
            unit.update ([hanging] (auto& s) { s.hang = hanging; });
            quorlax::inBootloader = true;

            const auto result = program (image ("fw.bin", patternBytes (2000)), false, true);

            EXPECT_EQ (result.outcome, ProgramOutcome::timedOut);
            EXPECT_EQ (result.result.getErrorMessage(), Text::toolTimedOut);
            EXPECT_TRUE (unit.calls().back().contains (hanging)) << "no command after the one that hung";
            EXPECT_FALSE (quorlax::inBootloader);
        }
    }

    TEST_F (ProgramImage, CancelBeforeTheEraseRunsNothingAndIsNoSuccess)
    {
        // Set after the fixture's constructor has cleared it, so the request is already pending
        // when programming begins.
        quorlax::cancelRequested = true;

        const auto result = program (image ("fw.bin", patternBytes (3000)), false, true);

        EXPECT_EQ (result.outcome, ProgramOutcome::cancelled);
        EXPECT_TRUE (result.result.failed());
        EXPECT_EQ (result.result.getErrorMessage(), Text::cancelled);
        EXPECT_TRUE (tool.calls().empty());
        EXPECT_TRUE (quorlax::inBootloader);
        EXPECT_EQ (namesIn (work.get()), juce::StringArray ("local")) << "the prepared copy is removed";
    }

    //==============================================================================
    TEST_F (ProgramImage, UnusableImageOrWorkFilesAreRefusedBeforeAnyToolCommand)
    {
        // The path is a function so that its file is made inside the loop, once that round's
        // folders exist. The before step then spoils the work folder where the case needs it, and
        // text is the message expected.
        struct Case
        {
            const char* name;
            std::function<juce::String()> path;
            std::function<void (const juce::File& workFolder)> before;
            const char* text;
        };

        const auto small = [this] { return image ("fw.bin", patternBytes (3000)).getFullPathName(); };
        const auto nothing = [] (const juce::File&) {};

        // The size cases sit at the edges: 0 bytes, and 1048577 bytes, one above the limit. The
        // last case puts a folder with a child at the read-back path, so it cannot be cleared away
        // like a file or an empty folder.
        const Case cases[] = {
            { "relative path", [] { return juce::String ("fw.bin"); }, nothing, Text::noImage },
            { "missing file", [this] { return images.getChildFile ("none.bin").getFullPathName(); }, nothing, Text::noImage },
            { "a folder", [this] { images.getChildFile ("dir.bin").createDirectory(); return images.getChildFile ("dir.bin").getFullPathName(); },
              nothing, Text::noImage },
            { "empty file", [this] { return image ("empty.bin", {}).getFullPathName(); }, nothing, Text::emptyImage },
            { "larger than the unit's flash", [this] { return image ("big.bin", patternBytes (static_cast<int> (megabyte) + 1)).getFullPathName(); },
              nothing, Text::imageTooLarge },
            { "work folder is a file", small,
              [] (const juce::File& w) { w.deleteRecursively(); w.replaceWithText ("x"); }, Text::cannotPrepare },
            { "read-back place holds a folder", small,
              [] (const juce::File&) { quorlax::readBackFile().getChildFile ("inside").createDirectory(); }, Text::cannotPrepareReadBack },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            PlexaTest::TempFolder ownWork;
            StandInFlashTool unit;
            const auto path = c.path();
            c.before (ownWork.get());

            const auto result = quorlax::programImageFile (path, false, "0x60010000", true, "m", 3, megabyte);

            EXPECT_EQ (result.outcome, ProgramOutcome::refused);
            EXPECT_EQ (result.result.getErrorMessage(), c.text);
            EXPECT_TRUE (unit.calls().empty()) << "nothing was erased";
            // The reset switch is on in these runs, yet a refusal leaves the flag set: the unit
            // has not been touched and is still in its bootloader.
            EXPECT_TRUE (quorlax::inBootloader);
        }
    }

    TEST_F (ProgramImage, WindowTakesTheProductsFirmwareSizeAsTheLimit)
    {
        // No size limit is passed to the window's programImage, so the window has to supply it.
        // The two images bracket that limit: 1048577 bytes are refused before any tool call, and
        // 64000 bytes are written and the unit restarted.
        quorlax::FirmwareUpgradeComponent window (2057, false);
        tool.update ([] (auto& s) { s.bootloader = true; });

        const auto big = image ("taldo_m_9.bin", patternBytes (static_cast<int> (megabyte) + 1));
        EXPECT_EQ (window.programImage (big.getFullPathName(), false, "0x60010000", true, "m", 4).getErrorMessage(),
                   Text::imageTooLarge);
        EXPECT_TRUE (tool.calls().empty());

        const auto bytes = patternBytes (64000);
        EXPECT_TRUE (window.programImage (image ("taldo_m_2.bin", bytes).getFullPathName(), false, "0x60010000", true, "m", 4).wasOk());
        EXPECT_EQ (tool.flash (firmwareAddress, bytes.size()), bytes);
        EXPECT_FALSE (tool.state().bootloader) << "restarted";
    }
}
