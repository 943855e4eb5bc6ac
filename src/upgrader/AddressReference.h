#pragma once

#include <juce_core/juce_core.h>

// How a reference to another address (a redirect's Location) is read against the address that
// gave it, as every web client reads one.
namespace quorlax
{
    // The address that reference leads to from base (an absolute address): an absolute reference
    // stands as it is, "//host/..." takes base's scheme, "/path" base's scheme and host, a query or
    // fragment alone keeps base's path (and its query, for a fragment alone), and a relative path
    // is taken from base's folder; "." and ".." segments are worked out in the result's path.
    juce::String resolveAddressReference (const juce::String& base, const juce::String& reference);
}
