#pragma once

#include <juce_core/juce_core.h>

// The program's platform choices, kept in one place: which operating system we are on, where the
// settings and work folders live, and whether MIDI output is paced. Everything else in the program
// asks here instead of testing the platform itself.
namespace Platform
{
    // JUCE's operating-system type (SystemStats::OperatingSystemType).
    int operatingSystemType();

    // Operating-system type minus 0x200 on Windows (7 or more: Windows 10 or later, whose MIDI
    // output to the units must be paced). Elsewhere the unit's USB-MIDI link needs the same pacing,
    // so other platforms report the Windows 10 value.
    int osIndex();

    // The machine-wide application-data folder: "C:\ProgramData" on Windows, JUCE's equivalent
    // elsewhere. Tests redirect it (and the work folder) into a temporary folder.
    juce::File commonApplicationDataFolder();

    // The folder for downloaded firmware and prepared images ("c:\ProgramData\" on Windows).
    juce::File workFolder();

    // The name of the pipe through which a second start reaches the running instance, made from a
    // per-user key. Windows keeps named pipes in a namespace of its own; elsewhere the pipe is a
    // pair of files in the user's private runtime folder (or the user's application-data folder).
    juce::String instancePipeName (const juce::String& key);

    // Redirects both folders for tests; an empty File restores the platform's own.
    void setFolderOverrideForTests (const juce::File& folder);

    // Reads a whole regular file (links followed) in one block. Devices, pipes and sockets are
    // refused without blocking on them, and so is a file of more than maxBytes.
    enum class FileRead { ok, notRegularFile, tooLarge, failed };
    FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& contents);

    // Gives `target` the access permissions of `source`, so a file written through a temporary file
    // keeps the mode of the one it replaces. Nothing where the system keeps no such mode (Windows)
    // or when source does not exist.
    void copyFileMode (const juce::File& source, const juce::File& target);
}
