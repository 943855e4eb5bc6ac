#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <string>

namespace Platform::Saving
{
    // A temporary file made beside the target, by a name of the program's own form.
    struct TemporaryFile
    {
        int fd = -1;          // open for reading and writing; -1 when none could be made
        std::string name;
        int error = 0;        // why none could be made
    };

    // Makes a new, private (0600) temporary file for the target's name in the folder, locked for
    // as long as it is open. Another save's removal of leftovers may take the file between its
    // making and its lock; then the name is gone and another one is tried. A file system without
    // locks (EOPNOTSUPP, ENOLCK) is saved to without one.
    TemporaryFile makeTemporaryFile (int folder, const std::string& targetName);

    // Removes the leftovers of interrupted saves of the target: names of exactly the program's
    // form that are regular files of this user's, passing over any that a running save holds
    // locked. A folder that cannot be listed (written but not read) keeps them.
    void removeLeftovers (int folder, const std::string& targetName);

    // True when the name in the folder still leads to the file open at fd.
    bool stillNamed (int folder, const std::string& name, int fd);

    // Removes the name when it still leads to the file open at fd.
    void removeIfStillNamed (int folder, const std::string& name, int fd);
}
#endif
