#include "upgrader/ServerNameLookup.h"

#include <mutex>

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
        std::mutex& lookupLock()
        {
            static std::mutex lock;
            return lock;
        }

        ServerNameLookup& lookupInPlace()
        {
            static ServerNameLookup lookup;
            return lookup;
        }

        juce::String withoutBrackets (const juce::String& host)
        {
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
        if (name.isEmpty())
            return result;

        addrinfo hints {};
        hints.ai_family = AF_UNSPEC;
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

            if (raw != nullptr && inet_ntop (info->ai_family, raw, text, sizeof (text)) != nullptr)
                result.addresses.addIfNotAlreadyThere (juce::String (text));
        }

        freeaddrinfo (found);
        result.found = ! result.addresses.isEmpty();
        return result;
    }

    ServerNameLookupResult lookUpServerName (const juce::String& host)
    {
        ServerNameLookup lookup;
        {
            const std::lock_guard<std::mutex> lock (ServerNameLookupImpl::lookupLock());
            lookup = ServerNameLookupImpl::lookupInPlace();
        }

        return lookup != nullptr ? lookup (host) : systemServerNameLookup (host);
    }

    ServerNameLookup setServerNameLookup (ServerNameLookup lookup)
    {
        const std::lock_guard<std::mutex> lock (ServerNameLookupImpl::lookupLock());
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
