#pragma once

#include "upgrader/ToolProcess.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

// The flashing-tool driver: the only code that runs the bootloader host tool. One of five commands
// (keep, erase, write, read, reset) becomes the tool's argument list; the tool runs as a child
// process of its own (no command interpreter), its standard output is read until it ends and graded
// 1 (the tool reported success), 0 (it answered without success) or -1 (no answer, an unknown
// command, no tool path, or a tool that could not start or had to be ended at the time limit).
// Message thread only; a run blocks the message thread until the tool ends.
namespace quorlax
{
    // The tool's full path for the current upgrade window; empty means every command grades -1.
    extern juce::String toolPath;

    // The folder that holds the running executable, followed by "/".
    juce::String applicationFolderPath();

    // The tool's place in the resources folder beside the executable, with the platform's own file
    // name ("blhost.exe" on Windows, "blhost" elsewhere).
    juce::String defaultToolPath();

    // The tool-path setting that each upgrade window takes into toolPath: the path set here, else
    // the shipped program settings' "flashTool" (relative to the program's folder), else the
    // default. Setting an empty text goes back to the shipped setting.
    juce::String configuredToolPath();
    void setConfiguredToolPath (const juce::String& path);

    // How long one tool run may take before it is ended and graded -1: enough for the largest
    // erase (16.7 s of the tool's own time-out) and a write of a whole image, with a margin.
    constexpr int defaultFlashToolTimeoutMs = 60000;
    int flashToolTimeoutMs();
    void setFlashToolTimeoutMs (int ms);   // 0 or less: the default

    // Where the erase's message goes (the upgrade window's progress text). Empty: nowhere.
    void setFlashToolMessageDisplay (std::function<void (const juce::String&)> display);

    // One command as the tool takes it: the arguments after the tool's path, and the wait after it.
    struct FlashToolCommand
    {
        juce::StringArray arguments;
        int waitMs = 0;
    };

    // The tool's arguments for a command (compared without regard to case) and a1 to a4; nothing
    // for an unknown command. windowsForm writes image paths with backslashes.
    std::optional<FlashToolCommand> flashToolCommand (const juce::String& command, const juce::String& a1,
                                                      const juce::String& a2, const juce::String& a3,
                                                      const juce::String& a4, bool windowsForm);

    // The erase's time-out for the tool (T) and the wait after it (Q), from the length text a1.
    struct EraseTimes { int toolTimeoutMs; int waitMs; };
    EraseTimes eraseTimes (const juce::String& lengthText);

    // The text the erase shows before it starts: the message with its "&&echo" pieces as lines
    // (an empty "&&echo." as an empty line); an empty message gives the standard warning.
    juce::String eraseMessageText (const juce::String& message);

    // That text on one line, for a one-line display: its non-empty lines joined by two blanks.
    juce::String eraseMessageOnOneLine (const juce::String& text);

    // 1 when the output holds "status = " and "Success.", 0 with "status = " only, else -1
    // (case ignored).
    int gradeFlashToolOutput (const juce::String& output);

    // Runs a program (commandLine[0]) with its arguments (see runToolProcess) and collects its
    // standard output, with one final line feed removed: all of it, or for a long output what
    // grading reads (the lines with the marks and the output's end). A program that has not
    // ended after timeoutMs is ended; it did not exit then, whatever it printed.
    struct ProcessOutput : ToolProcessResult
    {
        juce::String text;
        juce::int64 outputBytes = 0;   // how much the program printed in all
    };
    ProcessOutput readProcessOutput (const juce::StringArray& commandLine, int timeoutMs);

    // Runs one command of the tool; see above for the result.
    int runFlashTool (const juce::String& command, const juce::String& a1, const juce::String& a2,
                      const juce::String& a3, const juce::String& a4);

    // The same run, telling also whether the tool had to be ended for running too long, or could
    // not be started at all (its grade is then -1), so that neither is taken for a unit that does
    // not answer.
    struct FlashToolRun
    {
        int grade = -1;
        bool timedOut = false;
        ToolStartFailure notStarted = ToolStartFailure::none;
    };
    FlashToolRun runFlashToolCommand (const juce::String& command, const juce::String& a1, const juce::String& a2,
                                      const juce::String& a3, const juce::String& a4);

    // What the user reads about a tool that could not be started; empty for none.
    juce::String flashToolStartProblem (ToolStartFailure failure);

    // The run's grade; a tool that could not be started leaves what the user reads about it in
    // startProblem (left as it was otherwise), so that it is not taken for a missing unit.
    int runFlashTool (const juce::String& command, const juce::String& a1, const juce::String& a2,
                      const juce::String& a3, const juce::String& a4, juce::String& startProblem);

    // True when a file exists at the path.
    bool flashToolPresent (const juce::String& path);

    // The whole file as bytes (empty when it cannot be read); writing creates the folder and the
    // file, replaces its content and is true when every byte was written.
    juce::Array<juce::uint8> readFileBytes (const juce::String& path);
    bool writeFileBytes (const juce::String& path, juce::Array<juce::uint8> bytes);

    // Products upgraded through the flashing tool: 2054 to 2058 and 2067 to 2078.
    bool inToolFamily (int productId);

    // The product ids from 2056 to 2078 of a family (see upgradeFamily), ascending.
    std::vector<int> codesOfFamily (int familyId);
}
