/*
 * Stands between the tests and the system's name lookup: the host's spelling is judged first, then
 * each address the system finds for it.
 */
#include "support/LoopbackOnly.h"

#include <gtest/gtest.h>

namespace PlexaTest
{
    quorlax::ServerNameLookupResult loopbackOnlyNameLookup (const juce::String& host)
    {
        // An IPv6 host may come in brackets, which are cut off: "[::1]" has length 5, so substring
        // (1, 4) leaves "::1".
        const auto bare = host.startsWithChar ('[') ? host.substring (1, host.length() - 1) : host;
        const bool numeric = bare.isNotEmpty() && bare.toLowerCase().containsOnly ("0123456789abcdef.:");

        if (! numeric && ! bare.equalsIgnoreCase ("localhost"))
        {
            ADD_FAILURE() << "a request to the firmware server went to \"" << host << "\", which is not this machine";
            return {};
        }

        auto found = quorlax::systemServerNameLookup (bare);
        for (const auto& address : found.addresses)
        {
            if (! quorlax::isLoopbackAddress (address))
            {
                ADD_FAILURE() << "a request to the firmware server went to " << address << ", which is not this machine";
                return {};
            }
        }

        // An empty address list passes the loop and is returned as it came.
        return found;
    }

    void installLoopbackOnlyNameLookup()
    {
        quorlax::setServerNameLookup (loopbackOnlyNameLookup);
    }
}
