/*
 * Resolves a host to numeric addresses on a detached thread, so that whoever waits for the answer
 * can leave early. start() hands back state that the thread also holds, and wait() sleeps on it
 * until run stores an answer or abandon() sets its flag. A separate process-wide lock guards the
 * replaceable lookup, which start() copies before it runs. The loopback test works on the address
 * text alone.
 */
#include "upgrader/ServerNameLookup.h"

#include <mutex>
#include <system_error>
#include <thread>

#if JUCE_WINDOWS
 #include <winsock2.h>
 #include <ws2tcpip.h>
#else
 #include <arpa/inet.h>
 #include <netdb.h>
 #include <sys/socket.h>
#endif

namespace quorlax
{
    namespace ServerNameLookupImpl
    {
        // Never destroyed: a lookup may still be asked for while the program's static objects go.
        std::mutex& lookupLock()
        {
            static auto* lock = new std::mutex;
            return *lock;
        }

        ServerNameLookup& lookupInPlace()
        {
            static auto* lookup = new ServerNameLookup;
            return *lookup;
        }

        ServerNameLookup currentLookup()
        {
            // Held just for the copy: the lookup itself runs unlocked, so a slow one does not hold
            // up setServerNameLookup.
            const std::lock_guard<std::mutex> lock (lookupLock());
            return lookupInPlace();
        }

        juce::String withoutBrackets (const juce::String& host)
        {
            // Both brackets must be there: "[::1]" gives "::1", while "[::1" comes back unchanged.
            return host.startsWithChar ('[') && host.endsWithChar (']') ? host.substring (1, host.length() - 1) : host;
        }

       #if JUCE_WINDOWS
        // Windows sockets must be started once per process before the first lookup.
        void startSockets()
        {
            static const bool started = []
            {
                WSADATA data;
                return WSAStartup (MAKEWORD (2, 2), &data) == 0;
            }();
            juce::ignoreUnused (started);
        }
       #endif
    }

    ServerNameLookupResult systemServerNameLookup (const juce::String& host)
    {
        using namespace ServerNameLookupImpl;
       #if JUCE_WINDOWS
        startSockets();
       #endif

        ServerNameLookupResult result;
        const auto name = withoutBrackets (host);
        // Also catches "[]", which is empty once its brackets are off.
        if (name.isEmpty())
            return result;

        addrinfo hints {};
        hints.ai_family = AF_UNSPEC;
        // Without a socket type the system may list the same address once for each type.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;

        if (getaddrinfo (name.toRawUTF8(), nullptr, &hints, &found) != 0 || found == nullptr)
            return result;

        for (auto* info = found; info != nullptr; info = info->ai_next)
        {
            char text[INET6_ADDRSTRLEN] = {};
            const void* raw = nullptr;

            if (info->ai_family == AF_INET)
                raw = &reinterpret_cast<const sockaddr_in*> (info->ai_addr)->sin_addr;
            else if (info->ai_family == AF_INET6)
                raw = &reinterpret_cast<const sockaddr_in6*> (info->ai_addr)->sin6_addr;

            // Other address families leave raw null and are skipped. Duplicates are dropped
            // without changing the system's order.
            if (raw != nullptr && inet_ntop (info->ai_family, raw, text, sizeof (text)) != nullptr)
                result.addresses.addIfNotAlreadyThere (juce::String (text));
        }

        freeaddrinfo (found);
        result.found = ! result.addresses.isEmpty();
        return result;
    }

    //==============================================================================
    std::shared_ptr<PendingServerNameLookup> PendingServerNameLookup::start (const juce::String& host)
    {
        auto pending = std::make_shared<PendingServerNameLookup>();
        // Captures by value: the shared pointer keeps the mutex and flags alive after the
        // requester has let go, and a later swap does not affect this lookup.
        auto run = [pending, host, lookup = ServerNameLookupImpl::currentLookup()]
        {
            // Runs before the lock is taken, so abandon() can get the mutex while the lookup is
            // blocked.
            auto result = lookup != nullptr ? lookup (host) : systemServerNameLookup (host);
            const std::lock_guard<std::mutex> lock (pending->mutex);
            pending->answer = std::move (result);
            pending->answered = true;
            pending->changed.notify_all();
        };

        try
        {
            // Passes a copy of run, so the original can still be called below if the thread is
            // refused.
            std::thread (run).detach();
        }
        catch (const std::system_error&)
        {
            run();   // no thread to be had: the lookup is made here, as it cannot be left
        }

        return pending;
    }

    bool PendingServerNameLookup::wait (ServerNameLookupResult& result)
    {
        std::unique_lock<std::mutex> lock (mutex);
        // Testing the flags means an answer or abandonment that came before this wait is not
        // missed.
        changed.wait (lock, [this] { return answered || abandoned; });
        // Abandonment wins even when an answer is in too; result is then left untouched.
        if (abandoned)
            return false;

        result = answer;
        return true;
    }

    void PendingServerNameLookup::abandon()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        abandoned = true;
        changed.notify_all();
    }

    ServerNameLookup setServerNameLookup (ServerNameLookup lookup)
    {
        const std::lock_guard<std::mutex> lock (ServerNameLookupImpl::lookupLock());
        // The swap leaves the previous lookup in the parameter, ready to be returned.
        std::swap (ServerNameLookupImpl::lookupInPlace(), lookup);
        return lookup;
    }

    bool isLoopbackAddress (const juce::String& numericAddress)
    {
        auto address = ServerNameLookupImpl::withoutBrackets (numericAddress).toLowerCase();

        if (address.startsWith ("::ffff:"))
            address = address.substring (7);

        if (address == "::1" || address == "0:0:0:0:0:0:0:1")
            return true;

        const auto parts = juce::StringArray::fromTokens (address, ".", {});
        if (parts.size() != 4)
            return false;

        for (const auto& part : parts)
            if (part.isEmpty() || ! part.containsOnly ("0123456789") || part.length() > 3 || part.getIntValue() > 255)
                return false;

        return parts[0] == "127";
    }
}
