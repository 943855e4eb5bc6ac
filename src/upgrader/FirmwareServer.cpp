#include "upgrader/FirmwareServer.h"
#include "shell/ProgramSettings.h"
#include "unitlink/Wait.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorlax
{
    namespace FirmwareServerImpl
    {
        bool isRedirect (int status)
        {
            return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        }

        // The address a Location header leads to, seen from the address that answered.
        juce::String resolveLocation (const juce::String& from, const juce::String& location)
        {
            const auto schemeEnd = from.indexOf ("://");
            if (location.containsIgnoreCase ("://"))
                return location;

            if (location.startsWith ("//"))
                return from.substring (0, schemeEnd + 1) + location;

            const auto pathStart = from.indexOfChar (schemeEnd + 3, '/');
            const auto origin = pathStart < 0 ? from : from.substring (0, pathStart);

            if (location.startsWithChar ('/'))
                return origin + location;

            const auto path = pathStart < 0 ? juce::String ("/") : from.substring (pathStart);
            return origin + path.upToLastOccurrenceOf ("/", true, false) + location;
        }

        // Cancels a request when its deadline passes, from a thread of its own: the request itself
        // may be blocked in the network layer on the message thread.
        class Watchdog final
        {
        public:
            Watchdog (ServerRequest& request, double deadlineMs)
                : worker ([this, &request, deadlineMs]
                  {
                      std::unique_lock<std::mutex> lock (mutex);
                      const auto left = deadlineMs - juce::Time::getMillisecondCounterHiRes();
                      if (left > 0.0 && wake.wait_for (lock, std::chrono::duration<double, std::milli> (left),
                                                       [this] { return done; }))
                          return;

                      lock.unlock();
                      request.expire();
                  })
            {
            }

            ~Watchdog()
            {
                {
                    std::lock_guard<std::mutex> lock (mutex);
                    done = true;
                }
                wake.notify_all();
                worker.join();
            }

        private:
            std::mutex mutex;
            std::condition_variable wake;
            bool done = false;
            std::thread worker;
        };
    }

    ServerLimits& serverLimits()
    {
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

        const auto schemeEnd = address.indexOf ("://");
        if (schemeEnd <= 0)
            return false;

        const auto scheme = address.substring (0, schemeEnd).toLowerCase();
        auto authority = address.substring (schemeEnd + 3);
        const auto authorityEnd = authority.indexOfAnyOf ("/?#");
        if (authorityEnd >= 0)
            authority = authority.substring (0, authorityEnd);

        if (authority.isEmpty() || authority.containsChar ('@') || authority.containsChar ('\\'))
            return false;

        juce::String host, port;
        if (authority.startsWithChar ('['))
        {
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

        if (port.isNotEmpty() && (! port.startsWithChar (':') || port.length() < 2
                                  || ! port.substring (1).containsOnly ("0123456789")))
            return false;

        if (scheme == "https")
            return true;

        if (scheme == "http")
        {
            host = host.toLowerCase();
            return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
        }

        return false;
    }

    bool isAllowedRedirect (const juce::String& from, const juce::String& to)
    {
        if (! isAllowedServerAddress (to))
            return false;

        return ! (from.startsWithIgnoreCase ("https:") && ! to.startsWithIgnoreCase ("https:"));
    }

    void ServerCancel::cancel()
    {
        std::lock_guard<std::mutex> lock (mutex);
        cancelled = true;
        if (active != nullptr)
            active->cancel();
    }

    bool ServerCancel::isCancelled() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return cancelled;
    }

    void ServerCancel::attach (ServerRequest& request)
    {
        std::lock_guard<std::mutex> lock (mutex);
        active = &request;
        if (cancelled)
            request.cancel();
    }

    void ServerCancel::detach (ServerRequest& request)
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (active == &request)
            active = nullptr;
    }

    void runOffMessageThread (const std::function<void (ServerCancel&)>& work, const std::function<bool()>& shouldStop)
    {
        ServerCancel cancel;
        std::atomic<bool> done { false };

        std::thread worker ([&work, &cancel, &done]
        {
            work (cancel);
            done = true;
        });

        while (! done.load())
        {
            if (shouldStop != nullptr && ! cancel.isCancelled() && shouldStop())
                cancel.cancel();

            NsTaldo::waitMs (32.0f);
        }

        worker.join();
    }

    ServerRequest::ServerRequest (const juce::String& addressToUse, int connectTimeout, int redirects,
                                  ServerCancel* stopperToUse)
        : address (addressToUse), stopper (stopperToUse), connectTimeoutMs (connectTimeout), maxRedirects (redirects)
    {
        if (stopper != nullptr)
            stopper->attach (*this);
    }

    ServerRequest::~ServerRequest()
    {
        if (stopper != nullptr)
            stopper->detach (*this);
    }

    bool ServerRequest::connectTo (const juce::String& target)
    {
        lastAddress = target;

        auto next = std::make_unique<juce::WebInputStream> (juce::URL (target), false);
        next->withConnectionTimeout (connectTimeoutMs).withNumRedirectsToFollow (0);

        {
            const juce::ScopedLock lock (streamLock);
            if (cancelled.load())
                return false;
            stream = std::move (next);
        }

        const bool connected = stream->connect (nullptr);
        status = stream->getStatusCode();
        return connected && ! cancelled.load();
    }

    bool ServerRequest::open (double deadlineMs)
    {
        FirmwareServerImpl::Watchdog watchdog (*this, deadlineMs);
        auto target = address;
        addressRefused = ! isAllowedServerAddress (target);

        for (int hop = 0; ! addressRefused; ++hop)
        {
            status = 0;
            if (! connectTo (target))
                return false;

            if (! FirmwareServerImpl::isRedirect (status))
                return true;

            const auto location = stream->getResponseHeaders()["Location"].trim();
            if (location.isEmpty() || hop >= maxRedirects)
                return false;

            const auto next = FirmwareServerImpl::resolveLocation (target, location);
            addressRefused = ! isAllowedRedirect (target, next);
            target = next;
        }

        return false;
    }

    bool ServerRequest::secureConnectionFailed() const
    {
        return status == 0 && ! cancelled.load() && lastAddress.startsWithIgnoreCase ("https:");
    }

    juce::String ServerRequest::failureReason() const
    {
        if (addressRefused)
            return "the server sent the download to an address that is not allowed";

        if (timedOut.load())
            return "the server took too long to answer";

        if (cancelled.load())
            return "the download was stopped";

        if (secureConnectionFailed())
            return "the secure connection to the server could not be made";

        return "the server did not answer";
    }

    void ServerRequest::expire()
    {
        timedOut = true;
        cancel();
    }

    juce::int64 ServerRequest::declaredLength() const
    {
        const juce::ScopedLock lock (streamLock);
        return stream != nullptr ? stream->getTotalLength() : -1;
    }

    bool ServerRequest::readBody (juce::OutputStream& out, juce::int64 maxBytes, double deadlineMs)
    {
        if (stream == nullptr || cancelled.load())
            return false;

        FirmwareServerImpl::Watchdog watchdog (*this, deadlineMs);

        const auto declared = stream->getTotalLength();
        if (declared > maxBytes)
            return false;

        juce::HeapBlock<char> buffer (8192);
        juce::int64 received = 0;

        while (! stream->isExhausted())
        {
            const auto wanted = (int) juce::jmin ((juce::int64) 8192, maxBytes + 1 - received);
            const auto got = stream->read (buffer.get(), wanted);

            if (got < 0 || cancelled.load())
                return false;

            if (got == 0)
                break;

            received += got;
            if (received > maxBytes || ! out.write (buffer.get(), (size_t) got))
                return false;
        }

        if (cancelled.load() || stream->isError())
            return false;

        return declared < 0 || received == declared;
    }

    void ServerRequest::cancel()
    {
        const juce::ScopedLock lock (streamLock);
        cancelled = true;

        if (stream != nullptr)
            stream->cancel();
    }
}
