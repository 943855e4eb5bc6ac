#pragma once

#include <juce_core/juce_core.h>

// Programming one image file into a unit that waits in its bootloader, through the flashing tool:
// the image is checked and copied into the work folder (plainly, or spread with zero blocks), the
// region is erased, the copy written, the memory read back into a file of fixed name and compared
// byte for byte with the image; then the unit is restarted, or its header erased after a bad
// write. Message thread only; every tool command blocks it while it runs.
namespace quorlax
{
    // The texts a programming run ends with.
    namespace ProgramMessages
    {
        constexpr const char* noImage = "No firmware file!";
        constexpr const char* emptyImage = "The firmware file is empty!";
        constexpr const char* imageTooLarge = "The firmware file is too large for this unit!";
        constexpr const char* cannotPrepare = "Cannot create firmware file!";
        constexpr const char* cannotPrepareReadBack = "Cannot prepare the read-back file!";
        constexpr const char* cancelled = "Cancelled before programming!";
        constexpr const char* eraseFailed = "Erase failed!";
        constexpr const char* writeFailed = "Write firmware failed!";
        constexpr const char* toolTimedOut = "The flashing tool did not answer in time!";
        constexpr const char* readFailed = "Read failed!";
        constexpr const char* checkFailed = "check failed!";
        constexpr const char* wrongData = "Wrote wrong data!";
        constexpr const char* resetFailed = "OK. But reset failed!";
    }

    // How a run ended.
    enum class ProgramOutcome
    {
        written,      // written and read back identical (and restarted when asked)
        resetFailed,  // written and read back identical, but the restart failed
        refused,      // the image or a work file could not be used: no tool command ran
        cancelled,    // cancelled before the erase: no tool command ran
        noAnswer,     // nothing answered the erase: no unit waits in its bootloader
        timedOut,     // the tool did not end in time; nothing more was sent
        notStarted,   // the tool could not be started; nothing more was sent
        failed        // the unit answered, but the image is not in its memory as it should be
    };

    struct ProgramResult
    {
        ProgramOutcome outcome;
        juce::Result result;
    };

    // Programs the image file at imagePath (at most maxImageBytes long) at the memory address
    // (decimal or "0x" hexadecimal text, passed to the tool unchanged). spread writes the spread
    // copy; reset restarts the unit after a good write and erases its header after a bad one. The
    // erase shows eraseMessage with a pause of pauseCount - 1 seconds before it runs.
    // Everything is checked before anything is erased. Only a cancel before the erase stops it:
    // once erased, the run goes on to its end.
    ProgramResult programImageFile (const juce::String& imagePath, bool spread, const juce::String& address,
                                    bool reset, const juce::String& eraseMessage, int pauseCount,
                                    juce::int64 maxImageBytes);

    // The copies that are written, in the work folder under prefix (a folder of the work folder,
    // such as "local/"): named after the source's file name with the suffix before its extension,
    // characters other than letters, digits, ".", "_" and "-" made "_". The path of the copy, or
    // an empty text when it could not be made (nothing is left at its path then).
    juce::String prepareImageCopy (const juce::String& sourcePath, const juce::String& prefix, const juce::String& suffix);
    juce::String prepareSpreadImage (const juce::String& sourcePath, const juce::String& prefix, const juce::String& suffix);

    // The spread layout: every whole block of 1016 bytes followed by 1016 zero bytes, then the
    // remaining tail unchanged.
    juce::Array<juce::uint8> spreadImageBytes (const juce::Array<juce::uint8>& image);

    // The file the memory is read back into: always the same, "local/readback.dat" in the work folder.
    juce::File readBackFile();
}
