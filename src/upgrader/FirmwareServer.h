#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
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
        int connectTimeoutMs = 2000;          // per connection of the server check, and of the probe
        int stallLimitMs = 30000;             // the catalogue read and a download: longest time with nothing coming
        int minBytesPerSecond = 100;          // ... and the lowest speed over that long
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
    class PendingServerNameLookup;

    // Stops the work with the server made on its behalf: the request in progress and every later
    // one before it connects. A stop only marks the work stopped and wakes the request in progress;
    // it never waits for the network layer. Any thread.
    class ServerCancel final
    {
    public:
        // False when the work had already handed its result over (commit), which then stands.
        bool cancel();
        bool isCancelled() const;

        // Called by the work just before it hands its result over (writes anything its caller
        // reads): false when it was stopped first. After it, cancel() changes nothing.
        bool commit();

    private:
        friend class ServerRequest;
        void attach (ServerRequest& request);
        void detach (ServerRequest& request);

        enum class State { running, stopped, committed };

        mutable std::mutex mutex;
        State state = State::running;
        ServerRequest* active = nullptr;
    };

    // Work with the firmware server (a server check, a catalogue read, a download) on a thread of
    // its own, which owns everything the work touches. Whoever waits for it moves on as soon as it
    // is stopped; the work, and the network layer's clean-up, then end on that thread in their own
    // time, handing nothing over.
    class ServerJob final
    {
    public:
        using Work = std::function<void (ServerCancel&)>;

        // Starts the work at once. A stop already asked for (stopFirst) is applied before it begins.
        explicit ServerJob (Work work, bool stopFirst = false);

        // A job still running is stopped and left to end on its own.
        ~ServerJob();

        bool isFinished() const noexcept;

        // True when the stop came before the work handed its result over.
        bool stop();

        // True when the system refused a thread the work needed (the account's limit of running
        // processes and threads reached): the work then ended unfinished, with no result.
        bool wasRefused() const noexcept;

        // What the user reads then.
        static const char* const refusedText;

        // Runs the message loop until the job has finished (true), or shouldStop answered true and
        // the stop came first (false). Message thread only.
        bool waitWhileLoopRuns (const std::function<bool()>& shouldStop);

        // Waits for the threads of all jobs, stopped ones included, to end.
        static bool waitForAll (int timeoutMs);

        // What the program does at quit, before its static objects go: stops every job still
        // running and waits for their threads to end. A stopped job lets go of the network layer
        // promptly in every phase (a name lookup is left to a thread that needs nothing of the
        // program's), so the wait is short; false when a thread still ran at the time-out.
        static bool stopAllAndWait (int timeoutMs);

    private:
        struct State;
        std::shared_ptr<State> state;

        JUCE_DECLARE_NON_COPYABLE (ServerJob)
    };

    // One GET request to the firmware server. Redirects are followed here, not by the network
    // layer, so that every address on the way passes isAllowedServerAddress, and each address's
    // host is looked up here first (PendingServerNameLookup). cancel() may be called from any thread: it
    // marks the request stopped and wakes its watchdog, whose thread ends the network layer's work.
    //
    // The server check is bounded by the network layer's connection time-out. A transfer (the
    // catalogue read, a download) is bounded by its stall limit and lowest speed instead: the
    // network layer gets a time-out a little above the limit, and the request itself ends when
    // nothing has come for that long, or too little, so every end is told apart.
    class ServerRequest final
    {
    public:
        // Why a request ended without its whole answer.
        enum class Failure { none, addressRefused, nameNotFound, tooManyRedirects, redirectWithoutAddress,
                             noAnswer, secureRefused, stalled, tooSlow, timeLimit, cancelled, incomplete,
                             tooLarge, unwritable };

        enum class Kind { check, transfer };

        // Takes its bounds from serverLimits() as they are now.
        ServerRequest (const juce::String& address, Kind kind, ServerCancel* stopper = nullptr);
        ~ServerRequest();

        // Looks the host up, connects and reads the answer's header, giving up at the deadline (a
        // juce::Time::getMillisecondCounterHiRes value). False when nothing answered, an address
        // was refused or not found, a redirect went wrong, or the request was cancelled or late.
        bool open (double deadlineMs);

        // The answer's HTTP status code (0 before an answer).
        int statusCode() const noexcept { return status; }

        // The answer's declared body length, -1 when unknown.
        juce::int64 declaredLength() const;

        // Reads the body into out, at most maxBytes, giving up at the deadline (a
        // juce::Time::getMillisecondCounterHiRes value). False when the body was cut short, longer
        // than maxBytes, late, too slow, unwritable or cancelled.
        bool readBody (juce::OutputStream& out, juce::int64 maxBytes, double deadlineMs);

        void cancel();
        bool isCancelled() const noexcept { return cancelled.load(); }

        // Why open() or readBody() failed (none while they have not), and the same as the
        // upgrader words it.
        Failure failure() const noexcept { return why; }
        juce::String failureReason() const;

    private:
        class Watchdog;

        bool lookUp (const juce::String& target);
        bool connectTo (const juce::String& target);
        Failure whyConnectFailed (double deadlineMs) const;
        Failure whyEnded (Failure otherwise) const;
        bool acceptsConnections (double deadlineMs) const;
        void madeProgress (juce::int64 bytes = 0);
        void expire (Failure reason);
        void cancelStream();
        bool streamExhausted() const;
        bool streamFailed() const;
        juce::String responseHeader (const juce::String& name) const;

        juce::String address;
        ServerCancel* const stopper;
        const Kind kind;
        const int networkTimeoutMs;
        const int probeTimeoutMs;
        const int maxRedirects;
        const int stallLimitMs;
        const int minBytesPerSecond;
        int status = 0;
        juce::String lastAddress;
        juce::StringArray lastHostAddresses;
        std::atomic<bool> cancelled { false };
        std::atomic<Failure> endedBy { Failure::none };
        std::atomic<double> lastProgress { 0.0 };
        std::atomic<juce::int64> bytesReceived { 0 };
        Failure why = Failure::none;
        bool readingBody = false;
        // Guards the stream and the lookup under way against the watchdog's cancel. The job
        // thread reads the stream's state only under it, since the network layer's cancel clears
        // that state; only connect() and read() run unlocked, being what that cancel interrupts.
        juce::CriticalSection streamLock;
        std::unique_ptr<juce::WebInputStream> stream;
        std::shared_ptr<PendingServerNameLookup> lookup;

        // The watchdog of open() or readBody() waits here; cancel() wakes it.
        std::mutex watchMutex;
        std::condition_variable watchWake;

        JUCE_DECLARE_NON_COPYABLE (ServerRequest)
    };
}
