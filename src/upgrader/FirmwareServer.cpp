/*
 * Holds the limits and address rules for talking to the firmware server, and the switch that
 * settles whether work is stopped or hands over its result. Addresses are taken apart by hand and
 * refused at the first doubt, for the configured base as well as for redirect targets. In
 * ServerCancel one mutex guards both the state and the request in progress, so of a stop and a
 * commit the first wins and the other is told so.
 */
#include "upgrader/FirmwareServer.h"
#include "shell/ProgramSettings.h"

#include <mutex>

namespace quorlax
{
    ServerLimits& serverLimits()
    {
        // Shared by the whole program and handed out by reference without a lock.
        static ServerLimits limits;
        return limits;
    }

    juce::String firmwareServerBase()
    {
        const auto base = ProgramSettings::get (ProgramSettings::firmwareServerKey).trim();

        if (base.isEmpty() || ! isAllowedServerAddress (base))
            return {};

        return base.endsWithChar ('/') ? base : base + "/";
    }

    void setFirmwareServerBase (const juce::String& base)
    {
        ProgramSettings::setForTests (ProgramSettings::firmwareServerKey, base);
    }

    bool isAllowedServerAddress (const juce::String& address)
    {
        for (auto c : address)
            if (c <= ' ' || c == 0x7f)
                return false;

        // Refuses both a missing separator (-1) and an empty scheme (0).
        const auto schemeEnd = address.indexOf ("://");
        if (schemeEnd <= 0)
            return false;

        const auto scheme = address.substring (0, schemeEnd).toLowerCase();
        auto authority = address.substring (schemeEnd + 3);
        const auto authorityEnd = authority.indexOfAnyOf ("/?#");
        if (authorityEnd >= 0)
            authority = authority.substring (0, authorityEnd);

        // In "a@b" the real host is b, and some parsers read a backslash as a slash; either could
        // make the host checked here differ from the one connected to.
        if (authority.isEmpty() || authority.containsChar ('@') || authority.containsChar ('\\'))
            return false;

        juce::String host, port;
        if (authority.startsWithChar ('['))
        {
            // An IPv6 host contains colons itself, so it ends at the bracket, not at the first
            // colon. The brackets stay part of host for the comparison with "[::1]".
            const auto close = authority.indexOfChar (']');
            if (close < 0)
                return false;
            host = authority.substring (0, close + 1);
            port = authority.substring (close + 1);
        }
        else
        {
            host = authority.upToFirstOccurrenceOf (":", false, false);
            port = authority.substring (host.length());
        }

        if (host.isEmpty())
            return false;

        // port still has its colon here: ":8080" passes, while ":" alone or ":80a" is refused.
        if (port.isNotEmpty() && (! port.startsWithChar (':') || port.length() < 2
                                  || ! port.substring (1).containsOnly ("0123456789")))
            return false;

        if (scheme == "https")
            return true;

        if (scheme == "http")
        {
            host = host.toLowerCase();
            // Whole names are compared, so a longer name that merely begins with "localhost" does
            // not pass.
            return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
        }

        return false;
    }

    bool isAllowedRedirect (const juce::String& from, const juce::String& to)
    {
        if (! isAllowedServerAddress (to))
            return false;

        // The case is ignored because both addresses arrive as written, not lower-cased.
        return ! (from.startsWithIgnoreCase ("https:") && ! to.startsWithIgnoreCase ("https:"));
    }

    //==============================================================================
    bool ServerCancel::cancel()
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (state == State::committed)
            return false;

        state = State::stopped;
        // Called with the mutex held, so detach cannot clear the pointer midway. The request's
        // cancel() must not call back into this object, as the mutex is not recursive.
        if (active != nullptr)
            active->cancel();
        return true;
    }

    bool ServerCancel::isCancelled() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return state == State::stopped;
    }

    bool ServerCancel::commit()
    {
        std::lock_guard<std::mutex> lock (mutex);
        // Both end states are final: once this returns true, a later cancel() returns false and
        // the result stands.
        if (state == State::stopped)
            return false;

        state = State::committed;
        return true;
    }

    void ServerCancel::attach (ServerRequest& request)
    {
        std::lock_guard<std::mutex> lock (mutex);
        active = &request;
        // A stop that came before there was a request is passed on here; under the same lock, none
        // can slip in between.
        if (state == State::stopped)
            request.cancel();
    }

    void ServerCancel::detach (ServerRequest& request)
    {
        std::lock_guard<std::mutex> lock (mutex);
        // Clears only its own entry, so a late detach of an earlier request leaves a newer one
        // reachable for cancel().
        if (active == &request)
            active = nullptr;
    }
}
