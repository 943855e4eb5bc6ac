#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace juce
{
    class Colour;
    class ComponentPeer;
}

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

    // The user's own application-data folder (JUCE's userApplicationDataDirectory: the roaming
    // AppData folder on Windows, ~/.config elsewhere), where the settings file falls back to when
    // the common one cannot be written. Tests redirect it too.
    juce::File userApplicationDataFolder();

    // The folder for downloaded firmware and prepared images, which only this user can write: the
    // folder "Quorlax\TaldoM\Work" of the user's local application-data folder on Windows, the
    // folder "Quorlax/TaldoM/Work" of the user's application-data folder elsewhere (made private by
    // createPrivateFolder).
    juce::File workFolder();

    // Creates the folder (and its parents) for this user alone: mode 0700 where the system has
    // modes; on Windows it keeps the permissions it inherits from the user's own folder. Fails when
    // the path is a link, not a folder, or another user's folder.
    juce::Result createPrivateFolder (const juce::File& folder);

    // True when the path itself is a symbolic link (a reparse point on Windows), wherever it leads.
    bool isLink (const juce::File& file);

    // Creates a new, empty file that only this user can read and write. Fails when anything is
    // already there, a link included, so nothing is ever written through a planted link.
    bool createNewPrivateFile (const juce::File& file);

    // The folder that holds the single-instance lock and hand-over pipe (not used on Windows, whose
    // named pipes are per session): $XDG_RUNTIME_DIR when it is a folder owned by this user with
    // mode 0700, else the folder "Quorlax/TaldoM/instance" of the user's application-data folder,
    // made 0700. An empty File when neither is a folder that only this user can reach.
    juce::File privateInstanceFolder();

    // True for a real folder (not a link) owned by this user that no one else can read or enter.
    bool isPrivateFolder (const juce::File& folder);

    // True for a named pipe (not a link) owned by this user.
    bool isOwnPipe (const juce::File& file);

    // True when the pipe that JUCE's NamedPipe would open under this name is a pair of named pipes
    // of this user's (always on Windows, whose pipes are not files), so that connecting to it
    // touches no other kind of file. Waits up to waitMs for the pair to be made; false at once
    // when either name is taken by anything else.
    bool isOwnPipePair (const juce::String& pipeName, int waitMs);

    // Makes a named pipe with mode 0600, replacing whatever had that name; false on failure.
    bool makePrivatePipe (const juce::File& file);

    // An exclusive lock held on a file for the object's lifetime; the file is made with mode 0600
    // and must be a plain file of this user's. Not used on Windows.
    class FileLock final
    {
    public:
        enum class Outcome { taken, heldElsewhere, unsafe };

        explicit FileLock (const juce::File& file);
        ~FileLock();

        Outcome outcome() const noexcept { return result; }

    private:
        int handle = -1;
        Outcome result = Outcome::unsafe;

        JUCE_DECLARE_NON_COPYABLE (FileLock)
    };

    // Redirects both folders for tests; an empty File restores the platform's own.
    void setFolderOverrideForTests (const juce::File& folder);

    // Reads a whole regular file (links followed) in one block. Devices, pipes and sockets are
    // refused without blocking on them, and so is a file of more than maxBytes.
    enum class FileRead { ok, notRegularFile, tooLarge, failed };
    FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& contents);

    // Redirects the user's application-data folder for tests; an empty File restores it.
    void setUserFolderOverrideForTests (const juce::File& folder);

    // Gives a window's native surface a backdrop: the display server fills with this colour any
    // part of the window beyond what the program paints, where the window manager keeps the window
    // larger than its content (a maximised window whose content keeps its own size), so nothing
    // stale shows there. Only X11 windows need it; elsewhere nothing happens.
    void setWindowBackdrop (juce::ComponentPeer& peer, juce::Colour colour);

    // Turns the desktop's screen saver off (false) or back on (true), as the firmware upgrade does
    // while it writes. Nothing happens where there is no desktop to ask (no display on Linux),
    // where the desktop's own call would crash.
    void setScreenSaverEnabled (bool enabled);

    // Tests: every switch goes to this function instead of the desktop; an empty one restores it.
    void setScreenSaverSwitchForTests (std::function<void (bool)> onSwitch);
}
