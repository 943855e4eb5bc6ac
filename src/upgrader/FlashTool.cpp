/*
 * Turns a command name and up to four texts into one run of the flashing tool and a grade from its
 * printed output. A run goes through runFlashToolCommand: flashToolCommand builds the arguments,
 * readProcessOutput starts the tool and collects its text, and gradeFlashToolOutput looks for two
 * marks in it. toolPath must be filled before a run, because the run reads it and not the
 * configured setting. The setting, the time limit and the message display live in statics that the
 * setters replace for later runs.
 */
#include "upgrader/FlashTool.h"

#include "shell/FileReplacement.h"
#include "shell/ProgramSettings.h"
#include "unitlink/Wait.h"
#include "upgrader/FirmwareCatalogue.h"
#include "upgrader/ToolProcess.h"


namespace quorlax
{
    juce::String toolPath;

    namespace FlashToolDriver
    {
        // Caps the length only for the time calculation in eraseTimes: 1052672 / 63 gives 16709
        // ms, the longest time an erase is granted.
        constexpr int maxEraseLength = 1052672;
        constexpr int minEraseToolTimeoutMs = 5000;
        constexpr int shortWaitMs = 235;
        constexpr int writeWaitMs = 3000;
        constexpr int maxPauseCount = 60;
        constexpr const char* toolSettingKey = "flashTool";
        // Both marks serve twice, for grading and for choosing which lines of a long output are
        // kept, so the two uses must share these constants.
        constexpr const char* statusMark = "status = ";
        constexpr const char* successMark = "Success.";
        constexpr const char* standardEraseMessage = "DO NOT CLOSE the command-line windows during firmware update!";

        // A static inside a function is built at its first use, so code that runs during program
        // start can already call this. The reference lets the setter assign through it.
        juce::String& toolPathSetting()
        {
            static juce::String path;
            return path;
        }

        int& timeoutSetting()
        {
            static int ms = defaultFlashToolTimeoutMs;
            return ms;
        }

        // The stored function stays until another replaces it, so whatever it captures must live
        // that long.
        std::function<void (const juce::String&)>& messageDisplay()
        {
            static std::function<void (const juce::String&)> display;
            return display;
        }

        // An image path as the tool gets it: backslashes in the Windows form.
        juce::String imagePath (const juce::String& path, bool windowsForm)
        {
            return windowsForm ? path.replaceCharacter ('/', '\\') : path;
        }
    }

    juce::String applicationFolderPath()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory().getFullPathName();
        // The path of a root folder already ends with its slash, and a second one is not added.
        return folder.endsWithChar ('/') ? folder : folder + "/";
    }

    juce::String defaultToolPath()
    {
       #if JUCE_WINDOWS
        constexpr const char* toolFileName = "blhost.exe";
       #else
        constexpr const char* toolFileName = "blhost";
       #endif

        // Only the path is put together here; whether a file is there is checked when the tool is
        // run. The "win" folder is part of the path on every platform.
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory()
                   .getChildFile ("resources").getChildFile ("Assets").getChildFile ("tools")
                   .getChildFile ("win").getChildFile (toolFileName).getFullPathName();
    }

    juce::String configuredToolPath()
    {
        if (const auto& path = FlashToolDriver::toolPathSetting(); path.isNotEmpty())
            return path;

        // The shipped settings may name another tool; a relative path is taken from the program's folder.
        const auto shipped = ProgramSettings::get (FlashToolDriver::toolSettingKey);
        // getChildFile returns an absolute path unchanged, so the shipped setting may also name a
        // tool outside the program's folder.
        if (shipped.isNotEmpty())
            return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory()
                       .getChildFile (shipped).getFullPathName();

        return defaultToolPath();
    }

    void setConfiguredToolPath (const juce::String& path)
    {
        // Changes the setting alone: toolPath keeps its value until someone assigns it from
        // configuredToolPath.
        FlashToolDriver::toolPathSetting() = path;
    }

    int flashToolTimeoutMs()
    {
        return FlashToolDriver::timeoutSetting();
    }

    void setFlashToolTimeoutMs (int ms)
    {
        FlashToolDriver::timeoutSetting() = ms > 0 ? ms : defaultFlashToolTimeoutMs;
    }

    void setFlashToolMessageDisplay (std::function<void (const juce::String&)> display)
    {
        FlashToolDriver::messageDisplay() = std::move (display);
    }

    EraseTimes eraseTimes (const juce::String& lengthText)
    {
        // Reads leading decimal digits, so a text without a number counts as 0 and gives a tool
        // time-out of 5000 ms with no wait after it.
        auto n = lengthText.getLargeIntValue();
        // A negative or too large length gets the longest time, not the shortest. Only the times
        // are limited: the tool still receives the length text as it was given.
        if (n < 0 || n > FlashToolDriver::maxEraseLength)
            n = FlashToolDriver::maxEraseLength;

        // One millisecond for every 63 bytes. "4096" gives q = 65, so the tool gets 5000 ms and
        // the wait is 65 ms; "528384" gives 8387 ms for both. The minimum applies below 315000
        // bytes.
        const auto q = static_cast<int> (n / 63);
        return { juce::jmax (q, FlashToolDriver::minEraseToolTimeoutMs), q };
    }

    // The texts change meaning with the command: a1 is the length for an erase but the image path
    // for a write or read, a2 is the message for an erase but the length for a read, and a3 is the
    // address for all three. a4 only sets the pause before an erase, so it is not used here.
    std::optional<FlashToolCommand> flashToolCommand (const juce::String& command, const juce::String& a1,
                                                      const juce::String& a2, const juce::String& a3,
                                                      const juce::String&, bool windowsForm)
    {
        using FlashToolDriver::imagePath;
        const auto name = command.toLowerCase();

        if (name == "keep")
            return FlashToolCommand { juce::StringArray ("-u", "--", "get-property", "1"), FlashToolDriver::shortWaitMs };

        if (name == "erase")
        {
            const auto times = eraseTimes (a1);
            // The tool wants the address before the length. With a1 "4096" and a3 "0x60010000" the
            // arguments are -u -t 5000 -- flash-erase-region 0x60010000 4096.
            return FlashToolCommand { juce::StringArray ("-u", "-t", juce::String (times.toolTimeoutMs), "--",
                                                         "flash-erase-region", a3, a1),
                                      times.waitMs };
        }

        if (name == "write")
            return FlashToolCommand { juce::StringArray ("-u", "--", "write-memory", a3, imagePath (a1, windowsForm)),
                                      FlashToolDriver::writeWaitMs };

        if (name == "read")
            return FlashToolCommand { juce::StringArray ("-u", "--", "read-memory", a3, a2, imagePath (a1, windowsForm)),
                                      FlashToolDriver::shortWaitMs };

        if (name == "reset")
            return FlashToolCommand { juce::StringArray ("-u", "--", "reset"), FlashToolDriver::shortWaitMs };

        return std::nullopt;
    }

    juce::String eraseMessageText (const juce::String& message)
    {
        if (message.isEmpty())
            return FlashToolDriver::standardEraseMessage;

        // The message was written for a console: "&&echo." starts an empty line, "&&echo text"
        // another line. Nothing of it is run; other pieces are shown as they are.
        juce::StringArray pieces;
        pieces.addTokens (message, "&", {});
        // Splitting at every "&" leaves an empty piece inside each "&&", which must go or it would
        // show as an extra line. Pieces made of blanks are kept. "Erasing&&echo.&&echo Wait"
        // becomes "Erasing", an empty line and "Wait".
        pieces.removeEmptyStrings (false);

        juce::StringArray lines;
        for (int i = 0; i < pieces.size(); ++i)
        {
            auto piece = pieces[i];
            if (i == 0)
            {
                // The first piece is the message itself, so an "echo" at its start is text and
                // stays.
                lines.add (piece.trimEnd());
                continue;
            }

            piece = piece.trim();
            if (piece.startsWithChar ('@'))
                piece = piece.substring (1);

            // The trim above has cut "echo " down to "echo", hence the separate test for the bare
            // word. Requiring a dot or blank after it keeps a word such as "echoes" whole.
            if (piece.startsWithIgnoreCase ("echo."))
                lines.add (piece.substring (5).trim());
            else if (piece.startsWithIgnoreCase ("echo ") || piece.equalsIgnoreCase ("echo"))
                lines.add (piece.substring (4).trim());
            else
                lines.add (piece);
        }

        return lines.joinIntoString ("\n");
    }

    juce::String eraseMessageOnOneLine (const juce::String& text)
    {
        juce::StringArray lines;
        lines.addLines (text);
        lines.trim();
        lines.removeEmptyStrings();
        return lines.joinIntoString ("  ");
    }

    int gradeFlashToolOutput (const juce::String& output)
    {
        // Without the status mark the output is no answer, even if it holds "Success."; empty
        // output therefore grades -1.
        if (! output.containsIgnoreCase (FlashToolDriver::statusMark))
            return -1;

        return output.containsIgnoreCase (FlashToolDriver::successMark) ? 1 : 0;
    }

    ProcessOutput readProcessOutput (const juce::StringArray& commandLine, int timeoutMs)
    {
        ProcessOutput result;

        if (commandLine.isEmpty() || ! flashToolPresent (commandLine[0]))
            return result;

        // Grading reads only the two marks: the output is kept within a fixed size around them.
        ToolOutputKeeper output (juce::StringArray (FlashToolDriver::statusMark, FlashToolDriver::successMark));
        // Assigns only the inherited part of the result; the text and the byte count come from the
        // keeper afterwards.
        static_cast<ToolProcessResult&> (result) = runToolProcess (commandLine, timeoutMs, output);
        result.outputBytes = output.totalBytes();
        result.text = output.text();
        if (result.text.endsWithChar ('\n'))
            result.text = result.text.dropLastCharacters (1);

        return result;
    }

    int runFlashTool (const juce::String& command, const juce::String& a1, const juce::String& a2,
                      const juce::String& a3, const juce::String& a4)
    {
        return runFlashToolCommand (command, a1, a2, a3, a4).grade;
    }

    int runFlashTool (const juce::String& command, const juce::String& a1, const juce::String& a2,
                      const juce::String& a3, const juce::String& a4, juce::String& startProblem)
    {
        const auto run = runFlashToolCommand (command, a1, a2, a3, a4);
        // A run that does start does not clear the text, so a caller that reuses the variable must
        // empty it first.
        if (run.notStarted != ToolStartFailure::none)
            startProblem = flashToolStartProblem (run.notStarted);
        return run.grade;
    }

    FlashToolRun runFlashToolCommand (const juce::String& command, const juce::String& a1, const juce::String& a2,
                                      const juce::String& a3, const juce::String& a4)
    {
        if (toolPath.isEmpty())
            return {};

       #if JUCE_WINDOWS
        constexpr bool windowsForm = true;
       #else
        constexpr bool windowsForm = false;
       #endif

        const auto tool = flashToolCommand (command, a1, a2, a3, a4, windowsForm);
        if (! tool)
            return {};

        const auto name = command.toLowerCase();

        if (name == "erase")
        {
            // Before an erase the user gets a moment to read the message in the window.
            if (auto& display = FlashToolDriver::messageDisplay())
                display (eraseMessageText (a2));

            // The pause is one second less than the count: "3" waits 2 s, "1" or a text without a
            // number waits not at all, and "100" is held to 60 s.
            const auto pause = juce::jlimit (0, FlashToolDriver::maxPauseCount, a4.getIntValue() - 1);
            if (pause > 0)
                NsTaldo::waitMs (static_cast<float> (pause * 1000));
        }

        // The folder for the read's output file is made before the tool starts. juce::File expects
        // an absolute path, so a relative one is left alone.
        if (name == "read" && juce::File::isAbsolutePath (a1))
            juce::File (a1).getParentDirectory().createDirectory();

        auto commandLine = tool->arguments;
        commandLine.insert (0, toolPath);
        const auto output = readProcessOutput (commandLine, flashToolTimeoutMs());

        // Comes before the result is looked at, so a failed or ended run is followed by the same
        // wait as a good one.
        NsTaldo::waitMs (static_cast<float> (tool->waitMs));

        // Text from a tool that did not exit is ignored, even if it reports success. Having
        // started without exiting means it was ended at the limit, so started doubles as timedOut.
        if (! output.exited)
            return { -1, output.started, output.startFailure };

        return { gradeFlashToolOutput (output.text), false };
    }

    juce::String flashToolStartProblem (ToolStartFailure failure)
    {
        switch (failure)
        {
            case ToolStartFailure::systemLimit:
                return "The flashing tool could not be started: the system refused to start another program. "
                       "Close some programs (or ask your administrator to raise this account's limit of running "
                       "programs), then try again.";
            case ToolStartFailure::cannotRun:
                return "The flashing tool could not be started: the file in its place cannot be run on this "
                       "system. Install the program again, then try again.";
            case ToolStartFailure::none:
                break;
        }
        return {};
    }

    bool flashToolPresent (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
    }

    juce::Array<juce::uint8> readFileBytes (const juce::String& path)
    {
        // An empty file and an unreadable one give the same empty array, so a caller cannot tell
        // them apart.
        juce::Array<juce::uint8> bytes;

        if (! juce::File::isAbsolutePath (path))
            return bytes;

        // The braces matter: with round brackets this line would declare a function.
        juce::FileInputStream in { juce::File (path) };
        if (! in.openedOk())
            return bytes;

        juce::MemoryBlock block;
        in.readIntoMemoryBlock (block);
        bytes.addArray (static_cast<const juce::uint8*> (block.getData()), static_cast<int> (block.getSize()));
        return bytes;
    }

    bool writeFileBytes (const juce::String& path, juce::Array<juce::uint8> bytes)
    {
        if (! juce::File::isAbsolutePath (path))
            return false;

        const juce::File file (path);
        // Also succeeds when the folder is already there.
        if (! file.getParentDirectory().createDirectory())
            return false;

        return Platform::FileReplacement::writeWhole (file, bytes.getRawDataPointer(), (size_t) bytes.size()).wasOk();
    }

    bool inToolFamily (int productId)
    {
        return (productId >= 2054 && productId <= 2058) || (productId >= 2067 && productId <= 2078);
    }

    std::vector<int> codesOfFamily (int familyId)
    {
        std::vector<int> codes;
        // Starts at 2056, so 2054 and 2055 are never listed although inToolFamily accepts them.
        // Ids 2059 to 2066 are tried too, and upgradeFamily alone decides on them. A family
        // without members gives an empty list.
        for (int id = 2056; id <= 2078; ++id)
            if (upgradeFamily (id) == familyId)
                codes.push_back (id);
        return codes;
    }
}
