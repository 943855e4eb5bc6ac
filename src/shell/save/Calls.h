#pragma once

#include "shell/FileReplacement.h"

#if ! JUCE_WINDOWS
namespace Platform::Saving
{
    // The system calls of the save in force now: the real ones, or a test's.
    FileReplacement::SystemCalls& calls();

    // fsync that is tried again when a signal cuts it short; 0 or the error.
    int syncDescriptor (int fd);
}
#endif
