#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
namespace Platform::Saving
{
    // Writes the whole content of the synced private copy at copyFd into the file at targetFd
    // from its start, cuts the file to that size and syncs it: 0, or the error that stopped it
    // (the file may then hold part of the new content; the copy holds all of it).
    int writeInPlace (int copyFd, int targetFd);
}
#endif
