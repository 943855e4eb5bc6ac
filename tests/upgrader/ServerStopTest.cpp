#include "upgrader/CatalogueServerFixture.h"
#include "upgrader/FirmwareCatalogue.h"
#include "upgrader/FirmwareDownload.h"
#include "upgrader/ServerNameLookup.h"
#include "upgrader/StalledServers.h"
#include "shell/FileReplacement.h"
#include "support/LoopbackOnly.h"

#include <condition_variable>

using namespace UpgraderTest;

namespace ServerStopTest
{
    constexpr NsTaldo::FirmwareSizeRange sizes { 512, 1048576 };

    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    // The longest the message thread may go without a timer while a step waits: a blocked
    // thread shows as a gap of seconds. ThreadSanitizer makes every thread many times slower.
   #if defined (__SANITIZE_THREAD__)
    constexpr double longestAllowedGapMs = 500.0;
   #else
    constexpr double longestAllowedGapMs = 100.0;
   #endif

    // The longest time the message thread went without running a timer while it lives: a thread
    // blocked on the network shows here as a long gap.
    class LongestGap final : private juce::Timer
    {
    public:
        LongestGap() { startTimer (5); }

        double longestMs()
        {
            timerCallback();
            stopTimer();
            return longest;
        }

    private:
        void timerCallback() override
        {
            const auto now = nowMs();
            longest = juce::jmax (longest, now - last);
            last = now;
        }

        double last = nowMs();
        double longest = 0.0;
    };

    enum class Phase { nameLookup, connect, handshake, head, body };

    const char* phaseName (Phase phase)
    {
        switch (phase)
        {
            case Phase::nameLookup: return "name lookup";
            case Phase::connect:    return "connect";
            case Phase::handshake:  return "TLS handshake";
            case Phase::head:       return "answer's head";
            case Phase::body:       return "body";
        }
        return "";
    }

    class ServerStop : public CatalogueServerFixture
    {
    protected:
        ~ServerStop() override
        {
            endPhase();
        }

        // Sets the request up to hang in the phase; returns the server's base address, and in
        // reached whether the request has got there. Empty when this machine cannot make the phase.
        juce::String hangIn (Phase phase, bool catalogue, std::function<bool()>& reached, juce::String& skipWhy)
        {
            const auto path = catalogue ? juce::String ("/firmware.xml") : juce::String ("/taldo_m_2.07.bin");

            switch (phase)
            {
                case Phase::nameLookup:
                {
                    held = std::make_unique<HeldNameLookup>();
                    reached = [this] { return held->entered() > 0; };
                    return "https://" + juce::String (heldName) + "/";
                }

                case Phase::connect:
                {
                   #if JUCE_WINDOWS
                    skipWhy = "Windows answers a full queue of connections with a reset, not silence";
                    return {};
                   #else
                    untaken = std::make_unique<UntakenListener>();
                    if (! untaken->dropsConnections())
                    {
                        skipWhy = "this system answers connections to a full listening queue";
                        return {};
                    }
                    const auto started = nowMs();
                    reached = [started] { return nowMs() - started > 300.0; };
                    return "http://127.0.0.1:" + juce::String (untaken->port()) + "/";
                   #endif
                }

                case Phase::handshake:
                {
                    silent = std::make_unique<SilentServer>();
                    reached = [this] { return silent->taken() > 0; };
                    return "https://127.0.0.1:" + juce::String (silent->port()) + "/";
                }

                case Phase::head:
                {
                    auto late = catalogue ? LoopbackHttpServer::text (200, catalogueXml ({}))
                                          : LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (4096));
                    late.headerDelayMs = 120000;
                    own = std::make_unique<LoopbackHttpServer>();
                    own->serve (path, late);
                    reached = [this, path] { return own->requestCount (path) > 0; };
                    return own->base();
                }

                case Phase::body:
                {
                    // The catalogue's server check reads the head only; the read is the second request.
                    auto pausing = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (4096));
                    pausing.pauseAfterBytes = 100;
                    pausing.pauseMs = 120000;
                    own = std::make_unique<LoopbackHttpServer>();
                    own->serve (path, pausing);
                    const int requests = catalogue ? 2 : 1;
                    reached = [this, path, requests]
                    {
                        return own->requestCount (path) >= requests && own->bodyBytesSent (path) >= 100 * requests;
                    };
                    return own->base();
                }
            }

            return {};
        }

        // Each phase's servers go once it is done, and with them what the stopped request holds.
        void endPhase()
        {
            held.reset();
            silent.reset();
            own.reset();
           #if ! JUCE_WINDOWS
            untaken.reset();
           #endif
        }

        std::unique_ptr<HeldNameLookup> held;
        std::unique_ptr<SilentServer> silent;
        std::unique_ptr<LoopbackHttpServer> own;
       #if ! JUCE_WINDOWS
        std::unique_ptr<UntakenListener> untaken;
       #endif
    };

    // A stop in any phase of a request ends the step at once with its stopped text, and the
    // message thread keeps running meanwhile; what the network layer still does happens elsewhere.
    TEST_F (ServerStop, AStopInEveryPhaseEndsTheStepAtOnceAndTheWindowKeepsRunning)
    {
        // A short network time-out, so the stopped requests that the network layer holds on to
        // end soon after the test.
        quorlax::serverLimits().stallLimitMs = 2000;

        for (const bool catalogue : { false, true })
        {
            for (const auto phase : { Phase::nameLookup, Phase::connect, Phase::handshake, Phase::head, Phase::body })
            {
                SCOPED_TRACE (juce::String (catalogue ? "catalogue read, " : "download, ") + phaseName (phase));

                std::function<bool()> reached;
                juce::String skipWhy;
                const auto base = hangIn (phase, catalogue, reached, skipWhy);
                if (base.isEmpty())
                {
                    std::cout << "[ SKIPPED  ] " << phaseName (phase) << ": " << skipWhy << std::endl;
                    continue;
                }

                const auto started = nowMs();
                double stoppedAt = 0.0;
                const auto shouldStop = [&]
                {
                    if (stoppedAt == 0.0 && (reached() || nowMs() - started > 10000.0))
                        stoppedAt = nowMs();
                    return stoppedAt > 0.0;
                };

                LongestGap gap;
                juce::String text;
                if (catalogue)
                {
                    quorlax::setFirmwareServerBase (base);
                    juce::ValueTree tree ("firmwares");
                    text = quorlax::fetchFirmwareCatalogueInBackground (2057, tree, shouldStop).getErrorMessage();
                    EXPECT_EQ (tree.getNumChildren(), 0);
                }
                else
                {
                    text = quorlax::downloadFirmwareFile (base + "taldo_m_2.07.bin", workFolder().getChildFile ("taldo_m_2.07.bin"),
                                                          sizes, shouldStop).getErrorMessage();
                }

                const auto ended = nowMs();
                EXPECT_LT (gap.longestMs(), longestAllowedGapMs);
                EXPECT_LT (stoppedAt - started, 10000.0) << "the request never reached the phase";
                EXPECT_LT (ended - stoppedAt, 1000.0);
                EXPECT_EQ (text, catalogue ? juce::String (quorlax::fetchCancelledText) : juce::String ("the download was stopped"));

                // Nothing of the stopped download is left, its partial image included, though its
                // request may still run on for a while.
                EXPECT_TRUE (filesIn (workFolder()).isEmpty()) << filesIn (workFolder()).joinIntoString (", ");
                endPhase();
            }
        }

        // Once their servers are gone the stopped requests end, and leave nothing behind.
        EXPECT_TRUE (quorlax::ServerJob::waitForAll (20000));
        EXPECT_TRUE (filesIn (workFolder()).isEmpty()) << filesIn (workFolder()).joinIntoString (", ");
    }

    // A stop asked for before the step starts its request keeps the server from hearing of it.
    TEST_F (ServerStop, AStopBeforeTheStartReachesNoServer)
    {
        serveCatalogue ({ entry (2057, "Taldo-M", "2.07", "taldo_m_2.07.bin") });
        server.serve ("/taldo_m_2.07.bin", LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (4096)));

        juce::ValueTree tree ("firmwares");
        EXPECT_EQ (quorlax::fetchFirmwareCatalogueInBackground (2057, tree, [] { return true; }).getErrorMessage(),
                   quorlax::fetchCancelledText);

        quorlax::ServerCancel stopped;
        stopped.cancel();
        EXPECT_TRUE (quorlax::fetchFirmwareCatalogue (2057, tree, &stopped).failed());

        EXPECT_EQ (quorlax::downloadFirmwareFile (server.base() + "taldo_m_2.07.bin", workFolder().getChildFile ("taldo_m_2.07.bin"),
                                                  sizes, [] { return true; }).getErrorMessage(),
                   "the download was stopped");

        EXPECT_TRUE (quorlax::ServerJob::waitForAll (10000));
        EXPECT_EQ (server.totalRequests(), 0);
        EXPECT_TRUE (filesIn (workFolder()).isEmpty());
    }

    // The first cause of a request's end is its reason: a stop stays a stop when the stall limit
    // runs out before the network layer has let go of the request.
    TEST_F (ServerStop, TheFirstCauseOfAnEndIsItsReason)
    {
        if (! cancelEndsRequestsUnderWay())
            GTEST_SKIP() << noCancelUnderWine;

        auto late = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (4096));
        late.headerDelayMs = 120000;
        server.serve ("/taldo_m_2.07.bin", late);
        quorlax::serverLimits().stallLimitMs = 300;

        quorlax::ServerCancel stop;
        quorlax::ServerRequest request (server.base() + "taldo_m_2.07.bin", quorlax::ServerRequest::Kind::transfer, &stop);
        std::thread stopper ([this, &stop]
        {
            while (server.requestCount ("/taldo_m_2.07.bin") == 0)
                juce::Thread::sleep (5);
            stop.cancel();
        });

        EXPECT_FALSE (request.open (nowMs() + 60000.0));
        stopper.join();
        EXPECT_EQ (request.failureReason(), "the download was stopped");
    }

    // Every end of a transfer gets the reason that says what happened, told apart with short limits.
    TEST_F (ServerStop, EachEndOfATransferGetsItsTrueReason)
    {
        auto& limits = quorlax::serverLimits();
        limits.stallLimitMs = 2000;
        limits.connectTimeoutMs = 500;

        // One byte at a time, each well within the stall limit, far below the lowest speed.
        auto drip = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (4096));
        drip.chunkBytes = 1;
        drip.chunkDelayMs = 300;

        // 40 bytes a second, in small pieces.
        auto forty = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (4096));
        forty.chunkBytes = 4;
        forty.chunkDelayMs = 100;

        // Slower in all than the stall limit, but never silent for long and fast enough.
        auto steady = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (4096));
        steady.chunkBytes = 512;
        steady.chunkDelayMs = 400;

        auto noLocation = LoopbackHttpServer::text (302, "moved", "text/plain");

        server.serve ("/drip/taldo_m_2.07.bin", drip);
        server.serve ("/forty/taldo_m_2.07.bin", forty);
        server.serve ("/steady/taldo_m_2.07.bin", steady);
        server.serve ("/moved/taldo_m_2.07.bin", noLocation);

        const auto tooSlow = "the server sent too slowly: less than 100 bytes a second for 2 seconds";
        // Under Wine the network layer follows redirects itself, and ending a slow transfer does
        // not end the request in progress (it runs on until the server has sent everything).
        const struct { const char* path; const char* reason; const char* notUnderWine; } cases[] = {
            { "drip/taldo_m_2.07.bin", tooSlow, noCancelUnderWine },
            { "forty/taldo_m_2.07.bin", tooSlow, noCancelUnderWine },
            { "steady/taldo_m_2.07.bin", "", nullptr },
            { "moved/taldo_m_2.07.bin", "the server sent the download on without saying where",
              "the network layer under Wine follows redirects itself" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.path);
            if (! cancelEndsRequestsUnderWay() && c.notUnderWine != nullptr)
            {
                std::cout << "[ SKIPPED  ] " << c.path << ": " << c.notUnderWine << std::endl;
                continue;
            }

            const auto result = quorlax::downloadFirmwareFile (server.base() + c.path, workFolder().getChildFile ("taldo_m_2.07.bin"),
                                                               sizes, {});
            EXPECT_EQ (result.getErrorMessage(), c.reason);
            workFolder().getChildFile ("taldo_m_2.07.bin").deleteFile();
        }
    }

    // A server whose name cannot be looked up, and one where nothing ever takes the connection, are
    // told apart from a stall; the first is not probed (its lookup is not made again).
    TEST_F (ServerStop, NoNameAndNoConnectionAreNotStalls)
    {
        auto& limits = quorlax::serverLimits();
        limits.stallLimitMs = 1000;
        limits.connectTimeoutMs = 500;

        int lookups = 0;
        const auto previous = quorlax::setServerNameLookup ([&lookups] (const juce::String& host)
        {
            if (host != "unknown-name.test")
                return PlexaTest::loopbackOnlyNameLookup (host);
            ++lookups;
            return quorlax::ServerNameLookupResult();
        });

        const auto started = nowMs();
        const auto unknown = quorlax::downloadFirmwareFile ("https://unknown-name.test/taldo_m_2.07.bin",
                                                            workFolder().getChildFile ("taldo_m_2.07.bin"), sizes, {});
        quorlax::setServerNameLookup (previous);

        EXPECT_EQ (unknown.getErrorMessage(), "the server's name could not be looked up");
        EXPECT_EQ (lookups, 1);
        EXPECT_LT (nowMs() - started, 1000.0);

       #if JUCE_WINDOWS
        std::cout << "[ SKIPPED  ] unanswered connection: Windows answers a full queue of connections with a reset" << std::endl;
       #else
        UntakenListener untaken;
        if (! untaken.dropsConnections())
        {
            std::cout << "[ SKIPPED  ] unanswered connection: this system answers connections to a full listening queue" << std::endl;
            return;
        }

        const auto unanswered = quorlax::downloadFirmwareFile ("http://127.0.0.1:" + juce::String (untaken.port()) + "/taldo_m_2.07.bin",
                                                               workFolder().getChildFile ("taldo_m_2.07.bin"), sizes, {});
        EXPECT_EQ (unanswered.getErrorMessage(), "the server did not answer");
       #endif
    }

    // The probe that tells a stall from no server at all tries each of the host's addresses, each
    // within what is left of the step's time limit: a host whose every address takes nothing does
    // not hold the step a connection time-out per address beyond its limit.
    TEST_F (ServerStop, TheConnectionProbeEndsWithinTheStepsTimeLimit)
    {
       #if JUCE_WINDOWS
        GTEST_SKIP() << "Windows answers a full queue of connections with a reset";
       #else
        UntakenListener untaken;
        if (! untaken.dropsConnections())
            GTEST_SKIP() << "this system answers connections to a full listening queue";

        // The network layer gives up its own connection attempt after about two seconds (the stall
        // limit and a margin, in whole seconds); the probe follows, with two seconds left.
        auto& limits = quorlax::serverLimits();
        limits.stallLimitMs = 500;
        limits.connectTimeoutMs = 20000;
        limits.downloadTimeLimitMs = 4000;

        // The host has three addresses, all of them this one.
        const auto previous = quorlax::setServerNameLookup ([] (const juce::String& host)
        {
            auto found = PlexaTest::loopbackOnlyNameLookup (host);
            const auto first = found.addresses;
            found.addresses.addArray (first);
            found.addresses.addArray (first);
            return found;
        });

        const auto started = nowMs();
        const auto result = quorlax::downloadFirmwareFile ("http://127.0.0.1:" + juce::String (untaken.port()) + "/taldo_m_2.07.bin",
                                                           workFolder().getChildFile ("taldo_m_2.07.bin"), sizes, {});
        const auto tookMs = nowMs() - started;
        quorlax::setServerNameLookup (previous);

        EXPECT_EQ (result.getErrorMessage(), "the server did not answer");
        EXPECT_LT (tookMs, limits.downloadTimeLimitMs + 1000.0) << "the step took " << tookMs << " ms";
       #endif
    }

    // The catalogue read is a transfer with its own stall limit: a pause longer than the server
    // check's connection time-out, but shorter than the stall limit, does not end it.
    TEST_F (ServerStop, TheCatalogueReadOutlastsAPauseShorterThanTheStallLimit)
    {
        auto& limits = quorlax::serverLimits();
        limits.connectTimeoutMs = 500;
        limits.stallLimitMs = 4000;

        const auto xml = catalogueXml ({ entry (2057, "Taldo-M", "2.07", "taldo_m_2.07.bin") });
        auto pausing = LoopbackHttpServer::text (200, xml);
        pausing.pauseAfterBytes = 20;
        pausing.pauseMs = 2000;
        server.serve ("/firmware.xml", pausing);

        juce::ValueTree tree ("firmwares");
        const auto result = quorlax::fetchFirmwareCatalogue (2057, tree);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (tree.getNumChildren(), 1);
    }
}

namespace ServerStopTest
{
    // A stop wakes the request at once: its thread and its connection go within about a second,
    // never only when the stall limit or the time limit runs out. (A connection or handshake under
    // way notices its closed socket only at the network layer's own time-out.)
    TEST_F (ServerStop, AStoppedRequestLetsGoAtOnceNotAtItsLimits)
    {
        auto& limits = quorlax::serverLimits();
        limits.stallLimitMs = 60000;
        limits.downloadTimeLimitMs = 120000;

        for (const auto phase : { Phase::nameLookup, Phase::head, Phase::body })
        {
            SCOPED_TRACE (phaseName (phase));
            if (phase != Phase::nameLookup && ! cancelEndsRequestsUnderWay())
            {
                std::cout << "[ SKIPPED  ] " << phaseName (phase) << ": " << noCancelUnderWine << std::endl;
                continue;
            }

            std::function<bool()> reached;
            juce::String skipWhy;
            const auto base = hangIn (phase, false, reached, skipWhy);
            ASSERT_TRUE (base.isNotEmpty()) << skipWhy;

            const auto started = nowMs();
            const auto text = quorlax::downloadFirmwareFile (base + "taldo_m_2.07.bin", workFolder().getChildFile ("taldo_m_2.07.bin"), sizes,
                                                             [&] { return reached() || nowMs() - started > 10000.0; }).getErrorMessage();
            EXPECT_EQ (text, "the download was stopped");

            // The servers still hold on (the lookup for 5 s, the others for minutes), yet the
            // stopped request has ended.
            EXPECT_TRUE (quorlax::ServerJob::waitForAll (3000));
            endPhase();
        }
    }

    // A stop while the body flows, at any moment, ends the download as stopped with nothing left;
    // the stop's clean-up on the watchdog's thread and the reads on the job's thread share no
    // state unguarded (the ThreadSanitizer build checks).
    TEST_F (ServerStop, AStopWhileTheBodyFlowsEndsItCleanly)
    {
        if (! cancelEndsRequestsUnderWay())
            GTEST_SKIP() << noCancelUnderWine;

        auto flowing = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (1 << 20));
        flowing.chunkBytes = 1024;
        flowing.chunkDelayMs = 2;
        server.serve ("/taldo_m_2.07.bin", flowing);

        for (const double afterMs : { 5.0, 20.0, 60.0, 150.0 })
        {
            SCOPED_TRACE (afterMs);
            const auto sentBefore = server.bodyBytesSent ("/taldo_m_2.07.bin");
            double flowingSince = 0.0;
            const auto text = quorlax::downloadFirmwareFile (server.base() + "taldo_m_2.07.bin", workFolder().getChildFile ("taldo_m_2.07.bin"),
                                                             sizes, [&]
            {
                if (flowingSince == 0.0 && server.bodyBytesSent ("/taldo_m_2.07.bin") > sentBefore)
                    flowingSince = nowMs();
                return flowingSince > 0.0 && nowMs() - flowingSince >= afterMs;
            }).getErrorMessage();

            EXPECT_EQ (text, "the download was stopped");
            EXPECT_TRUE (filesIn (workFolder()).isEmpty()) << filesIn (workFolder()).joinIntoString (", ");
        }

        EXPECT_TRUE (quorlax::ServerJob::waitForAll (10000));
    }

    // Of a stop and the commit of the work's result, the first wins, whichever it is.
    TEST (ServerStopOrder, TheFirstOfAStopAndACommitWins)
    {
        {
            SCOPED_TRACE ("stop first");
            quorlax::ServerCancel order;
            EXPECT_TRUE (order.cancel());
            EXPECT_FALSE (order.commit());
            EXPECT_TRUE (order.isCancelled());
        }
        {
            SCOPED_TRACE ("commit first");
            quorlax::ServerCancel order;
            EXPECT_TRUE (order.commit());
            EXPECT_FALSE (order.cancel());
            EXPECT_FALSE (order.isCancelled());
        }
    }

#if ! JUCE_WINDOWS
    // Holds the first sync of a save until released (or 5 s have passed).
    class HeldSync final : public Platform::FileReplacement::SystemCalls
    {
    public:
        HeldSync()  { Platform::FileReplacement::setSystemCallsForTests (this); }
        ~HeldSync() override { Platform::FileReplacement::setSystemCallsForTests (nullptr); }

        int fsync (int fd) override
        {
            {
                std::unique_lock<std::mutex> lock (mutex);
                if (! entered)
                {
                    entered = true;
                    wake.wait_for (lock, std::chrono::seconds (5), [this] { return released; });
                }
            }
            return SystemCalls::fsync (fd);
        }

        bool isEntered()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return entered;
        }

        void release()
        {
            {
                std::lock_guard<std::mutex> lock (mutex);
                released = true;
            }
            wake.notify_all();
        }

    private:
        std::mutex mutex;
        std::condition_variable wake;
        bool entered = false, released = false;
    };

    // A stop pressed while the whole image is being synced into place comes too late: the image
    // stays, and the step says so.
    TEST_F (ServerStop, AStopDuringTheImagesSyncComesTooLate)
    {
        const auto body = LoopbackHttpServer::generatedBody (4096);
        server.serve ("/taldo_m_2.07.bin", LoopbackHttpServer::bytes (body));
        const auto target = workFolder().getChildFile ("taldo_m_2.07.bin");

        HeldSync sync;
        const auto result = quorlax::downloadFirmwareFile (server.base() + "taldo_m_2.07.bin", target, sizes, [&sync]
        {
            if (! sync.isEntered())
                return false;
            sync.release();
            return true;
        });

        EXPECT_TRUE (sync.isEntered());
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        juce::MemoryBlock written;
        EXPECT_TRUE (target.loadFileAsData (written));
        EXPECT_EQ (written, body);
        EXPECT_EQ (filesIn (workFolder()), juce::StringArray ("taldo_m_2.07.bin"));
    }
#endif

    // A stop asked for before a job starts holds when it runs: the job starts stopped, and a step
    // whose stop was asked only before the start makes no request.
    TEST_F (ServerStop, AStopAskedBeforeTheStartHoldsOnceTheJobRuns)
    {
        auto startedStopped = std::make_shared<std::atomic<int>> (-1);
        {
            quorlax::ServerJob job ([startedStopped] (quorlax::ServerCancel& cancel) { *startedStopped = cancel.isCancelled() ? 1 : 0; },
                                    true);
            EXPECT_TRUE (job.waitWhileLoopRuns ({}));
        }
        EXPECT_EQ (startedStopped->load(), 1);

        serveCatalogue ({ entry (2057, "Taldo-M", "2.07", "taldo_m_2.07.bin") });
        server.serve ("/taldo_m_2.07.bin", LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (4096)));

        int asked = 0;
        const auto onlyFirst = [&asked] { return asked++ == 0; };
        EXPECT_EQ (quorlax::downloadFirmwareFile (server.base() + "taldo_m_2.07.bin", workFolder().getChildFile ("taldo_m_2.07.bin"),
                                                  sizes, onlyFirst).getErrorMessage(),
                   "the download was stopped");

        asked = 0;
        juce::ValueTree tree ("firmwares");
        EXPECT_EQ (quorlax::fetchFirmwareCatalogueInBackground (2057, tree, onlyFirst).getErrorMessage(), quorlax::fetchCancelledText);

        EXPECT_EQ (server.totalRequests(), 0);
        EXPECT_EQ (tree.getNumChildren(), 0);
        EXPECT_TRUE (filesIn (workFolder()).isEmpty());
    }

    // The program quits cleanly, its static objects' destructors and the network layer's exit
    // included, while requests it stopped are still in each phase: a small program runs the
    // program's quit path with such requests, and must end with nothing reported.
    TEST_F (ServerStop, QuittingWhileStoppedRequestsAreInEveryPhaseEndsCleanly)
    {
        juce::StringArray args { PLEXA_SERVER_QUIT_PROBE, workFolder().getFullPathName(),
                                 "https://quit.held.test/taldo_m_2.07.bin" };

        SilentServer silent;
        auto late = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (4096));
        late.headerDelayMs = 120000;
        server.serve ("/late/taldo_m_2.07.bin", late);
        auto pausing = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (4096));
        pausing.pauseAfterBytes = 100;
        pausing.pauseMs = 120000;
        server.serve ("/pausing/taldo_m_2.07.bin", pausing);

        if (cancelEndsRequestsUnderWay())
        {
            args.add ("https://127.0.0.1:" + juce::String (silent.port()) + "/taldo_m_2.07.bin");
            args.add (server.base() + "late/taldo_m_2.07.bin");
            args.add (server.base() + "pausing/taldo_m_2.07.bin");
        }
        else
        {
            std::cout << "[ SKIPPED  ] handshake, head, body: " << noCancelUnderWine << std::endl;
        }

       #if ! JUCE_WINDOWS
        UntakenListener untaken;
        if (untaken.dropsConnections())
            args.add ("http://127.0.0.1:" + juce::String (untaken.port()) + "/taldo_m_2.07.bin");
       #endif

        juce::ChildProcess probe;
        ASSERT_TRUE (probe.start (args));

        juce::MemoryOutputStream output;
        const auto started = nowMs();
        char chunk[4096];
        while (nowMs() - started < 90000.0)
        {
            const auto got = probe.readProcessOutput (chunk, (int) sizeof (chunk));
            if (got > 0)
                output.write (chunk, (size_t) got);
            else if (! probe.isRunning())
                break;
            else
                juce::Thread::sleep (20);
        }

        const auto text = output.toString();
        ASSERT_FALSE (probe.isRunning()) << "the program did not end\n" << text;
        EXPECT_EQ (probe.getExitCode(), 0u) << text;
        for (const auto* mark : { "Sanitizer", "Leaked objects" })
            EXPECT_FALSE (text.contains (mark)) << text;

        // The server saw every request that was to reach it.
        if (cancelEndsRequestsUnderWay())
        {
            EXPECT_GT (silent.taken(), 0);
            EXPECT_EQ (server.requestCount ("/late/taldo_m_2.07.bin"), 1);
            EXPECT_EQ (server.requestCount ("/pausing/taldo_m_2.07.bin"), 1);
        }
        EXPECT_TRUE (filesIn (workFolder()).isEmpty()) << filesIn (workFolder()).joinIntoString (", ");
    }
}
