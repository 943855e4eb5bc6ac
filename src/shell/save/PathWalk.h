#pragma once

#include "shell/save/Descriptor.h"

#if ! JUCE_WINDOWS
 #include <string>
 #include <sys/stat.h>

namespace Platform::Saving
{
    // Where a save goes: the real folder (open), the name in it, and what is there now.
    struct WalkEnd
    {
        Descriptor folder;        // not valid when the path was refused or could not be followed
        std::string folderPath;   // the real folder's path, with no link in it
        std::string name;
        bool exists = false;
        struct stat info {};
        juce::String refusal;     // why the target was refused, for the user
        int error = 0;            // what the system reported when the path could not be followed
    };

    // Follows the path as the system does, one name at a time, from the real folder that holds
    // each one; a link is read and its target followed from there, and in a world-writable folder
    // with the sticky bit only a link of this user's or of the folder's owner is followed. Each
    // folder is opened without following a link, so one swapped in after its look is looked at
    // again. The end must be a regular file or not exist yet. followLast false: a link at the end
    // is the file itself.
    WalkEnd walkPath (const std::string& path, bool followLast);

    // "<path> is not a regular file ..." for a special file found at the end.
    juce::String notRegularFile (const std::string& path);
}
#endif
