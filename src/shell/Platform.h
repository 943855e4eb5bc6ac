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

    // The folder for downloaded firmware and prepared images: "c:\ProgramData\" on Windows, the
    // user's own application-data folder elsewhere (made private by createPrivateFolder).
    juce::File workFolder();

    // Creates the folder (and its parents) for this user alone: mode 0700 where the system has
    // modes; on Windows it keeps the permissions it inherits. Fails when the path is a link, not a
    // folder, or (where ownership is known) another user's folder.
    juce::Result createPrivateFolder (const juce::File& folder);

    // True when the path itself is a symbolic link (a reparse point on Windows), wherever it leads.
    bool isLink (const juce::File& file);

    // Creates a new, empty file that only this user can read and write. Fails when anything is
    // already there, a link included, so nothing is ever written through a planted link.
    bool createNewPrivateFile (const juce::File& file);

    // The name of the pipe through which a second start reaches the running instance, made from a
    // per-user key. Windows keeps named pipes in a namespace of its own; elsewhere the pipe is a
    // pair of files in the user's private runtime folder (or the user's application-data folder).
    juce::String instancePipeName (const juce::String& key);

    // Redirects both folders for tests; an empty File restores the platform's own.
    void setFolderOverrideForTests (const juce::File& folder);
}
