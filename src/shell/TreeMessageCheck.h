#pragma once

#include <juce_core/juce_core.h>

// Checks a serialised juce::ValueTree (ValueTree::writeToStream) before it is read back: the data
// must be complete, nest trees and arrays no deeper than maxDepth, and announce no more
// properties, children, array elements or bytes than the data can hold. ValueTree::readFromData
// reads such data in time and memory that grow with its size only, whereas an unchecked message
// could make it recurse until the stack is gone or reserve and loop for billions of entries.
namespace TreeMessageCheck
{
    constexpr int defaultMaxDepth = 32;

    bool isSafeToRead (const void* data, size_t size, int maxDepth = defaultMaxDepth);
}
