#pragma once

// The Windows system headers, trimmed and without the min/max macros that would break std::min and
// juce::jmin. Include this in place of <windows.h>; it is empty on other systems.
#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#endif
