/*
 * Checks how the flashing tool's command line is built and how its output is read, kept and
 * graded. Output bytes go into a ToolOutputKeeper, either directly in pieces or through
 * readRunOutput from a pipe, and the text it keeps is graded by gradeFlashToolOutput. The tests
 * hold the grade steady whatever the size of the pieces and however much log surrounds the answer.
 */
#include "upgrader/FlashTool.h"
#include "upgrader/ToolProcess.h"

#include <gtest/gtest.h>

#include <string>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <unistd.h>
#endif

// The tool runner's own parts: the Windows command line, how the output is read and kept.
namespace ToolProcessTest
{
juce::StringArray argumentList (std::initializer_list<const char*> list)
{
    juce::StringArray arguments;
    for (auto* argument : list)
        arguments.add (argument);
    return arguments;
}

// Lines without a mark, at least the given size in all.
std::string logLines (size_t bytes)
{
    const std::string line = "Progress: block of data passed through the link ....................\n";
    std::string text;
    while (text.size() < bytes)
        text += line;
    return text;
}

// The keeper is given the texts that grading depends on, so that a line with one of them survives
// a long log.
quorlax::ToolOutputKeeper gradedKeeper()
{
    return quorlax::ToolOutputKeeper (juce::StringArray ("status = ", "Success."));
}

TEST (ToolProcessCommandLine, QuotesSoTheWindowsArgumentParserGetsEachArgumentBack)
{
    // Quotes appear only around an argument that is empty or contains a space or a quote.
    // Backslashes are doubled only in front of a quote: two before an inner quote become four plus
    // one for the quote itself, and a trailing one is doubled before the closing quote. Characters
    // such as % and & stay as they are.
    const std::pair<juce::StringArray, const char*> cases[] = {
        { argumentList ({ "C:\\Program Files\\t\\blhost.exe", "-u", "--", "reset" }), "\"C:\\Program Files\\t\\blhost.exe\" -u -- reset" },
        { argumentList ({ "t.exe", "" }), "t.exe \"\"" },
        { argumentList ({ "t.exe", "a\"b" }), "t.exe \"a\\\"b\"" },
        { argumentList ({ "t.exe", "c:\\dir with space\\" }), "t.exe \"c:\\dir with space\\\\\"" },
        { argumentList ({ "t.exe", "a\\\\\"b c" }), "t.exe \"a\\\\\\\\\\\"b c\"" },
        { argumentList ({ "t.exe", "c:\\plain\\path", "100%", "x&&y" }), "t.exe c:\\plain\\path 100% x&&y" },
    };

    for (const auto& [arguments, line] : cases)
    {
        SCOPED_TRACE (line);
        EXPECT_EQ (quorlax::windowsCommandLine (arguments), juce::String (line));
    }
}

TEST (ToolProcessOutputKeeper, ANulDropsTheRestOfItsLinePieceWhateverTheOutputsLength)
{
    using quorlax::ToolOutputKeeper;
    using namespace std::string_literals;
    // Three times what the keeper holds as its tail, so an answer before this log survives only
    // through its marks.
    const auto lots = logLines (3 * ToolOutputKeeper::tailBytes);

    // The bytes a line is read in: a piece of 511 bytes ends without a line feed.
    const auto firstPiece = std::string (100, 'x') + "\0"s + std::string (410, 'y');

    struct Case { const char* name; std::string output; int grade; const char* shortText; };
    // Dropping the rest of a line takes its line feed too, which is why the first expected text
    // runs two lines together. Grades: 1 for success, 0 for a status without success, -1 for no
    // status at all.
    const Case cases[] = {
        { "NUL on a line before the answer", "Inject command 'reset'\0 ignored\nResponse status = 0 (0x0) Success.\n"s, 1,
          "Inject command 'reset'Response status = 0 (0x0) Success.\n" },
        { "NUL on lines of their own", "\0\n\0\nResponse status = 0 (0x0) Success.\n"s, 1,
          "Response status = 0 (0x0) Success.\n" },
        { "NUL before the marks of the answer's line", "Response \0status = 0 (0x0) Success.\n"s, -1, "Response " },
        { "NUL between the marks", "Response status = 105 (0x69) \0Success.\n"s, 0, "Response status = 105 (0x69) " },
        { "marks in the piece after a NUL's piece", firstPiece + "status = 0 Success.\n", 1, nullptr },
        { "marks later in a NUL's piece", std::string (100, 'x') + "\0"s + std::string (300, 'y') + "status = 0 Success.\n", -1, nullptr },
    };

    for (const auto& c : cases)
    {
        // The same bytes alone, after a long log, and before one.
        const std::pair<const char*, std::string> shapes[] = {
            { "short", c.output },
            { "after a long log", lots + c.output },
            { "before a long log", c.output + lots },
        };

        for (const auto& [shape, whole] : shapes)
        {
            // Single bytes and sevens split marks, NULs and line ends across calls; the result has
            // to match that of one single append.
            for (const size_t piece : { size_t (1), size_t (7), whole.size() })
            {
                SCOPED_TRACE (juce::String (c.name) + ", " + shape + ", pieces of " + juce::String ((int) piece));
                auto keeper = gradedKeeper();
                for (size_t at = 0; at < whole.size(); at += piece)
                    keeper.append (whole.data() + at, std::min (piece, whole.size() - at));

                EXPECT_EQ (quorlax::gradeFlashToolOutput (keeper.text()), c.grade);
                EXPECT_EQ (keeper.totalBytes(), (juce::int64) whole.size()) << "every byte printed counts";
                // The exact text is compared for the short shape alone, since a long output is not
                // kept whole.
                if (whole.size() == c.output.size() && c.shortText != nullptr)
                {
                    EXPECT_EQ (keeper.text(), juce::String (c.shortText));
                }
            }
        }
    }
}

#if ! JUCE_WINDOWS
TEST (ToolProcessOutputReading, WhatTheOutputHoldsAfterTheRunIsOverIsRead)
{
    // The run is over after some looks while more than one read's worth of output waits in the
    // pipe: a long log, then the answer.
    const auto printed = logLines (64 * 1024) + "Response status = 0 (0x0) Success.\n";

    for (const int looksBeforeTheEnd : { 0, 1, 3 })
    {
        SCOPED_TRACE (looksBeforeTheEnd);
        int ends[2];
        ASSERT_EQ (pipe (ends), 0);
        // Nobody reads while the test writes, so the pipe has to hold all of the output, a little
        // over 64 KB, or the write below would block for good.
        if (fcntl (ends[1], F_SETPIPE_SZ, 256 * 1024) < 0)
        {
            close (ends[0]);
            close (ends[1]);
            GTEST_SKIP() << "the system does not let a pipe hold the whole output";
        }

        ASSERT_EQ (write (ends[1], printed.data(), printed.size()), (ssize_t) printed.size());
        // With the writing end closed, the reader meets the end of the output after the last byte
        // instead of waiting for more.
        close (ends[1]);

        int looks = 0;
        auto keeper = gradedKeeper();
        // The callback says whether the run is over. With 3 it answers no three times and yes on
        // the fourth look; with 0 the run is over at the first look, while all of the output is
        // still unread.
        const bool overInTime = quorlax::readRunOutput (ends[0], 10000, [&] { return looks++ >= looksBeforeTheEnd; }, keeper);
        close (ends[0]);

        EXPECT_TRUE (overInTime);
        EXPECT_EQ (keeper.totalBytes(), (juce::int64) printed.size());
        EXPECT_EQ (quorlax::gradeFlashToolOutput (keeper.text()), 1);
    }
}
#endif
}
