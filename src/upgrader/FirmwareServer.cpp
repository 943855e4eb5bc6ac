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

        // Ends a request when its deadline passes or nothing has come for its stall limit, from a
        // thread of its own: the request itself may be blocked in the network layer.
        class Watchdog final
        {
        public:
            Watchdog (ServerRequest& request, double deadlineMs)
                : worker ([this, &request, deadlineMs]
                  {
                      std::unique_lock<std::mutex> lock (mutex);

                      for (;;)
                      {
                          const auto now = juce::Time::getMillisecondCounterHiRes();
                          if (now >= deadlineMs)
                              break;

                          auto wakeAt = deadlineMs;
                          if (request.stallLimit() > 0)
                          {
                              const auto stallAt = request.lastProgressMs() + request.stallLimit();
                              if (now >= stallAt)
                              {
                                  lock.unlock();
                                  request.expire (ServerRequest::Failure::stalled);
                                  return;
                              }
                              wakeAt = juce::jmin (wakeAt, stallAt);
                          }

                          if (wake.wait_for (lock, std::chrono::duration<double, std::milli> (wakeAt - now),
                                             [this] { return done; }))
                              return;
                      }

                      lock.unlock();
                      request.expire (ServerRequest::Failure::timeLimit);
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

        // Whether anything accepts a connection at the address's host and port: tells a server
        // that refused the secure connection from one that is not there.
        bool acceptsConnections (const juce::String& address)
        {
            auto authority = address.fromFirstOccurrenceOf ("://", false, false);
            if (const auto end = authority.indexOfAnyOf ("/?#"); end >= 0)
                authority = authority.substring (0, end);

            juce::String host, portText;
            if (authority.startsWithChar ('['))
            {
                host = authority.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false);
                portText = authority.fromFirstOccurrenceOf ("]:", false, false);
            }
            else
            {
                host = authority.upToFirstOccurrenceOf (":", false, false);
                portText = authority.fromFirstOccurrenceOf (":", false, false);
            }

            auto port = portText.getIntValue();
            if (port <= 0)
                port = address.startsWithIgnoreCase ("https:") ? 443 : 80;

            juce::StreamingSocket probe;
            return host.isNotEmpty() && probe.connect (host, port, 3000);
        }

        // The network layer's own time-out for a request with a stall limit: long enough that the
        // request's own watchdog ends a stall first and says so.
        constexpr int networkTimeoutMarginMs = 5000;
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
                                  ServerCancel* stopperToUse, int stallLimit)
        : address (addressToUse), stopper (stopperToUse),
          connectTimeoutMs (stallLimit > 0 ? stallLimit + FirmwareServerImpl::networkTimeoutMarginMs : connectTimeout),
          maxRedirects (redirects), stallLimitMs (juce::jmax (0, stallLimit))
    {
        madeProgress();
        if (stopper != nullptr)
            stopper->attach (*this);
    }

    ServerRequest::~ServerRequest()
    {
        if (stopper != nullptr)
            stopper->detach (*this);
    }

    void ServerRequest::madeProgress()
    {
        lastProgress = juce::Time::getMillisecondCounterHiRes();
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

        madeProgress();
        const bool connected = stream->connect (nullptr);
        status = stream->getStatusCode();
        if (connected)
            madeProgress();

        // The network layer may report a connection that ended without any answer as made: only
        // an answer's status counts.
        return connected && status > 0 && ! cancelled.load();
    }

    ServerRequest::Failure ServerRequest::whyEnded (Failure otherwise) const
    {
        const auto ended = endedBy.load();
        if (ended != Failure::none)
            return ended;

        return cancelled.load() ? Failure::cancelled : otherwise;
    }

    ServerRequest::Failure ServerRequest::whyConnectFailed() const
    {
        auto reason = whyEnded (Failure::none);

        // Only the requests that report why they failed (those with a stall limit) look further:
        // the server check just tries again.
        if (stallLimitMs <= 0)
            return reason != Failure::none ? reason : Failure::noAnswer;

        // A stall before any answer is a stall only where something took the connection.
        if (reason == Failure::stalled && ! FirmwareServerImpl::acceptsConnections (lastAddress))
            return Failure::noAnswer;

        if (reason != Failure::none)
            return reason;

        // Nothing answered: over HTTPS, a server that took the connection refused the secure one
        // (its certificate was not trusted, or it speaks no TLS).
        if (status <= 0 && lastAddress.startsWithIgnoreCase ("https:")
            && FirmwareServerImpl::acceptsConnections (lastAddress))
            return Failure::secureRefused;

        return Failure::noAnswer;
    }

    bool ServerRequest::open (double deadlineMs)
    {
        madeProgress();
        FirmwareServerImpl::Watchdog watchdog (*this, deadlineMs);
        auto target = address;
        readingBody = false;
        why = Failure::none;

        if (! isAllowedServerAddress (target))
        {
            why = Failure::addressRefused;
            return false;
        }

        for (int hop = 0;; ++hop)
        {
            status = 0;
            if (! connectTo (target))
            {
                why = whyConnectFailed();
                return false;
            }

            if (! FirmwareServerImpl::isRedirect (status))
                return true;

            const auto location = stream->getResponseHeaders()["Location"].trim();
            if (location.isEmpty() || hop >= maxRedirects)
            {
                why = Failure::tooManyRedirects;
                return false;
            }

            const auto next = FirmwareServerImpl::resolveLocation (target, location);
            if (! isAllowedRedirect (target, next))
            {
                why = Failure::addressRefused;
                return false;
            }

            target = next;
        }
    }

    juce::String ServerRequest::failureReason() const
    {
        switch (why)
        {
            case Failure::addressRefused:   return "the server sent the download to an address that is not allowed";
            case Failure::tooManyRedirects: return "the server sent the download on too many times";
            case Failure::secureRefused:    return "the secure connection to the server was refused: its certificate is not trusted, or it does not speak HTTPS";
            case Failure::stalled:          return "the server sent nothing for " + juce::String ((stallLimitMs + 999) / 1000) + " seconds";
            case Failure::timeLimit:        return readingBody ? "the download took too long" : "the server took too long to answer";
            case Failure::cancelled:        return "the download was stopped";
            case Failure::incomplete:       return "the server ended the transfer before the whole file came";
            case Failure::tooLarge:         return "the file is larger than expected";
            case Failure::unwritable:       return "the download file cannot be written";
            case Failure::noAnswer:
            case Failure::none:
            default:                        return "the server did not answer";
        }
    }

    void ServerRequest::expire (Failure reason)
    {
        auto expected = Failure::none;
        endedBy.compare_exchange_strong (expected, reason);
        cancel();
    }

    juce::int64 ServerRequest::declaredLength() const
    {
        const juce::ScopedLock lock (streamLock);
        return stream != nullptr ? stream->getTotalLength() : -1;
    }

    bool ServerRequest::readBody (juce::OutputStream& out, juce::int64 maxBytes, double deadlineMs)
    {
        readingBody = true;

        if (stream == nullptr || cancelled.load())
        {
            why = whyEnded (Failure::noAnswer);
            return false;
        }

        FirmwareServerImpl::Watchdog watchdog (*this, deadlineMs);
        madeProgress();

        const auto declared = stream->getTotalLength();
        if (declared > maxBytes)
        {
            why = Failure::tooLarge;
            return false;
        }

        // Small reads: the network layer returns only once a read is filled, and each one that
        // returns counts as progress against the stall limit.
        constexpr int chunkBytes = 1024;
        char buffer[chunkBytes];
        juce::int64 received = 0;

        while (! stream->isExhausted())
        {
            const auto wanted = (int) juce::jmin ((juce::int64) chunkBytes, maxBytes + 1 - received);
            const auto got = stream->read (buffer, wanted);

            if (got < 0 || cancelled.load())
            {
                why = whyEnded (Failure::incomplete);
                return false;
            }

            if (got == 0)
                break;

            madeProgress();
            received += got;

            if (received > maxBytes)
            {
                why = Failure::tooLarge;
                return false;
            }

            if (! out.write (buffer, (size_t) got))
            {
                why = Failure::unwritable;
                return false;
            }
        }

        if (cancelled.load())
        {
            why = whyEnded (Failure::incomplete);
            return false;
        }

        if (stream->isError() || (declared >= 0 && received != declared))
        {
            why = Failure::incomplete;
            return false;
        }

        return true;
    }

    void ServerRequest::cancel()
    {
        const juce::ScopedLock lock (streamLock);
        cancelled = true;

        if (stream != nullptr)
            stream->cancel();
    }
}
