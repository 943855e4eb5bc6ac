#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// The name lookup that every request to the firmware server makes before it connects: it tells a
// name that cannot be looked up from a server that does not answer, and gives the addresses the
// connection probe uses. Tests put their own lookup in its place.
namespace quorlax
{
    struct ServerNameLookupResult
    {
        bool found = false;
        juce::StringArray addresses;    // numeric addresses, as the system gives them
    };

    using ServerNameLookup = std::function<ServerNameLookupResult (const juce::String& host)>;

    // A lookup on a thread of its own, which a request waits for and may leave when it is stopped:
    // the system's lookup cannot be interrupted. The thread owns all it touches (its copy of the
    // lookup in place, this shared state), so one still running when the program ends meets none
    // of the objects that the program's exit destroys.
    class PendingServerNameLookup final
    {
    public:
        // Starts looking the host up (a name, or a numeric address with or without brackets)
        // through the lookup in place. Any thread.
        static std::shared_ptr<PendingServerNameLookup> start (const juce::String& host);

        // Waits for the answer (true), or until abandon() is called (false). Any thread.
        bool wait (ServerNameLookupResult& result);

        // Ends the wait at once; the lookup runs on unseen. Any thread.
        void abandon();

    private:
        std::mutex mutex;
        std::condition_variable changed;
        bool answered = false;
        bool abandoned = false;
        ServerNameLookupResult answer;
    };

    // The system's own lookup (getaddrinfo).
    ServerNameLookupResult systemServerNameLookup (const juce::String& host);

    // Puts a lookup in place of the system's (nullptr: the system's again); returns the one it replaced.
    ServerNameLookup setServerNameLookup (ServerNameLookup lookup);

    // True for a numeric address of this machine's loopback (127.0.0.0/8, ::1, ::ffff:127.x.x.x).
    bool isLoopbackAddress (const juce::String& numericAddress);
}
