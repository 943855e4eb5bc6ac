#pragma once

#include "shell/save/Descriptor.h"

#if ! JUCE_WINDOWS
 #include <string>
 #include <sys/stat.h>

namespace Platform::Saving
{
    // The existing file a save is about to change, opened without following a link.
    struct OpenTarget
    {
        Descriptor fd;          // for writing when writable, else for reading; not valid when refused
        bool writable = false;  // the content may be written into the file itself
        struct stat info {};    // of the file opened
        juce::String refusal;   // why the file may not be saved, for the user
        int error = 0;          // what the system reported when it could not be opened
    };

    // Opens the file at name in the folder as the save needs it. The system's own answer to an
    // open for writing says whether the user may change it: a read-only file, or one locked
    // immutable or append-only, is refused by its name and its lock; a special file put in its
    // place is refused too. A program running from it (ETXTBSY) may still be replaced.
    OpenTarget openTarget (int folder, const std::string& name, const std::string& path);
}
#endif
