#include "upgrader/FirmwareServer.h"
#include "upgrader/AddressReference.h"
#include "upgrader/ServerNameLookup.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorlax
{
    namespace ServerRequestImpl
    {
        bool isRedirect (int status)
        {
            return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        }

        // The host of an address, as written (brackets kept off), and its port.
        void hostAndPort (const juce::String& address, juce::String& host, int& port)
        {
            auto authority = address.fromFirstOccurrenceOf ("://", false, false);
            if (const auto end = authority.indexOfAnyOf ("/?#"); end >= 0)
                authority = authority.substring (0, end);

            juce::String portText;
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

            port = portText.getIntValue();
            if (port <= 0)
                port = address.startsWithIgnoreCase ("https:") ? 443 : 80;
        }

        // Reads grow while data flows and fall back to single bytes once one had to wait long for
        // the server: the network layer returns from a read only once it is filled, and every read
        // that returns counts as progress, so a slow server's every byte counts, at most a second
        // or so apart. (Single-byte reads from a large buffered answer are slow in themselves, so
        // only a long wait makes reads small again.)
        constexpr int largestReadBytes = 16384;
        constexpr double waitedReadMs = 500.0;

        // The network layer's own time-out for a request with a stall limit: long enough that the
        // request's own watchdog ends a stall first and says so.
        constexpr int networkTimeoutMarginMs = 1500;
    }

    //==============================================================================
    // Ends the request when its deadline passes, nothing has come for its stall limit or too
    // little over that long, or it was cancelled, from a thread of its own: the request itself may
    // be blocked in the network layer, and ending the network layer's work may block too.
    class ServerRequest::Watchdog final
    {
    public:
        Watchdog (ServerRequest& r, double deadline, bool watchSpeed)
            : request (r), deadlineMs (deadline), speed (watchSpeed),
              worker ([this] { watch(); })
        {
        }

        ~Watchdog()
        {
            {
                std::lock_guard<std::mutex> lock (request.watchMutex);
                done = true;
            }
            request.watchWake.notify_all();
            worker.join();
        }

    private:
        void watch()
        {
            std::unique_lock<std::mutex> lock (request.watchMutex);
            auto windowStart = juce::Time::getMillisecondCounterHiRes();
            auto windowBytes = request.bytesReceived.load();

            for (;;)
            {
                if (done)
                    return;

                if (request.cancelled.load())
                {
                    lock.unlock();
                    request.cancelStream();
                    lock.lock();
                    request.watchWake.wait (lock, [this] { return done; });
                    return;
                }

                const auto now = juce::Time::getMillisecondCounterHiRes();
                auto ending = Failure::none;
                auto wakeAt = deadlineMs;

                if (now >= deadlineMs)
                    ending = Failure::timeLimit;

                if (ending == Failure::none && request.stallLimitMs > 0)
                {
                    const auto stallAt = request.lastProgress.load() + request.stallLimitMs;
                    if (now >= stallAt)
                        ending = Failure::stalled;
                    wakeAt = juce::jmin (wakeAt, stallAt);

                    if (speed)
                    {
                        const auto windowEnd = windowStart + request.stallLimitMs;
                        if (ending == Failure::none && now >= windowEnd)
                        {
                            const auto bytes = request.bytesReceived.load();
                            const auto lowest = (juce::int64) request.minBytesPerSecond * request.stallLimitMs / 1000;
                            if (bytes - windowBytes < lowest)
                                ending = Failure::tooSlow;

                            windowStart = now;
                            windowBytes = bytes;
                        }
                        wakeAt = juce::jmin (wakeAt, windowStart + request.stallLimitMs);
                    }
                }

                if (ending != Failure::none)
                {
                    lock.unlock();
                    request.expire (ending);
                    lock.lock();
                    continue;
                }

                request.watchWake.wait_for (lock, std::chrono::duration<double, std::milli> (juce::jmax (1.0, wakeAt - now)),
                                            [this] { return done || request.cancelled.load(); });
            }
        }

        ServerRequest& request;
        const double deadlineMs;
        const bool speed;
        bool done = false;
        std::thread worker;
    };

    //==============================================================================
    ServerRequest::ServerRequest (const juce::String& addressToUse, Kind kindToUse, ServerCancel* stopperToUse)
        : address (addressToUse), stopper (stopperToUse), kind (kindToUse),
          networkTimeoutMs (kindToUse == Kind::check ? serverLimits().connectTimeoutMs
                                                     : serverLimits().stallLimitMs + ServerRequestImpl::networkTimeoutMarginMs),
          probeTimeoutMs (serverLimits().connectTimeoutMs),
          maxRedirects (serverLimits().maxRedirects),
          stallLimitMs (kindToUse == Kind::check ? 0 : juce::jmax (0, serverLimits().stallLimitMs)),
          minBytesPerSecond (juce::jmax (0, serverLimits().minBytesPerSecond))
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

    void ServerRequest::madeProgress (juce::int64 bytes)
    {
        bytesReceived += bytes;
        lastProgress = juce::Time::getMillisecondCounterHiRes();
    }

    bool ServerRequest::lookUp (const juce::String& target)
    {
        juce::String host;
        int port = 0;
        ServerRequestImpl::hostAndPort (target, host, port);

        // The lookup runs on a thread of its own that a stop leaves behind (cancelStream).
        const auto pending = PendingServerNameLookup::start (host);
        {
            const juce::ScopedLock lock (streamLock);
            if (cancelled.load())
                return false;
            lookup = pending;
        }

        ServerNameLookupResult found;
        const bool answered = pending->wait (found);
        {
            const juce::ScopedLock lock (streamLock);
            lookup.reset();
        }

        lastHostAddresses = found.addresses;
        return answered && found.found;
    }

    bool ServerRequest::connectTo (const juce::String& target)
    {
        lastAddress = target;

        auto next = std::make_unique<juce::WebInputStream> (juce::URL (target), false);
        next->withConnectionTimeout (networkTimeoutMs).withNumRedirectsToFollow (0);

        {
            const juce::ScopedLock lock (streamLock);
            if (cancelled.load())
                return false;
            stream = std::move (next);
        }

        madeProgress();
        const bool connected = stream->connect (nullptr);
        {
            const juce::ScopedLock lock (streamLock);
            status = stream->getStatusCode();
        }
        if (connected)
            madeProgress();

        // The network layer may report a connection that ended without any answer as made: only
        // an answer's status counts.
        return connected && status > 0 && ! cancelled.load();
    }

    ServerRequest::Failure ServerRequest::whyEnded (Failure otherwise) const
    {
        const auto ended = endedBy.load();
        return ended != Failure::none ? ended : otherwise;
    }

    bool ServerRequest::acceptsConnections (double deadlineMs) const
    {
        // Whether anything takes a connection at the host's port: tells a server that refused the
        // secure connection, or took it and said nothing, from one that is not there. Bounded by
        // the request's remaining time, and not tried once it was stopped.
        juce::String host;
        int port = 0;
        ServerRequestImpl::hostAndPort (lastAddress, host, port);

        for (const auto& numeric : lastHostAddresses)
        {
            const auto left = (int) juce::jmin ((double) probeTimeoutMs, deadlineMs - juce::Time::getMillisecondCounterHiRes());
            if (left <= 0 || endedBy.load() == Failure::cancelled)
                return false;

            juce::StreamingSocket probe;
            if (probe.connect (numeric, port, left))
                return true;
        }

        return false;
    }

    ServerRequest::Failure ServerRequest::whyConnectFailed (double deadlineMs) const
    {
        auto reason = whyEnded (Failure::none);

        // Only the requests that report why they failed (transfers) look further: the server
        // check just tries again.
        if (kind == Kind::check || reason == Failure::cancelled || reason == Failure::timeLimit)
            return reason != Failure::none ? reason : Failure::noAnswer;

        // A stall before any answer is a stall only where something took the connection.
        if (reason == Failure::stalled && ! acceptsConnections (deadlineMs))
            return Failure::noAnswer;

        if (reason != Failure::none)
            return reason;

        // Nothing answered: over HTTPS, a server that took the connection refused the secure one
        // (its certificate was not trusted, or it speaks no TLS).
        if (status <= 0 && lastAddress.startsWithIgnoreCase ("https:") && acceptsConnections (deadlineMs))
            return Failure::secureRefused;

        return whyEnded (Failure::noAnswer);
    }

    bool ServerRequest::open (double deadlineMs)
    {
        madeProgress();
        Watchdog watchdog (*this, deadlineMs, false);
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

            const bool found = cancelled.load() || lookUp (target);
            if (cancelled.load())
            {
                why = whyEnded (Failure::cancelled);
                return false;
            }

            if (! found)
            {
                why = Failure::nameNotFound;
                return false;
            }

            if (! connectTo (target))
            {
                why = whyConnectFailed (deadlineMs);
                return false;
            }

            if (! ServerRequestImpl::isRedirect (status))
                return true;

            const auto location = responseHeader ("Location");
            if (location.isEmpty())
            {
                why = Failure::redirectWithoutAddress;
                return false;
            }

            if (hop >= maxRedirects)
            {
                why = Failure::tooManyRedirects;
                return false;
            }

            // Read against the address that answered; a fragment is never sent to a server.
            const auto next = resolveAddressReference (target, location).upToFirstOccurrenceOf ("#", false, false);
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
        const auto seconds = juce::String ((stallLimitMs + 999) / 1000);

        switch (why)
        {
            case Failure::addressRefused:         return "the server sent the download to an address that is not allowed";
            case Failure::nameNotFound:           return "the server's name could not be looked up";
            case Failure::tooManyRedirects:       return "the server sent the download on too many times";
            case Failure::redirectWithoutAddress: return "the server sent the download on without saying where";
            case Failure::secureRefused:          return "the secure connection to the server was refused: its certificate is not trusted, or it does not speak HTTPS";
            case Failure::stalled:                return "the server sent nothing for " + seconds + " seconds";
            case Failure::tooSlow:                return "the server sent too slowly: less than " + juce::String (minBytesPerSecond)
                                                         + " bytes a second for " + seconds + " seconds";
            case Failure::timeLimit:              return readingBody ? "the download took too long" : "the server took too long to answer";
            case Failure::cancelled:              return "the download was stopped";
            case Failure::incomplete:             return "the server ended the transfer before the whole file came";
            case Failure::tooLarge:               return "the file is larger than expected";
            case Failure::unwritable:             return "the download file cannot be written";
            case Failure::noAnswer:
            case Failure::none:
            default:                              return "the server did not answer";
        }
    }

    void ServerRequest::expire (Failure reason)
    {
        auto expected = Failure::none;
        endedBy.compare_exchange_strong (expected, reason);
        cancelled = true;
        cancelStream();
    }

    void ServerRequest::cancelStream()
    {
        const juce::ScopedLock lock (streamLock);
        if (lookup != nullptr)
            lookup->abandon();
        if (stream != nullptr)
            stream->cancel();
    }

    juce::String ServerRequest::responseHeader (const juce::String& name) const
    {
        const juce::ScopedLock lock (streamLock);
        return stream->getResponseHeaders()[name].trim();
    }

    bool ServerRequest::streamExhausted() const
    {
        const juce::ScopedLock lock (streamLock);
        return stream->isExhausted();
    }

    bool ServerRequest::streamFailed() const
    {
        const juce::ScopedLock lock (streamLock);
        return stream->isError();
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

        madeProgress();
        Watchdog watchdog (*this, deadlineMs, minBytesPerSecond > 0);

        const auto declared = declaredLength();
        if (declared > maxBytes)
        {
            why = Failure::tooLarge;
            return false;
        }

        juce::HeapBlock<char> buffer (ServerRequestImpl::largestReadBytes);
        juce::int64 received = 0;
        int readBytes = 1;

        while (! streamExhausted())
        {
            const auto wanted = (int) juce::jmin ((juce::int64) readBytes, maxBytes + 1 - received);
            const auto started = juce::Time::getMillisecondCounterHiRes();
            const auto got = stream->read (buffer, wanted);

            if (got < 0 || cancelled.load())
            {
                why = whyEnded (Failure::incomplete);
                return false;
            }

            if (got == 0)
                break;

            madeProgress (got);
            received += got;

            const bool waited = juce::Time::getMillisecondCounterHiRes() - started > ServerRequestImpl::waitedReadMs;
            readBytes = waited ? 1 : juce::jmin (readBytes * 2, ServerRequestImpl::largestReadBytes);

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

        if (streamFailed() || (declared >= 0 && received != declared))
        {
            why = whyEnded (Failure::incomplete);
            return false;
        }

        return true;
    }

    void ServerRequest::cancel()
    {
        // Marks and wakes only: the watchdog's thread ends the network layer's work.
        cancelled = true;
        auto expected = Failure::none;
        endedBy.compare_exchange_strong (expected, Failure::cancelled);

        {
            std::lock_guard<std::mutex> lock (watchMutex);
        }
        watchWake.notify_all();
    }
}
