#include "shell/ProgramSettings.h"
#include "support/ProcessProbe.h"
#include "support/StandInFlashTool.h"
#include "support/VirtualClock.h"
#include "support/VirtualMidiPorts.h"
#include "upgrader/FlashTool.h"
#include "upgrader/ToolProcess.h"
#include "upgrader/UpgraderPorts.h"
#include "support/TempFolder.h"
#include "UpgraderTestState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <string>

#if JUCE_WINDOWS
 #include <io.h>
#else
 #include "support/InChildProcess.h"
 #include "support/OtherAccount.h"
 #include <fcntl.h>
 #include <sys/resource.h>
 #include <unistd.h>
#endif

namespace
{
    using quorlax::runFlashTool;

    constexpr std::uint64_t firmwareAddress = 0x60010000;

    class FlashToolDriver : public ::testing::Test
    {
    protected:
        // The limit and the display are process-wide, so they would outlive the test that set
        // them. One display lambda captures a local list by reference; without this reset a later
        // erase would call it after that list is gone.
        ~FlashToolDriver() override
        {
            quorlax::setFlashToolTimeoutMs (0);
            quorlax::setFlashToolMessageDisplay (nullptr);
        }

        juce::File imageFile (const juce::String& name, int size)
        {
            juce::Array<juce::uint8> bytes;
            for (int i = 0; i < size; ++i)
                bytes.add (static_cast<juce::uint8> (i * 7 + 3));
            const auto file = tool.folder().getChildFile (name);
            // EXPECT, not ASSERT: gtest's fatal assertions return without a value, so they do not
            // compile in a function that returns a file.
            EXPECT_TRUE (quorlax::writeFileBytes (file.getFullPathName(), bytes));
            return file;
        }

        // Declared before the tool, so it is built first and destroyed last.
        VirtualClock clock;
        StandInFlashTool tool;
    };

    juce::StringArray args (std::initializer_list<const char*> list)
    {
        juce::StringArray a;
        for (auto* s : list)
            a.add (s);
        return a;
    }
}

TEST (FlashToolCommandTable, EachCommandBuildsTheToolsArgumentsAndItsWait)
{
    struct Case
    {
        // The meaning of a1 and a2 depends on the command: erase takes a length and a message,
        // read takes a path and a length, and write takes a path with a2 left empty. For these
        // three a3 is the address; keep and reset carry the same values but none of them reaches
        // the arguments.
        const char* command; const char* a1; const char* a2; const char* a3; bool windowsForm;
        juce::StringArray expected; int waitMs;
    };

    // The erase wait is the clamped length divided by 63 in whole numbers: 100000 / 63 = 1587 and
    // 528384 / 63 = 8387. Both 2000000 and -5 count as 1052672, giving 16709. The -t argument is
    // that same number raised to at least 5000, while the length itself goes to the tool as it was
    // given, even when it is negative. The mixed-case commands show that the command word is
    // matched without regard to case.
    const Case cases[] = {
        { "keep",  "524288", "", "0x60010000", false, args ({ "-u", "--", "get-property", "1" }), 235 },
        { "KEEP",  "524288", "", "0x60010000", false, args ({ "-u", "--", "get-property", "1" }), 235 },
        { "Reset", "524288", "", "0x60010000", false, args ({ "-u", "--", "reset" }), 235 },
        // The erase's tool time-out T and wait Q: at least 5000 ms, the length clamped to 1052672.
        { "erase", "100000",  "m", "0x60010000", false, args ({ "-u", "-t", "5000", "--", "flash-erase-region", "0x60010000", "100000" }), 1587 },
        { "erase", "528384",  "m", "0x60010000", false, args ({ "-u", "-t", "8387", "--", "flash-erase-region", "0x60010000", "528384" }), 8387 },
        { "erase", "2000000", "m", "0x60010000", false, args ({ "-u", "-t", "16709", "--", "flash-erase-region", "0x60010000", "2000000" }), 16709 },
        { "erase", "-5",      "m", "0x60010000", false, args ({ "-u", "-t", "16709", "--", "flash-erase-region", "0x60010000", "-5" }), 16709 },
        // Image paths: backslashes in the Windows form only.
        { "write", "c:/ProgramData/local/fw_.bin", "", "0x60010000", true,  args ({ "-u", "--", "write-memory", "0x60010000", "c:\\ProgramData\\local\\fw_.bin" }), 3000 },
        { "write", "/tmp/a/fw_.bin",               "", "0x60010000", false, args ({ "-u", "--", "write-memory", "0x60010000", "/tmp/a/fw_.bin" }), 3000 },
        { "read",  "c:/ProgramData/local/fw.dat", "4096", "1610612736", true, args ({ "-u", "--", "read-memory", "1610612736", "4096", "c:\\ProgramData\\local\\fw.dat" }), 235 },
        { "READ",  "/tmp/a/fw.dat", "4096", "1610612736", false, args ({ "-u", "--", "read-memory", "1610612736", "4096", "/tmp/a/fw.dat" }), 235 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.command) + " " + c.a1);
        // The "3" is the pause setting that erase uses. It does not enter waitMs: the first erase
        // row expects 1587, the bare 100000 / 63.
        const auto command = quorlax::flashToolCommand (c.command, c.a1, c.a2, c.a3, "3", c.windowsForm);
        ASSERT_TRUE (command.has_value());
        EXPECT_EQ (command->arguments, c.expected);
        EXPECT_EQ (command->waitMs, c.waitMs);
    }

    // An unknown or empty command gives no value at all instead of an empty argument list, so a
    // caller has nothing it could start by mistake.
    EXPECT_FALSE (quorlax::flashToolCommand ("flash", "1", "", "0x0", "3", false).has_value());
    EXPECT_FALSE (quorlax::flashToolCommand ("", "1", "", "0x0", "3", false).has_value());
}

TEST (FlashToolGrading, NeedsTheStatusMarkAndSuccessInAnyCase)
{
    // Two marks decide the grade: "status = " with its spaces, and "Success.". Both present gives
    // 1, the status mark alone gives 0, and no status mark gives -1 even if "Success." is there.
    // That is why "status=0 Success." without the spaces grades -1 and not 1.
    const std::pair<const char*, int> cases[] = {
        { "Response status = 0 (0x0) Success.", 1 },
        { "RESPONSE STATUS = 0 (0x0) SUCCESS.", 1 },
        { "response Status = 0 success.\n", 1 },
        { "Response status = 10004 (0x2714) Unknown Property", 0 },
        { "Success.", -1 },
        { "Error: UsbHidPeripheral() cannot open USB HID device", -1 },
        { "status=0 Success.", -1 },
        { "", -1 },
    };

    for (const auto& [output, grade] : cases)
    {
        SCOPED_TRACE (output);
        EXPECT_EQ (quorlax::gradeFlashToolOutput (output), grade);
    }
}

TEST (FlashToolEraseMessage, ConsolePiecesBecomeLinesAndNothingIsRun)
{
    // The text is split at "&&", the pieces are trimmed and a leading echo is dropped. In the
    // second case "echo." becomes an empty line, which leaves two line feeds between the
    // sentences. An empty message falls back to the standing warning. Other shell syntax stays as
    // literal text, because the result is meant for display.
    EXPECT_EQ (quorlax::eraseMessageText (""), "DO NOT CLOSE the command-line windows during firmware update!");
    EXPECT_EQ (quorlax::eraseMessageText ("Ready to erase the old firmware...  &&echo. &&echo DO NOT CLOSE the "
                                          "command-line windows during firmware update!"),
               "Ready to erase the old firmware...\n\nDO NOT CLOSE the command-line windows during firmware update!");
    EXPECT_EQ (quorlax::eraseMessageText ("Good compatibility."), "Good compatibility.");
    EXPECT_EQ (quorlax::eraseMessageText ("a && del x; $(rm -rf /) %PATH%"), "a\ndel x; $(rm -rf /) %PATH%");
}

TEST_F (FlashToolDriver, KeepInCapitalsAsksTheUnitInItsBootloader)
{
    EXPECT_EQ (runFlashTool ("KEEP", "524288", "", "0x60010000", "3"), 1);

    const auto calls = tool.calls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], args ({ "-u", "--", "get-property", "1" }));
    // The wait of 235 ms is taken in slices of at most 100 ms, so 100 + 100 + 35. A change to the
    // slice size or to the table's wait shows up here.
    EXPECT_EQ (clock.slices(), (std::vector<int> { 100, 100, 35 }));
}

TEST_F (FlashToolDriver, UnknownCommandOrNoToolPathRunsNothingAndDoesNotWait)
{
    EXPECT_EQ (runFlashTool ("flash", "524288", "", "0x60010000", "3"), -1);

    // With an empty path even a known command must stop before a process is started. The empty
    // slice list shows that the command's wait is skipped too, so a caller gets -1 without delay.
    quorlax::toolPath = {};
    EXPECT_EQ (runFlashTool ("keep", "524288", "", "0x60010000", "3"), -1);

    EXPECT_TRUE (tool.calls().empty());
    EXPECT_TRUE (clock.slices().empty());
}

TEST_F (FlashToolDriver, NoUnitOrAUnitOutsideItsBootloaderGivesNoAnswer)
{
    tool.update ([] (auto& s) { s.present = false; });
    EXPECT_EQ (runFlashTool ("keep", "524288", "", "0x60010000", "3"), -1);

    tool.update ([] (auto& s) { s.present = true; s.bootloader = false; });
    EXPECT_EQ (runFlashTool ("keep", "524288", "", "0x60010000", "3"), -1);
    EXPECT_EQ (runFlashTool ("reset", "524288", "", "0x60010000", "3"), -1);

    // The tool was really started for the three commands: -1 here comes from grading what it
    // printed, unlike the case of an unknown command, where nothing runs.
    EXPECT_EQ (tool.calls().size(), 3u);
}

TEST_F (FlashToolDriver, MissingToolGradesMinusOne)
{
    // A path that names no file grades the same -1 as a silent unit. flashToolPresent is what
    // tells the two apart without running anything.
    quorlax::toolPath = tool.folder().getChildFile ("no-such-tool").getFullPathName();
    EXPECT_EQ (runFlashTool ("keep", "524288", "", "0x60010000", "3"), -1);
    EXPECT_FALSE (quorlax::flashToolPresent (quorlax::toolPath));
}

TEST_F (FlashToolDriver, EraseShowsItsMessageWaitsThePauseAndErasesTheRegion)
{
    const auto image = imageFile ("fw.bin", 5000);
    // The region is filled first, so that the 0xFF found later is the work of the erase and not
    // the flash's starting content. ASSERT stops the test here if that write fails.
    ASSERT_EQ (runFlashTool ("write", image.getFullPathName(), "", "0x60010000", "3"), 1);
    // Drops the slices recorded for the write, whose own wait of 3000 ms would otherwise be added
    // to the erase's total below.
    clock.clearSlices();

    juce::StringArray shown;
    quorlax::setFlashToolMessageDisplay ([&shown] (const juce::String& text) { shown.add (text); });

    EXPECT_EQ (runFlashTool ("erase", "4096", "Erasing header data", "0x60010000", "4"), 1);

    EXPECT_EQ (shown, juce::StringArray ("Erasing header data"));
    const auto total = std::accumulate (clock.slices().begin(), clock.slices().end(), 0);
    // With a4 = "4" the pause is 3000 ms, and 4096 / 63 = 65 in whole numbers, so the slices must
    // add up to 3065. The 5000 in the recorded arguments is the tool's own time-out and does not
    // lengthen this wait.
    EXPECT_EQ (total, 3000 + 4096 / 63) << "pause of a4 - 1 seconds, then the wait Q";

    const auto erased = tool.flash (firmwareAddress, 4096);
    EXPECT_TRUE (std::all_of (erased.begin(), erased.end(), [] (unsigned char b) { return b == 0xFF; }));
    // The first byte past the erased region must still hold the image: 4096 * 7 + 3 = 28675, which
    // is 3 modulo 256. The image is 5000 bytes long so that this offset lies inside it.
    EXPECT_EQ (tool.flash (firmwareAddress + 4096, 1)[0], static_cast<unsigned char> (4096 * 7 + 3));
    EXPECT_EQ (tool.calls().back(), args ({ "-u", "-t", "5000", "--", "flash-erase-region", "0x60010000", "4096" }));
}

TEST_F (FlashToolDriver, WriteThenReadBackIntoAFolderThatIsCreatedFirst)
{
    const auto image = imageFile ("firmware_2.01_.bin", 3000);
    EXPECT_EQ (runFlashTool ("write", image.getFullPathName(), "", "0x60010000", "3"), 1);

    const auto readBack = tool.folder().getChildFile ("new folder/local/firmware_2.01.dat");
    // Makes sure that the folder is really absent beforehand; otherwise the read would pass
    // without showing that missing parents are created before the tool writes its file.
    ASSERT_FALSE (readBack.getParentDirectory().exists());
    EXPECT_EQ (runFlashTool ("read", readBack.getFullPathName(), "3000", "0x60010000", "3"), 1);

    EXPECT_EQ (quorlax::readFileBytes (readBack.getFullPathName()), quorlax::readFileBytes (image.getFullPathName()));
}

TEST_F (FlashToolDriver, ScriptedFaultsOfTheUnit)
{
    const auto image = imageFile ("fw.bin", 2048);
    const auto readBack = tool.folder().getChildFile ("fw.dat");

    // The write reaches the unit and comes back with an error status, hence 0. That differs from
    // -1, which stands for no usable answer.
    tool.update ([] (auto& s) { s.writeError = true; });
    EXPECT_EQ (runFlashTool ("write", image.getFullPathName(), "", "0x60010000", "3"), 0);

    // Reading back altered data still grades 1, since the grade follows the status lines and not
    // the content. A caller that wants to verify an image therefore has to compare the files
    // itself, as the next lines do.
    tool.update ([] (auto& s) { s.writeError = false; s.readDiffers = true; });
    EXPECT_EQ (runFlashTool ("write", image.getFullPathName(), "", "0x60010000", "3"), 1);
    EXPECT_EQ (runFlashTool ("read", readBack.getFullPathName(), "2048", "0x60010000", "3"), 1);
    EXPECT_NE (quorlax::readFileBytes (readBack.getFullPathName()), quorlax::readFileBytes (image.getFullPathName()));

    // The earlier fault is cleared in the same step, because the unit's state carries over from
    // one command to the next until it is changed.
    tool.update ([] (auto& s) { s.readDiffers = false; s.silent = "*"; });
    EXPECT_EQ (runFlashTool ("keep", "524288", "", "0x60010000", "3"), -1);
}

TEST_F (FlashToolDriver, ResetTakesTheUnitOutOfItsBootloader)
{
    EXPECT_EQ (runFlashTool ("reset", "524288", "", "0x60010000", "3"), 1);
    EXPECT_FALSE (tool.state().bootloader);
    // The reset changes the simulated unit for later commands as well: the same keep that would
    // have graded 1 before it now gets no answer.
    EXPECT_EQ (runFlashTool ("keep", "524288", "", "0x60010000", "3"), -1);
}

TEST_F (FlashToolDriver, OutputIsGradedAsTheToolPrintsIt)
{
    using namespace std::string_literals;
    const auto log = [] (size_t bytes)
    {
        std::string text;
        while (text.size() < bytes)
            text += "Progress: block of data passed through the link ....................\n";
        return text;
    };
    // The s suffix matters: it builds a std::string with its full length, so the NUL inside
    // survives. Made from a plain literal, the string would end at the NUL and the status line
    // would be lost.
    const auto answer = "Inject command 'get-property'\0\nResponse status = 0 (0x0) Success.\n"s;

    // A NUL must not hide the lines that follow it, so the answer counts whether it stands alone,
    // before the log or after it. In the last row the NUL comes before the mark on the same line,
    // and that output is expected to grade -1.
    const std::pair<std::string, int> outputs[] = {
        { "Response STATUS = 0 (0x0) SUCCESS.\n", 1 },
        { "Response status = 105 (0x69) Flash Program Failed\n", 0 },
        { "garbage without marks\n", -1 },
        { "", -1 },
        // More than the pipe holds before the answer: the answer comes as the tool ends.
        { log (64 * 1024) + "Response status = 0 (0x0) Success.\n", 1 },
        // A NUL before the status lines, in a short output and in one over 64 KiB.
        { answer, 1 },
        { answer + log (100 * 1024), 1 },
        { log (100 * 1024) + answer, 1 },
        { "Response \0status = 0 (0x0) Success.\n"s + log (100 * 1024), -1 },
    };

    for (const auto& [output, grade] : outputs)
    {
        SCOPED_TRACE (juce::String (output.size()) + " bytes: " + juce::String (output.substr (0, 40)));
        tool.setOutputBytes (output);
        EXPECT_EQ (runFlashTool ("keep", "524288", "", "0x60010000", "3"), grade);
    }
}

TEST_F (FlashToolDriver, OutputKeepsAllButOneFinalLineFeed)
{
    tool.setOutput ("Response status = 0 (0x0) Success.\n\n");
    const auto commandLine = juce::StringArray (tool.path(), "-u", "--", "reset");

    // Two line feeds go in and one comes out. The single final line feed is removed as a shell's
    // command substitution would do it, except that further ones are kept.
    const auto output = quorlax::readProcessOutput (commandLine, 10000);
    EXPECT_TRUE (output.exited);
    EXPECT_EQ (output.text, "Response status = 0 (0x0) Success.\n");
}

TEST_F (FlashToolDriver, HangingToolIsEndedAndGradesMinusOne)
{
    // A tool that hangs by itself, and one that first starts a process holding its output open
    // for far longer than the limit: the limit holds for both.
    for (const bool withLingeringProcess : { false, true })
    {
        SCOPED_TRACE (withLingeringProcess ? "with a lingering process" : "alone");
        // Both branches name a string field of the state, so the conditional itself can be
        // assigned to. The value is the tool command that triggers the fault, and get-property is
        // what keep sends.
        tool.update ([withLingeringProcess] (auto& s) { (withLingeringProcess ? s.linger : s.hang) = "get-property"; });
        quorlax::setFlashToolTimeoutMs (UpgraderTest::hangLimitMs);

        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (runFlashTool ("keep", "524288", "", "0x60010000", "3"), -1);
        // Measured in real time, not on the virtual clock. The bound leaves room above the hang
        // limit, yet it fails if the run waits for the tool or its helper to finish by itself.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 8000.0);

        // The tool was ended and reaped (no zombie is left), and whatever it started ended too
        // (by itself it would run far longer).
        ASSERT_FALSE (tool.runProcessIds().empty());
        EXPECT_TRUE (PlexaTest::processGone (tool.runProcessIds().back()));
        if (withLingeringProcess)
        {
            // The list keeps growing over the test, but the first pass leaves no helper behind, so
            // exactly one entry is expected in the second.
            ASSERT_EQ (tool.leftProcessIds().size(), 1u);
            EXPECT_TRUE (PlexaTest::processStopsRunning (tool.leftProcessIds()[0], 5000));
        }

        // The tool was ended: the next command runs normally.
        quorlax::setFlashToolTimeoutMs (0);
        tool.update ([] (auto& s) { s.hang.clear(); s.linger.clear(); });
        EXPECT_EQ (runFlashTool ("keep", "524288", "", "0x60010000", "3"), 1);
    }
}

TEST_F (FlashToolDriver, ShellCharactersReachTheToolAsOnePlainArgument)
{
    // A file whose name a command interpreter would read as commands ("&&", ";", "$(...)", "%").
    const juce::String oddName ("fw 100% && touch pwned; $(touch pwned2) x.bin");
    const auto image = imageFile (oddName, 1024);

    EXPECT_EQ (runFlashTool ("write", image.getFullPathName(), "", "0x60010000", "3"), 1);
    // For write the recorded arguments are -u, --, write-memory, address, path, so index 4 is the
    // path. Equality with the full name shows that spaces and shell characters neither split nor
    // altered it.
    EXPECT_EQ (tool.calls().back()[4], image.getFullPathName());
    EXPECT_EQ (tool.flash (firmwareAddress, 1)[0], 3);

    // Quotes and the rest in the address: one argument, refused by the tool, nothing else runs.
    const juce::String oddAddress ("0x60010000\" ; touch pwned3 & echo %PATH% `touch pwned4`");
    EXPECT_EQ (runFlashTool ("read", tool.folder().getChildFile ("r.dat").getFullPathName(), "16", oddAddress, "3"), -1);
    // For read the address comes before the length and the path, which puts it at index 3.
    EXPECT_EQ (tool.calls().back()[3], oddAddress);

    // A display that does nothing takes the message. The last argument "1" makes the pause 1 - 1 =
    // 0 seconds.
    quorlax::setFlashToolMessageDisplay ([] (const juce::String&) {});
    EXPECT_EQ (runFlashTool ("erase", "16", "x && touch pwned5 ; $(touch pwned6)", "0x60010000", "1"), 1);

    for (auto* name : { "pwned", "pwned2", "pwned3", "pwned4", "pwned5", "pwned6" })
    {
        EXPECT_FALSE (tool.folder().getChildFile (name).exists()) << name;
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile (name).exists()) << name;
    }
}

TEST (FlashToolFiles, WriteCreatesTheFolderAndReplacesTheContent)
{
    const auto folder = PlexaTest::createUniqueTempFolder ("plexa-bytes");
    const auto file = folder.getChildFile ("a/b/image.bin");

    EXPECT_TRUE (quorlax::writeFileBytes (file.getFullPathName(), juce::Array<juce::uint8> (1, 2, 3, 4, 5)));
    // The second content is shorter than the first on purpose: if the old file were overwritten in
    // place without being cut, three stale bytes would remain at its end.
    EXPECT_TRUE (quorlax::writeFileBytes (file.getFullPathName(), juce::Array<juce::uint8> (9, 8)));
    EXPECT_EQ (quorlax::readFileBytes (file.getFullPathName()), juce::Array<juce::uint8> (9, 8));
    // Empty content is a valid write: it succeeds and leaves a file of size 0, not the earlier
    // bytes.
    EXPECT_TRUE (quorlax::writeFileBytes (file.getFullPathName(), {}));
    EXPECT_EQ (file.getSize(), 0);

    // A missing file reads as an empty array, the same value an empty file would give, so callers
    // cannot tell the two apart from the bytes alone.
    EXPECT_TRUE (quorlax::readFileBytes (folder.getChildFile ("missing").getFullPathName()).isEmpty());
    // A relative path is refused. The array here holds a single byte of value 1, not one unset
    // element.
    EXPECT_FALSE (quorlax::writeFileBytes ("relative/name.bin", juce::Array<juce::uint8> (1)));
    folder.deleteRecursively();
}

TEST (FlashToolFamilies, ToolFamilyAndFamilyMembers)
{
    for (int id : { 2054, 2056, 2057, 2058, 2067, 2072, 2073, 2078 })
        EXPECT_TRUE (quorlax::inToolFamily (id)) << id;
    // These ids sit at the edges: 2053, 2059, 2066 and 2079 lie directly beside accepted ones, so
    // a range test that is one too wide fails here.
    for (int id : { 2053, 2059, 2066, 2079, 2000, 94 })
        EXPECT_FALSE (quorlax::inToolFamily (id)) << id;

    // The two lists interleave in number: 2056 is followed by 2067 to 2072, and 2058 by 2073 to
    // 2078. A family is therefore a base code plus a separate run of codes, in ascending order,
    // not one continuous range.
    EXPECT_EQ (quorlax::codesOfFamily (2058), (std::vector<int> { 2058, 2073, 2074, 2075, 2076, 2077, 2078 }));
    EXPECT_EQ (quorlax::codesOfFamily (2056), (std::vector<int> { 2056, 2067, 2068, 2069, 2070, 2071, 2072 }));
}

TEST (FlashToolPath, DefaultSitsInTheResourcesFolderWithThePlatformsFileName)
{
    const auto path = quorlax::defaultToolPath();
   #if JUCE_WINDOWS
    EXPECT_TRUE (path.endsWith ("resources\\Assets\\tools\\win\\blhost.exe"));
   #else
    EXPECT_TRUE (path.endsWith ("resources/Assets/tools/win/blhost"));
   #endif
    // The folder's path ends in "/", so its last character is dropped before comparing; the tool
    // path may have a different separator at that place on Windows.
    EXPECT_TRUE (path.startsWith (quorlax::applicationFolderPath().dropLastCharacters (1)));
    EXPECT_TRUE (quorlax::applicationFolderPath().endsWith ("/"));

    EXPECT_EQ (quorlax::configuredToolPath(), path);
    quorlax::setConfiguredToolPath ("/x/tool");
    EXPECT_EQ (quorlax::configuredToolPath(), "/x/tool");
    // An empty path removes the override and brings the default back. There is no fixture to
    // restore it, so leaving "/x/tool" set would reach later tests in the same process.
    quorlax::setConfiguredToolPath ({});
    EXPECT_EQ (quorlax::configuredToolPath(), path);

    // The shipped program settings may name another tool, relative to the program's folder.
    ProgramSettings::setForTests ("flashTool", "tools/blhost-2");
    // Compared as files, not as strings, so the check is on the resolved location below the
    // program's folder.
    EXPECT_EQ (juce::File (quorlax::configuredToolPath()),
               juce::File (quorlax::applicationFolderPath()).getChildFile ("tools/blhost-2"));
    // Clears the setting for the tests that follow, and shows that an empty value means the
    // default tool again.
    ProgramSettings::setForTests ("flashTool", {});
    EXPECT_EQ (quorlax::configuredToolPath(), path);
}

TEST_F (FlashToolDriver, BootloaderStateIsOneFactForTheToolAndTheUnitsMidiPorts)
{
    VirtualMidiPorts ports (&clock);
    tool.attachMidiPorts (ports, clock, "QUORLAX Taldo-M");
    EXPECT_EQ (quorlax::countProductPorts (2057), 0) << "in its bootloader the unit has no MIDI ports";

    // The tool restarts the unit: its MIDI ports come with the next turn of a wait.
    EXPECT_EQ (runFlashTool ("reset", "524288", "", "0x60010000", "3"), 1);
    EXPECT_EQ (quorlax::countProductPorts (2057), 1);

    // Told over MIDI to enter upgrade mode, it restarts into its bootloader for the tool.
    tool.enterBootloader();
    EXPECT_EQ (quorlax::countProductPorts (2057), 0);
    EXPECT_EQ (runFlashTool ("keep", "524288", "", "0x60010000", "3"), 1);
}

//==============================================================================
// The tool as a process: what it prints, what it holds, what it leaves behind.

TEST (FlashToolOutputKeeper, KeepsAMarkExactlyWhenTheWholeOutputHeldOneWithinABoundedSize)
{
    using quorlax::ToolOutputKeeper;
    const std::string filler (100, 'x');
    const auto noiseLines = [&filler] (size_t bytes)
    {
        std::string text;
        while (text.size() < bytes)
            text += filler + "\n";
        return text;
    };
    const auto longLine = [] (size_t bytes) { return std::string (bytes, '.'); };
    // Three times the tail size, so text placed before this much noise has certainly left the kept
    // tail and must be held some other way.
    constexpr size_t lots = 3 * ToolOutputKeeper::tailBytes;

    // In "mark near the tail's start" the last tailBytes begin 7 bytes into the dots, so the mark
    // lies whole inside the tail. In "many marks before the tail" a marked line is 112 bytes;
    // fifty of them make 5600, more than the 4096 allowed beyond the tail, so keeping them all
    // would fail the size check. "marks far apart" needs both its marks kept to grade 1.
    const std::pair<const char*, std::string> outputs[] = {
        { "short answer",                  "Inject command 'reset'\nResponse status = 0 (0x0) Success.\n" },
        { "answer, then a long log",       "Response status = 0 (0x0) Success.\n" + noiseLines (lots) },
        { "failure, then a long log",      "Response STATUS = 105 (0x69) Flash Program Failed\n" + noiseLines (lots) },
        { "marks far apart",               "response status = 1\n" + noiseLines (lots) + "SUCCESS.\n" + noiseLines (lots) },
        { "marks inside one huge line",    longLine (lots) + "status = 0 Success." + longLine (lots) + "\n" },
        { "mark near the tail's start",    noiseLines (lots) + longLine (ToolOutputKeeper::tailBytes - 4) + "status = 7\n" },
        // The kept tail starts 4 bytes into the mark, and 51 bytes after it on the mark's line.
        { "mark cut by the tail's start",  noiseLines (lots) + "status = 7" + longLine (ToolOutputKeeper::tailBytes - 7) + "\n" },
        { "marked line cut by the tail's start", noiseLines (lots) + "status = 7" + longLine (ToolOutputKeeper::tailBytes + 50) + "\n" },
        { "many marks before the tail",    [&] { std::string t; for (int i = 0; i < 50; ++i) t += "status = 1 " + noiseLines (4000); return t + noiseLines (lots); }() },
        { "success only after many statuses", [&] { std::string t; for (int i = 0; i < 50; ++i) t += "status = 1\n"; return t + "Success.\n" + noiseLines (lots); }() },
        { "long log, answer at the end",   noiseLines (lots) + "Response status = 0 (0x0) Success.\n" },
        { "no marks at all",               noiseLines (lots) },
    };

    for (const auto& [name, whole] : outputs)
    {
        // Handed over in pieces of odd sizes, as a pipe does; marks are cut between pieces.
        for (const size_t piece : { size_t (1), size_t (7), size_t (4093), whole.size() })
        {
            SCOPED_TRACE (juce::String (name) + ", pieces of " + juce::String ((int) piece));
            ToolOutputKeeper keeper (juce::StringArray ("status = ", "Success."));
            // The last piece is usually shorter than the others, and std::min keeps the read
            // inside the string.
            for (size_t at = 0; at < whole.size(); at += piece)
                keeper.append (whole.data() + at, std::min (piece, whole.size() - at));

            const auto kept = keeper.text();
            const auto wholeText = juce::String::fromUTF8 (whole.data(), (int) whole.size());
            EXPECT_EQ (quorlax::gradeFlashToolOutput (kept), quorlax::gradeFlashToolOutput (wholeText));
            EXPECT_EQ (keeper.totalBytes(), (juce::int64) whole.size());

            if (whole.size() <= ToolOutputKeeper::tailBytes)
                EXPECT_EQ (kept, wholeText) << "all of a short output";
            else
            {
                // The tail plus a small allowance for the marks held from earlier output. The
                // limit does not grow with the output, which is at least three times the tail in
                // these cases.
                EXPECT_LT (kept.getNumBytesAsUTF8(), ToolOutputKeeper::tailBytes + 4096);
                EXPECT_TRUE (kept.endsWith (wholeText.getLastCharacters (1000))) << "the end is kept";
            }
        }
    }
}

TEST_F (FlashToolDriver, LongOutputIsKeptWithinABoundOnlyAsMuchAsGradingReads)
{
    // A tool that goes on printing after its answer: the answer decides, the rest is dropped.
    constexpr juce::int64 printed = 2 * 1024 * 1024;
    constexpr int bound = 100 * 1024;
    const auto image = imageFile ("fw.bin", 2048);

    // The script puts the unit into the state for one case. Its command and a1 are run through
    // runFlashTool, and grade is what the answer should give in spite of the noise.
    struct Case { const char* name; std::function<void (FlashToolUnit::State&)> script; const char* command; juce::String a1; int grade; };
    const Case cases[] = {
        { "success", [] (auto&) {}, "keep", "524288", 1 },
        { "the unit's error", [] (auto& s) { s.writeError = true; }, "write", image.getFullPathName(), 0 },
        { "no unit", [] (auto& s) { s.present = false; }, "keep", "524288", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The order counts: the state is reset first, so no fault from the previous case remains,
        // then the case's script runs, then the noise is added. Resetting later would wipe out the
        // script.
        tool.update ([&c] (auto& s) { s = {}; c.script (s); s.noiseBytes = printed; });
        EXPECT_EQ (runFlashTool (c.command, c.a1, "", "0x60010000", "3"), c.grade);

        const auto commandLine = juce::StringArray (tool.path(), "-u", "--", "get-property", "1");
        const auto output = quorlax::readProcessOutput (commandLine, 30000);
        EXPECT_TRUE (output.exited);
        // outputBytes counts what the tool printed, while text holds what was kept. Together the
        // two checks show that 2 MiB were read through to the end and that under 100 KiB remained.
        EXPECT_GE (output.outputBytes, printed);
        EXPECT_LT (output.text.getNumBytesAsUTF8(), (size_t) bound);
    }

    // The answer's line is kept though far more followed it.
    tool.update ([] (auto& s) { s = {}; s.noiseBytes = printed; });
    const auto output = quorlax::readProcessOutput (juce::StringArray (tool.path(), "-u", "--", "reset"), 30000);
    EXPECT_TRUE (output.text.contains ("Response status = 0 (0x0) Success.")) << output.text.substring (0, 300);

    // A tool that prints without end is ended at the limit with no more kept than that.
    tool.update ([] (auto& s) { s = {}; s.flood = "get-property"; });
    const auto flood = quorlax::readProcessOutput (juce::StringArray (tool.path(), "-u", "--", "get-property", "1"),
                                                   UpgraderTest::hangLimitMs);
    // Started but not exited is how a run cut off at the limit looks. The count above the bound
    // shows that more had arrived than may be kept, so the size check on the text has something to
    // prove.
    EXPECT_TRUE (flood.started);
    EXPECT_FALSE (flood.exited);
    EXPECT_GT (flood.outputBytes, (juce::int64) bound);
    EXPECT_LT (flood.text.getNumBytesAsUTF8(), (size_t) bound);
}

TEST_F (FlashToolDriver, ToolGetsNoneOfTheProgramsOpenFilesAndSockets)
{
    // A file and a listening socket the program holds open, as the C runtime and JUCE open them.
    const auto heldFile = tool.folder().getChildFile ("held.txt");
    auto* file = std::fopen (heldFile.getFullPathName().toRawUTF8(), "w");
    ASSERT_NE (file, nullptr);
    juce::StreamingSocket listener;
    // Port 0 lets the system choose a free port, so the test does not clash with another listener.
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));

   #if JUCE_WINDOWS
    // Windows handles are not small numbers that the tool could simply walk through, so it is told
    // which two values to probe.
    tool.setProbedHandles ({ (unsigned long long) _get_osfhandle (_fileno (file)),
                             (unsigned long long) listener.getRawSocketHandle() });
   #endif

    // The file is closed after the run and the socket lives to the end of the test, so both are
    // open while the tool starts and lists what it has.
    tool.update ([] (auto& s) { s.listHandles = "get-property"; });
    const auto output = quorlax::readProcessOutput (juce::StringArray (tool.path(), "-u", "--", "get-property", "1"), 30000);
    std::fclose (file);

    juce::StringArray lines;
    lines.addLines (output.text);
    juce::StringArray open;
    for (const auto& line : lines)
        if (line.startsWith ("open handle "))
            open.add (line.fromFirstOccurrenceOf ("open handle ", false, false).trim());

   #if JUCE_WINDOWS
    EXPECT_EQ (open.joinIntoString (" "), "");
   #else
    EXPECT_EQ (open.joinIntoString (" "), "0 1 2") << "only the standard descriptors";
   #endif
    // The list of open handles may be empty, and so would be that of a tool that failed to run.
    // The grade of 1 shows that the tool ran through to its answer.
    EXPECT_EQ (quorlax::gradeFlashToolOutput (output.text), 1);
}

TEST_F (FlashToolDriver, WhatTheToolStartedEndsWithTheTool)
{
    // A helper that has let go of the tool's output and would run on for long after the tool.
    tool.update ([] (auto& s) { s.leaveChild = "get-property"; });
    EXPECT_EQ (runFlashTool ("keep", "524288", "", "0x60010000", "3"), 1);

    const auto left = tool.leftProcessIds();
    ASSERT_EQ (left.size(), 1u);
    // The helper holds no pipe that could delay the run, so its end is awaited separately, for at
    // most 5000 ms.
    EXPECT_TRUE (PlexaTest::processStopsRunning (left[0], 5000));
}

#if ! JUCE_WINDOWS
TEST_F (FlashToolDriver, WhatTheToolDetachedEndsWithTheToolAndIsReaped)
{
    // A process that left the tool's session and process group: the tool's child, or a daemon
    // whose parent ended while the tool ran. By itself it would run far longer than the tool.
    for (const bool asDaemon : { false, true })
    {
        SCOPED_TRACE (asDaemon ? "daemon" : "detached child");
        // The list of left processes grows over both passes, so the count before the run is taken
        // and one more is expected after it.
        const auto leftBefore = tool.leftProcessIds().size();
        tool.update ([asDaemon] (auto& s) { (asDaemon ? s.daemonChild : s.detachChild) = "get-property"; });
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (runFlashTool ("keep", "524288", "", "0x60010000", "3"), 1);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 8000.0) << "it was ended, not waited for";
        tool.update ([] (auto& s) { s.daemonChild.clear(); s.detachChild.clear(); });

        const auto left = tool.leftProcessIds();
        ASSERT_EQ (left.size(), leftBefore + 1);
        // Checked at once and without a waiting time, unlike the helper in the test above: the run
        // must have ended and reaped the process before it returned.
        EXPECT_TRUE (PlexaTest::processGone (left.back())) << "ended and reaped when the run returns";
    }
}
#endif

TEST_F (FlashToolDriver, ToolEndedAtTheLimitFailedWhateverItPrinted)
{
    // It answers with success, closes its output and hangs until it is ended.
    tool.update ([] (auto& s) { s.answerThenHang = "get-property"; });
    quorlax::setFlashToolTimeoutMs (UpgraderTest::hangLimitMs);

    // The printed text alone would grade 1. The time-out overrides it, and timedOut is how a
    // caller tells this -1 from a unit that did not answer.
    const auto run = quorlax::runFlashToolCommand ("keep", "524288", "", "0x60010000", "3");
    EXPECT_EQ (run.grade, -1);
    EXPECT_TRUE (run.timedOut);
}

TEST_F (FlashToolDriver, ToolThatCannotBeRunIsReportedAsNotStartedNotAsNoAnswer)
{
    // A file in the tool's place that is no program this system runs.
    const auto notAProgram = tool.fileThatIsNoProgram();
    quorlax::toolPath = notAProgram.getFullPathName();

    const auto output = quorlax::readProcessOutput (juce::StringArray (quorlax::toolPath, "-u", "--", "reset"), 30000);
    EXPECT_FALSE (output.started);
    EXPECT_EQ (output.startFailure, quorlax::ToolStartFailure::cannotRun);

    const auto run = quorlax::runFlashToolCommand ("keep", "524288", "", "0x60010000", "3");
    // The grade is the same -1 as for a silent unit, so notStarted carries the difference, and
    // flashToolStartProblem turns it into the text for the user.
    EXPECT_EQ (run.grade, -1);
    EXPECT_FALSE (run.timedOut);
    EXPECT_EQ (run.notStarted, quorlax::ToolStartFailure::cannotRun);
    EXPECT_TRUE (quorlax::flashToolStartProblem (run.notStarted).startsWith ("The flashing tool could not be started"));

    // A tool that runs and prints nothing is a unit that does not answer, as before.
    quorlax::toolPath = tool.path();
    tool.update ([] (auto& s) { s.present = false; });
    EXPECT_EQ (quorlax::runFlashToolCommand ("keep", "524288", "", "0x60010000", "3").notStarted,
               quorlax::ToolStartFailure::none);
}

#if ! JUCE_WINDOWS
TEST_F (FlashToolDriver, ToolTheSystemRefusesToStartIsReportedWithThatReason)
{
    // The account may start only so many processes: the run's own first, then the tool inside it.
    const auto atProcessLimit = [] (rlim_t processes)
    {
        const rlimit limit { processes, processes };
        ASSERT_EQ (setrlimit (RLIMIT_NPROC, &limit), 0);

        // If it did start, echo would print text that grades 1, so a start that slipped past the
        // limit could not be mistaken for a refusal.
        const auto output = quorlax::readProcessOutput (juce::StringArray ("/bin/echo", "status = 0 Success."), 30000);
        EXPECT_FALSE (output.started);
        EXPECT_FALSE (output.exited);
        EXPECT_EQ (output.startFailure, quorlax::ToolStartFailure::systemLimit);
        EXPECT_TRUE (quorlax::flashToolStartProblem (output.startFailure).contains ("Close some programs"));
    };

    // Root is not held to the limit: the child acts as an account of its own, whose only process
    // it is, so the limit counts exactly the run's processes. Otherwise only a limit of none is sure.
    if (PlexaTest::otherAccount())
    {
        // The user id lies between 61000 and 64999 and is derived from the process id, so test
        // programs running side by side seldom share an account and its process count.
        const PlexaTest::OtherAccount own { static_cast<uid_t> (61000 + getpid() % 4000), 61000 };
        // The child itself counts as one process. A limit of 1 thus refuses the first process the
        // run creates; a limit of 2 lets that one start and refuses the tool inside it.
        for (const rlim_t processes : { 1, 2 })
        {
            SCOPED_TRACE (processes == 1 ? "the run's first process refused" : "the tool's process refused");
            PlexaTest::runAs (own, [&] { atProcessLimit (processes); });
        }
    }
    else
    {
        PlexaTest::runInChildProcess ([&] { atProcessLimit (0); });
    }
}

TEST_F (FlashToolDriver, ToolsOutputIsReadWhicheverStandardDescriptorsTheProgramRunsWithout)
{
    // A program started by a launcher or a service may lack any of its standard descriptors: the
    // pipes and files of a run then take their numbers.
    tool.update ([] (auto& s) { s.listHandles = "get-property"; });
    const auto commandLine = juce::StringArray (tool.path(), "-u", "--", "get-property", "1");
    // The seven non-empty subsets of the three descriptors, so that a pipe can land on each of the
    // numbers 0, 1 and 2, alone or together with others.
    const std::vector<int> closedSets[] = { { 0 }, { 1 }, { 2 }, { 0, 1 }, { 0, 2 }, { 1, 2 }, { 0, 1, 2 } };

    for (const auto& closed : closedSets)
    {
        juce::StringArray names;
        for (const auto fd : closed)
            names.add (juce::String (fd));
        SCOPED_TRACE ("without " + names.joinIntoString (", ").toStdString());

        // Done in a child process, so that closing descriptors cannot disturb the test program's
        // own input and output.
        PlexaTest::runInChildProcess ([&]
        {
            // The test's own output is put back before anything is checked.
            int saved[3];
            for (int fd = 0; fd < 3; ++fd)
                saved[fd] = fcntl (fd, F_DUPFD_CLOEXEC, 100);
            for (const auto fd : closed)
                close (fd);

            const auto output = quorlax::readProcessOutput (commandLine, 30000);

            // Puts back all three, also those that were not closed, which is harmless. Failed
            // checks print to these descriptors, so this comes before the first EXPECT.
            for (int fd = 0; fd < 3; ++fd)
                dup2 (saved[fd], fd);

            EXPECT_TRUE (output.started);
            EXPECT_TRUE (output.exited) << "the run was not ended early";
            EXPECT_EQ (quorlax::gradeFlashToolOutput (output.text), 1) << output.text;
            juce::StringArray lines, open;
            lines.addLines (output.text);
            for (const auto& line : lines)
                if (line.startsWith ("open handle "))
                    open.add (line.fromFirstOccurrenceOf ("open handle ", false, false).trim());
            // Sorted because the order in which the tool lists its descriptors is not part of what
            // is checked.
            open.sort (false);
            EXPECT_EQ (open.joinIntoString (" "), "0 1 2") << "the standard descriptors, and only those";
        });
    }
}
#endif
