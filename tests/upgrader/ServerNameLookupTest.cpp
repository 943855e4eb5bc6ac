#include "upgrader/FirmwareServer.h"
#include "upgrader/ServerNameLookup.h"

#include <gtest/gtest.h>

namespace ServerNameLookupTest
{
    // A request looks up the host as the system's resolver takes it: a bracketed address without
    // its brackets, and never with the port. The lookup in place answers nothing, so no request
    // goes further.
    TEST (ServerNameLookup, ARequestLooksUpTheBareHost)
    {
        const struct { const char* address; const char* host; } cases[] = {
            { "http://[::1]:8080/taldo_m_2.07.bin", "::1" },
            { "http://[::1]/", "::1" },
            { "https://[2001:db8::7]/fw/firmware.xml", "2001:db8::7" },
            { "https://[::ffff:127.0.0.1]:8443?x=1", "::ffff:127.0.0.1" },
            { "https://firmware.example.com:8443/a.bin", "firmware.example.com" },
            { "http://127.0.0.1:8080#top", "127.0.0.1" },
        };

        juce::StringArray asked;
        const auto previous = quorlax::setServerNameLookup ([&asked] (const juce::String& host)
        {
            asked.add (host);
            return quorlax::ServerNameLookupResult();
        });

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.address);
            asked.clear();

            for (const auto kind : { quorlax::ServerRequest::Kind::check, quorlax::ServerRequest::Kind::transfer })
            {
                quorlax::ServerRequest request (c.address, kind);
                EXPECT_FALSE (request.open (juce::Time::getMillisecondCounterHiRes() + 10000.0));
                EXPECT_EQ (request.failureReason(), "the server's name could not be looked up");
            }

            EXPECT_EQ (asked, juce::StringArray (c.host, c.host));
        }

        quorlax::setServerNameLookup (previous);
    }

    // The system's lookup takes a numeric address with or without brackets; this machine's own
    // addresses are all it is asked about.
    TEST (ServerNameLookup, TheSystemsLookupTakesBracketsOrNone)
    {
        const struct { const char* host; const char* address; } cases[] = {
            { "::1", "::1" },
            { "[::1]", "::1" },
            { "127.0.0.1", "127.0.0.1" },
            { "[]", nullptr },
            { "", nullptr },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.host);
            const auto found = quorlax::systemServerNameLookup (c.host);
            EXPECT_EQ (found.found, c.address != nullptr);
            EXPECT_EQ (found.addresses, c.address != nullptr ? juce::StringArray (c.address) : juce::StringArray());
        }
    }
}
