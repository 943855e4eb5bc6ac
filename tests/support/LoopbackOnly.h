#pragma once

#include "upgrader/ServerNameLookup.h"

// No test may reach beyond this machine. The test runner puts this lookup in front of every request
// to the firmware server: it looks up only "localhost" and numeric addresses, and fails the running
// test (and the request) for any other name, or for any address that is not this machine's loopback.
namespace PlexaTest
{
    quorlax::ServerNameLookupResult loopbackOnlyNameLookup (const juce::String& host);

    void installLoopbackOnlyNameLookup();
}
