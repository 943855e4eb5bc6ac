#pragma once

#include "upgrader/ServerNameLookup.h"
#include "support/LoopbackOnly.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if ! JUCE_WINDOWS
 #include <arpa/inet.h>
 #include <fcntl.h>
 #include <netinet/in.h>
 #include <poll.h>
 #include <sys/socket.h>
 #include <unistd.h>
#endif

// Servers, and a name lookup, that hold a request in one phase of its way to the server: the
// lookup, the connection or the handshake, for the tests of a stop in each.
namespace ServerStopTest
{
    constexpr const char* heldName = "held-lookup.test";

    // A name lookup that does not answer for heldName until released (or the object goes, or 5 s
    // have passed), and fails it then; every other name goes to the test runner's loopback-only lookup.
    class HeldNameLookup final
    {
    public:
        HeldNameLookup()
        {
            previous = quorlax::setServerNameLookup ([state = state] (const juce::String& host)
            {
                if (host != heldName)
                    return PlexaTest::loopbackOnlyNameLookup (host);

                // Held for a few seconds at most, so a step that waits for it still ends.
                std::unique_lock<std::mutex> lock (state->mutex);
                ++state->entered;
                state->wake.wait_for (lock, std::chrono::seconds (5), [&state] { return state->released; });
                return quorlax::ServerNameLookupResult();
            });
        }

        ~HeldNameLookup()
        {
            release();
            quorlax::setServerNameLookup (previous);
        }

        int entered() const
        {
            std::lock_guard<std::mutex> lock (state->mutex);
            return state->entered;
        }

        void release()
        {
            {
                std::lock_guard<std::mutex> lock (state->mutex);
                state->released = true;
            }
            state->wake.notify_all();
        }

    private:
        struct State
        {
            std::mutex mutex;
            std::condition_variable wake;
            int entered = 0;
            bool released = false;
        };

        std::shared_ptr<State> state = std::make_shared<State>();
        quorlax::ServerNameLookup previous;
    };

    // Takes connections and never says a word: a TLS client waits for the server's hello forever.
    class SilentServer final
    {
    public:
        SilentServer()
        {
            if (listener.createListener (0, "127.0.0.1"))
                worker = std::thread ([this]
                {
                    while (! stopping)
                        if (auto* client = listener.waitForNextConnection())
                        {
                            std::lock_guard<std::mutex> lock (mutex);
                            clients.emplace_back (client);
                        }
                });
        }

        ~SilentServer()
        {
            stopping = true;
            listener.close();
            if (worker.joinable())
                worker.join();
            std::lock_guard<std::mutex> lock (mutex);
            for (auto& c : clients)
                c->close();
        }

        int port() const { return listener.getBoundPort(); }

        int taken() const
        {
            std::lock_guard<std::mutex> lock (mutex);
            return (int) clients.size();
        }

    private:
        juce::StreamingSocket listener;
        std::atomic<bool> stopping { false };
        std::thread worker;
        mutable std::mutex mutex;
        std::vector<std::unique_ptr<juce::StreamingSocket>> clients;
    };

#if ! JUCE_WINDOWS
    // A listening socket whose queue of connections is full and never taken: the system drops
    // every further connection attempt unanswered, as a host that is not there does.
    class UntakenListener final
    {
    public:
        UntakenListener()
        {
            listenFd = socket (AF_INET, SOCK_STREAM, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            socklen_t length = sizeof (address);

            if (listenFd < 0 || bind (listenFd, reinterpret_cast<sockaddr*> (&address), length) != 0
                || listen (listenFd, 0) != 0 || getsockname (listenFd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
                return;

            boundPort = ntohs (address.sin_port);
            for (int i = 0; i < 4; ++i)
                fillers.push_back (startConnection());
        }

        ~UntakenListener()
        {
            for (auto fd : fillers)
                if (fd >= 0)
                    close (fd);
            if (listenFd >= 0)
                close (listenFd);
        }

        int port() const { return boundPort; }

        // Whether one more connection attempt goes unanswered here (the system may handle a full
        // queue otherwise).
        bool dropsConnections()
        {
            if (boundPort == 0)
                return false;

            const auto fd = startConnection();
            pollfd p { fd, POLLOUT, 0 };
            const bool answered = poll (&p, 1, 300) > 0;
            close (fd);
            return ! answered;
        }

    private:
        int startConnection() const
        {
            const auto fd = socket (AF_INET, SOCK_STREAM, 0);
            fcntl (fd, F_SETFL, fcntl (fd, F_GETFL) | O_NONBLOCK);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            address.sin_port = htons ((uint16_t) boundPort);
            connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address));
            return fd;
        }

        int listenFd = -1;
        int boundPort = 0;
        std::vector<int> fillers;
    };
#endif
}
