#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Where the upgrader finds the maker's firmware server, which addresses it will talk to, and one
// request to that server with every address it is sent to checked.
namespace quorlax
{
    // The firmware server's base address (the shipped program setting "firmwareServer"), always
    // ending in "/"; empty when none is set or the one set is not allowed (isAllowedServerAddress).
    juce::String firmwareServerBase();

    // Replaces the setting while the program runs (tests point it at their own server); an empty
    // text goes back to the shipped one.
    void setFirmwareServerBase (const juce::String& base);

    // Bounds of every exchange with the firmware server. Tests shorten them.
    struct ServerLimits
    {
        int connectTimeoutMs = 2000;          // per connection of the server check
        int stallLimitMs = 30000;             // the catalogue read and a download: longest time with nothing coming
        int maxRedirects = 5;
        int catalogueTimeLimitMs = 60000;     // the whole catalogue read
        juce::int64 catalogueMaxBytes = 1 << 20;
        int downloadTimeLimitMs = 180000;     // one firmware download, from request to last byte
    };

    ServerLimits& serverLimits();

    // The upgrader talks only to HTTPS servers, or to plain HTTP on this machine's loopback address
    // (127.0.0.1, ::1, localhost). Addresses with a user name, blanks or control characters are refused.
    bool isAllowedServerAddress (const juce::String& address);

    // A redirect from one address to another: the target must be allowed, and an HTTPS address
    // never leads to plain HTTP (not even on this machine).
    bool isAllowedRedirect (const juce::String& from, const juce::String& to);

    class ServerRequest;

    // Stops the server requests made on its behalf: the one in progress at once, and every later
    // one before it connects. cancel() may be called from any thread.
    class ServerCancel final
    {
    public:
        void cancel();
        bool isCancelled() const;

    private:
        friend class ServerRequest;
        void attach (ServerRequest& request);
        void detach (ServerRequest& request);

        mutable std::mutex mutex;
        bool cancelled = false;
        ServerRequest* active = nullptr;
    };

    // Runs work (server requests made through the ServerCancel it gets) on a thread of its own,
    // while the message loop keeps running, so the window stays painted and answers keys. When
    // shouldStop answers true the work's requests are cancelled; the wait then ends as soon as the
    // work has returned. Message thread only.
    void runOffMessageThread (const std::function<void (ServerCancel&)>& work, const std::function<bool()>& shouldStop);

    // One GET request to the firmware server. Redirects are followed here, not by the network
    // layer, so that every address on the way passes isAllowedServerAddress. cancel() may be called
    // from any thread and ends a connection or read in progress.
    //
    // Without a stall limit the network layer's connection time-out bounds the request (on Linux it
    // is also a low-speed limit: a pause that long ends the transfer). With one, the network layer
    // gets a time-out a little above it, and the request itself ends when nothing has come for that
    // long, so that pauses shorter than the limit pass and a stall is told apart from other ends.
    class ServerRequest final
    {
    public:
        // Why a request ended without its whole answer.
        enum class Failure { none, addressRefused, tooManyRedirects, noAnswer, secureRefused,
                             stalled, timeLimit, cancelled, incomplete, tooLarge, unwritable };

        ServerRequest (const juce::String& address, int connectTimeoutMs, int maxRedirects,
                       ServerCancel* stopper = nullptr, int stallLimitMs = 0);
        ~ServerRequest();

        // Connects and reads the answer's header, giving up at the deadline (a
        // juce::Time::getMillisecondCounterHiRes value). False when nothing answered, an address
        // was refused, there were too many redirects, or the request was cancelled or late.
        bool open (double deadlineMs);

        // The answer's HTTP status code (0 before an answer).
        int statusCode() const noexcept { return status; }

        // The answer's declared body length, -1 when unknown.
        juce::int64 declaredLength() const;

        // Reads the body into out, at most maxBytes, giving up at the deadline (a
        // juce::Time::getMillisecondCounterHiRes value). False when the body was cut short, longer
        // than maxBytes, late, unwritable or cancelled.
        bool readBody (juce::OutputStream& out, juce::int64 maxBytes, double deadlineMs);

        void cancel();
        bool isCancelled() const noexcept { return cancelled.load(); }

        // Why open() or readBody() failed (none while they have not), and the same as the
        // upgrader words it.
        Failure failure() const noexcept { return why; }
        juce::String failureReason() const;

        // Ends the request because its deadline passed or it stalled (the watchdog's thread).
        void expire (Failure reason);

        // When something last came (a juce::Time::getMillisecondCounterHiRes value).
        double lastProgressMs() const noexcept { return lastProgress.load(); }
        int stallLimit() const noexcept { return stallLimitMs; }

    private:
        bool connectTo (const juce::String& address);
        Failure whyConnectFailed() const;
        Failure whyEnded (Failure otherwise) const;
        void madeProgress();

        juce::String address;
        ServerCancel* const stopper;
        const int connectTimeoutMs;
        const int maxRedirects;
        const int stallLimitMs;
        int status = 0;
        juce::String lastAddress;
        std::atomic<bool> cancelled { false };
        std::atomic<Failure> endedBy { Failure::none };
        std::atomic<double> lastProgress { 0.0 };
        Failure why = Failure::none;
        bool readingBody = false;
        juce::CriticalSection streamLock;
        std::unique_ptr<juce::WebInputStream> stream;

        JUCE_DECLARE_NON_COPYABLE (ServerRequest)
    };
}
