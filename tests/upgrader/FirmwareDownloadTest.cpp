/*
 * Runs firmware downloads against a loopback HTTP server and checks both the returned juce::Result
 * and what is left in the work folder. A test shapes an answer (status, length, delays, pauses),
 * serves it at a path and starts the download, then compares the error text, the files and the
 * server's own request counts. The time limits sit behind the reference from
 * quorlax::serverLimits(), so a test sets them before it starts the download. Tables check the
 * address rules for first requests and redirects without any network. The last test replaces the
 * server base address and puts it back.
 */
#include "upgrader/CatalogueServerFixture.h"
#include "upgrader/FirmwareDownload.h"
#include "upgrader/FirmwareNameChecks.h"
#include "shell/Platform.h"

using namespace UpgraderTest;

namespace
{
    // The smallest and largest image accepted, in bytes. The test bodies are chosen around these
    // bounds: 2048, 4096 and 300000 fit, 100 is too small, and 3 << 20 is too large.
    constexpr NsTaldo::FirmwareSizeRange toolSizes { 512, 1048576 };

    // The Windows build's tests run under Wine, whose network layer follows redirects itself,
    // hangs on a TLS handshake with a plain server and lets image-sized error answers through.
    // The cases that need the network layer to report what the server sent are left to the
    // other platforms there (the driver's own checks are the same code on both).
    bool underWindowsNetworkLayer()
    {
        return (Platform::operatingSystemType() & juce::SystemStats::Windows) != 0;
    }

    class FirmwareDownloadTest : public CatalogueServerFixture
    {
    protected:
        // The path is appended directly to server.base(), which ends in a slash, so callers pass
        // it without a leading one, while server.serve() takes it with one. Without a stop
        // argument an empty std::function is handed on.
        juce::Result fetch (const juce::String& path, const juce::File& target, std::function<bool()> stop = {})
        {
            return quorlax::downloadFirmwareFile (server.base() + path, target, toolSizes, stop);
        }
    };
}

TEST_F (FirmwareDownloadTest, GoodImageLandsByteExactAndAlone)
{
    const auto image = LoopbackHttpServer::generatedBody (300000);
    server.serve ("/taldo/taldo_m_2.07.bin", LoopbackHttpServer::bytes (image));

    const auto target = workFolder().getChildFile ("taldo_m_2.07.bin");
    ASSERT_TRUE (fetch ("taldo/taldo_m_2.07.bin", target).wasOk());

    juce::MemoryBlock saved;
    ASSERT_TRUE (target.loadFileAsData (saved));
    EXPECT_EQ (saved, image);
    // Lists the whole folder rather than looking for the target, so a leftover part file would
    // fail the test too.
    EXPECT_EQ (filesIn (workFolder()), juce::StringArray ("taldo_m_2.07.bin"));
    EXPECT_EQ (server.requestCount ("/taldo/taldo_m_2.07.bin"), 1);
}

TEST_F (FirmwareDownloadTest, HostileAnswersLeaveNothingBehind)
{
    auto htmlPage = LoopbackHttpServer::text (200, "<html><body><h1>Maintenance</h1>Please come back later.</body></html>", "text/html");

    auto cut = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (200000));
    // Both 200000 and the 100000 bytes really sent lie within toolSizes, so the size range cannot
    // refuse this body; the missing half has to be noticed.
    cut.sendBytes = 100000;

    auto huge = LoopbackHttpServer::bytes ({});
    // 3 << 20 is 3145728 bytes, three times the upper bound of toolSizes.
    huge.generatedBytes = 3 << 20;

    auto hugeUndeclared = huge;
    // The same body sent without a length, so its size can show only while the bytes arrive.
    hugeUndeclared.declaredLength = -2;

    // Fast enough for the network layer's low-speed guard, and about a minute for the whole body.
    auto slow = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (65536));
    // 65536 / 512 makes 128 chunks, and 128 x 400 ms is about 51 seconds. That is less than the
    // 60000 ms the other cases get, so this one needs the shorter limit set in the loop to fail.
    slow.chunkBytes = 512;
    slow.chunkDelayMs = 400;

    auto empty = LoopbackHttpServer::bytes ({});

    auto tooSmall = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (100));

    // Error answers whose pages are as large as an image: only their status refuses them.
    const auto imageSizedError = [] (int status)
    {
        auto answer = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (4096));
        answer.status = status;
        return answer;
    };

    // The last column is the number of requests the case's own server must have seen. A 1 shows
    // that a refused answer is not asked for again, and the loop's 6 is the first request plus
    // five followed redirects. With std::nullopt nothing is served at the path, which gives the
    // plain 404.
    const struct { const char* why; std::optional<LoopbackHttpServer::Answer> answer; int requests; } cases[] = {
        { "404 page", std::nullopt, 1 },
        { "500 page", LoopbackHttpServer::text (500, "<html>Internal error</html>", "text/html"), 1 },
        { "error page with status 200", htmlPage, 1 },
        { "body cut short", cut, 1 },
        { "very large body", huge, 1 },
        { "very large body without length", hugeUndeclared, 1 },
        { "very slow body", slow, 1 },
        { "empty body", empty, 1 },
        { "smaller than any image", tooSmall, 1 },
        { "image-sized 404", imageSizedError (404), 1 },
        { "image-sized 403", imageSizedError (403), 1 },
        { "image-sized 500", imageSizedError (500), 1 },
        { "redirect to plain HTTP elsewhere", LoopbackHttpServer::redirect (302, "http://192.0.2.1/taldo_m_2.07.bin"), 1 },
        { "redirect with credentials", LoopbackHttpServer::redirect (302, "http://127.0.0.1@192.0.2.1/x.bin"), 1 },
        { "redirect loop", LoopbackHttpServer::redirect (307, "/taldo_m_2.07.bin"), 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        // The skip goes by the wording of the why text, as does the choice of time limit below.
        // Renaming those cases changes how they run.
        if (underWindowsNetworkLayer() && juce::String (c.why).startsWith ("image-sized"))
            continue;

        // A new server for each case keeps totalRequests() free of the requests and answers of
        // earlier cases.
        LoopbackHttpServer own;
        if (c.answer)
            own.serve ("/taldo_m_2.07.bin", *c.answer);

        // Set again in each round, because the limits outlive the round and the short one would
        // otherwise also apply to the cases after the slow body.
        quorlax::serverLimits().downloadTimeLimitMs = juce::String (c.why) == "very slow body" ? slowServerLimitMs : 60000;

        const auto result = quorlax::downloadFirmwareFile (own.base() + "taldo_m_2.07.bin",
                                                           workFolder().getChildFile ("taldo_m_2.07.bin"), toolSizes, {});
        EXPECT_TRUE (result.failed()) << workFolder().getChildFile ("taldo_m_2.07.bin").getSize();
        EXPECT_TRUE (filesIn (workFolder()).isEmpty()) << filesIn (workFolder()).joinIntoString (", ");
        // Clears a file that a wrongly accepted answer left, so that one failing case does not
        // make the folder check of the next ones fail as well.
        workFolder().getChildFile ("taldo_m_2.07.bin").deleteFile();
        EXPECT_EQ (own.totalRequests(), c.requests);
    }
}

TEST_F (FirmwareDownloadTest, RedirectWithinTheServerIsFollowed)
{
    const auto image = LoopbackHttpServer::generatedBody (4096);
    server.serve ("/new/taldo_m_2.07.bin", LoopbackHttpServer::bytes (image));
    // The location is relative and is resolved against the address of the request:
    // "new/taldo_m_2.07.bin" asked from the server's root becomes "/new/taldo_m_2.07.bin".
    server.serve ("/taldo_m_2.07.bin", LoopbackHttpServer::redirect (301, "new/taldo_m_2.07.bin"));

    const auto target = workFolder().getChildFile ("taldo_m_2.07.bin");
    ASSERT_TRUE (fetch ("taldo_m_2.07.bin", target).wasOk());
    EXPECT_EQ (target.getSize(), 4096);
}

TEST_F (FirmwareDownloadTest, RedirectsLeadOnlyWhereTheFirstAddressCould)
{
    const struct { const char* from; const char* to; bool allowed; } hops[] = {
        { "https://fw.example.com/a.bin", "https://cdn.example.com/a.bin", true },
        { "https://fw.example.com/a.bin", "http://fw.example.com/a.bin", false },
        { "https://fw.example.com/a.bin", "http://127.0.0.1:8080/a.bin", false },
        { "HTTPS://fw.example.com/a.bin", "http://localhost/a.bin", false },
        { "https://fw.example.com/a.bin", "http://[::1]/a.bin", false },
        { "http://127.0.0.1:8080/a.bin", "http://localhost:8080/b.bin", true },
        { "http://127.0.0.1:8080/a.bin", "https://fw.example.com/a.bin", true },
        { "http://127.0.0.1:8080/a.bin", "http://2130706433:8080/a.bin", false },
        { "http://127.0.0.1:8080/a.bin", "ftp://127.0.0.1/a.bin", false },
    };

    for (const auto& hop : hops)
    {
        SCOPED_TRACE (juce::String (hop.from) + " -> " + hop.to);
        EXPECT_EQ (quorlax::isAllowedRedirect (hop.from, hop.to), hop.allowed);
    }

    // GTEST_SKIP leaves the test here, so the table above has to come first to be checked under
    // Wine as well.
    if (underWindowsNetworkLayer())
        GTEST_SKIP() << "the network layer under Wine follows redirects itself";

    // The image waits on this machine behind an address written another way: following the
    // redirect would fetch it.
    server.serve ("/real/taldo_m_2.07.bin", LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (4096)));
    const auto port = juce::String (server.port());

    for (const auto* location : { "http://2130706433:PORT/real/taldo_m_2.07.bin",
                                  "http://0x7f000001:PORT/real/taldo_m_2.07.bin",
                                  "http://127.1:PORT/real/taldo_m_2.07.bin" })
    {
        const auto address = juce::String (location).replace ("PORT", port);
        SCOPED_TRACE (address);
        // Serves a new redirect at the same path in each round; the test relies on it taking the
        // place of the one before.
        server.serve ("/taldo_m_2.07.bin", LoopbackHttpServer::redirect (302, address));

        const auto result = fetch ("taldo_m_2.07.bin", workFolder().getChildFile ("taldo_m_2.07.bin"));
        // Compares the exact reason, since a plain failure could also come from a connection that
        // was tried and did not work.
        EXPECT_EQ (result.getErrorMessage(), "the server sent the download to an address that is not allowed");
        // The count of zero shows that the address was refused before anything was requested from
        // it.
        EXPECT_EQ (server.requestCount ("/real/taldo_m_2.07.bin"), 0);
        EXPECT_TRUE (filesIn (workFolder()).isEmpty());
    }
}

TEST_F (FirmwareDownloadTest, FailureReasonsSayWhatHappened)
{
    auto late = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (4096));
    late.headerDelayMs = 120000;
    server.serve ("/late/taldo_m_2.07.bin", late);
    server.serve ("/gone/taldo_m_2.07.bin", LoopbackHttpServer::text (404, "no such file"));

    auto cut = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (200000));
    cut.sendBytes = 100000;
    server.serve ("/cut/taldo_m_2.07.bin", cut);

    // An address where nothing listens any more.
    int closedPort = 0;
    {
        // The inner scope destroys the server before the cases run; only its port number is kept.
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }

    auto& limits = quorlax::serverLimits();
    // The two closed-port rows differ in the scheme alone: a refused connection has to give the
    // same reason with TLS as without. The 404 and the cut body get a generous limit, so that
    // their own reason comes before any time-out.
    const struct { juce::String address; int limitMs; const char* reason; } cases[] = {
        { "http://127.0.0.1:" + juce::String (closedPort) + "/taldo_m_2.07.bin", 30000, "the server did not answer" },
        { "https://127.0.0.1:" + juce::String (closedPort) + "/taldo_m_2.07.bin", 30000, "the server did not answer" },
        { server.base() + "late/taldo_m_2.07.bin", slowServerLimitMs, "the server took too long to answer" },
        { server.base() + "gone/taldo_m_2.07.bin", 30000, "the server answered with status 404" },
        { server.base() + "cut/taldo_m_2.07.bin", 30000, "the server ended the transfer before the whole file came" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        // The late answer is recognised by its limit, so another row given slowServerLimitMs would
        // be skipped there too.
        if (! cancelEndsRequestsUnderWay() && c.limitMs == slowServerLimitMs)
            continue;   // the time limit cannot end the late answer there

        limits.downloadTimeLimitMs = c.limitMs;
        const auto result = quorlax::downloadFirmwareFile (c.address, workFolder().getChildFile ("taldo_m_2.07.bin"),
                                                           toolSizes, {});
        // A successful juce::Result has an empty message, so this also fails if a download wrongly
        // succeeds.
        EXPECT_EQ (result.getErrorMessage(), c.reason);
        EXPECT_TRUE (filesIn (workFolder()).isEmpty());
    }
}

TEST_F (FirmwareDownloadTest, APauseShorterThanTheStallLimitDoesNotEndTheDownload)
{
    // The limits as shipped: the server check's short connection time-out must not bound a download.
    quorlax::serverLimits() = quorlax::ServerLimits();
    // These two values frame the pause used below. If the defaults change, the pause has to be
    // chosen again to stay between them.
    EXPECT_EQ (quorlax::serverLimits().stallLimitMs, 30000);
    EXPECT_EQ (quorlax::serverLimits().connectTimeoutMs, 2000);

    const auto image = LoopbackHttpServer::generatedBody (8192);
    auto pausing = LoopbackHttpServer::bytes (image);
    // The pause comes after a few bytes only: the network layer's low-speed guard averages over
    // seconds, and a burst before the pause would hide it from the guard.
    pausing.pauseAfterBytes = 50;
    // 5000 ms is longer than the connection time-out of 2000 ms and shorter than the stall limit
    // of 30000 ms, so the download succeeds only if the stall limit is the one applied to the
    // pause.
    pausing.pauseMs = 5000;
    server.serve ("/taldo_m_2.07.bin", pausing);

    const auto target = workFolder().getChildFile ("taldo_m_2.07.bin");
    const auto result = fetch ("taldo_m_2.07.bin", target);

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    juce::MemoryBlock saved;
    ASSERT_TRUE (target.loadFileAsData (saved));
    EXPECT_EQ (saved, image);
}

TEST_F (FirmwareDownloadTest, AStallEndsWithTheStallsReason)
{
    if (! cancelEndsRequestsUnderWay())
        GTEST_SKIP() << noCancelUnderWine;

    // Far longer pauses than the stall limit set here: only the stall limit can end them in time.
    auto silentHead = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (4096));
    // One answer is silent before its header, the other after 3000 of its 8192 bytes, so the stall
    // limit is tried both while waiting for the answer and in the middle of the body.
    silentHead.headerDelayMs = 120000;
    auto silentBody = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (8192));
    silentBody.pauseAfterBytes = 3000;
    silentBody.pauseMs = 120000;
    server.serve ("/head/taldo_m_2.07.bin", silentHead);
    server.serve ("/body/taldo_m_2.07.bin", silentBody);

    auto& limits = quorlax::serverLimits();
    limits.stallLimitMs = 2000;
    // Kept as long as the pauses, so that the total limit cannot end the download first and give
    // its own reason.
    limits.downloadTimeLimitMs = 120000;

    for (const auto* path : { "head/taldo_m_2.07.bin", "body/taldo_m_2.07.bin" })
    {
        SCOPED_TRACE (path);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto result = fetch (path, workFolder().getChildFile ("taldo_m_2.07.bin"));

        // The number in the text follows from stallLimitMs: 2000 ms is reported as 2 seconds.
        EXPECT_EQ (result.getErrorMessage(), "the server sent nothing for 2 seconds");
        // 60 seconds is a loose bound for slow machines, yet half of the 120 second pause, so
        // waiting out the pause would fail here.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 60000.0);
        EXPECT_TRUE (filesIn (workFolder()).isEmpty());
    }
}

TEST_F (FirmwareDownloadTest, AnEndlessBodyIsCutOffAtTheLargestImage)
{
    auto endless = LoopbackHttpServer::bytes ({});
    endless.endless = true;
    server.serve ("/taldo_m_2.07.bin", endless);

    const auto result = fetch ("taldo_m_2.07.bin", workFolder().getChildFile ("taldo_m_2.07.bin"));

    EXPECT_EQ (result.getErrorMessage(), "the image is larger than the unit takes");
    EXPECT_TRUE (filesIn (workFolder()).isEmpty());
    // The server counts what it has sent, which can run ahead of what the download has read
    // because of buffering on the way. readAheadBytes allows for that difference.
    EXPECT_LT (server.bodyBytesSent ("/taldo_m_2.07.bin"), toolSizes.maxBytes + readAheadBytes);
}

TEST_F (FirmwareDownloadTest, StopEndsASlowDownloadAtOnce)
{
    // The whole body would take a minute to arrive: a download that ignored the stop would end
    // complete and successful instead of stopped.
    auto slow = LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (65536));
    // 65536 / 1024 makes 64 chunks, one per second, so the body needs about 64 seconds.
    slow.chunkBytes = 1024;
    slow.chunkDelayMs = 1000;
    server.serve ("/taldo_m_2.07.bin", slow);

    int asked = 0;
    // The first two calls answer false and the third and later ones true, so the stop comes while
    // the download is being polled and not before it starts.
    const auto result = fetch ("taldo_m_2.07.bin", workFolder().getChildFile ("taldo_m_2.07.bin"),
                               [&asked] { return ++asked > 2; });

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("stopped"));

    // The stopped download removes its part file on its own thread, after the step moved on.
    EXPECT_TRUE (quorlax::ServerJob::waitForAll (10000));
    EXPECT_TRUE (filesIn (workFolder()).isEmpty());
}

TEST_F (FirmwareDownloadTest, ImageReplacesALinkAtTheTargetWithoutWritingThroughIt)
{
    if ((Platform::operatingSystemType() & juce::SystemStats::Windows) != 0)
        GTEST_SKIP() << "links need extra rights on Windows";

    juce::TemporaryFile victimFile (".txt");
    const auto victim = victimFile.getFile();
    ASSERT_TRUE (victim.replaceWithText ("keep me"));
    const auto target = workFolder().getChildFile ("taldo_m_2.07.bin");
    // JUCE creates the link at the file given as argument, so target becomes the link and victim
    // the file it points to.
    ASSERT_TRUE (victim.createSymbolicLink (target, true));
    // Without a real link at the target, the checks after the download would pass without proving
    // anything.
    ASSERT_TRUE (Platform::isLink (target));

    server.serve ("/taldo_m_2.07.bin", LoopbackHttpServer::bytes (LoopbackHttpServer::generatedBody (2048)));
    ASSERT_TRUE (fetch ("taldo_m_2.07.bin", target).wasOk());

    // The old text in victim shows that nothing was written through the link, and the two checks
    // below show that target is now a file of its own with the image's size.
    EXPECT_EQ (victim.loadFileAsString(), "keep me");
    EXPECT_FALSE (Platform::isLink (target));
    EXPECT_EQ (target.getSize(), 2048);
}

TEST_F (FirmwareDownloadTest, OnlyHttpsOrLoopbackAddressesAreAllowed)
{
    // Plain http needs a loopback host that matches as a whole: case does not matter, but an added
    // letter, domain or trailing dot is refused. User names before an @ are refused with https
    // too, because the real host is what follows the @. A missing host, a space in it or a port
    // that is not a number also fails.
    const struct { const char* address; bool allowed; } cases[] = {
        { "https://firmware.example.com/taldo/", true },
        { "HTTPS://firmware.example.com:8443/x.bin", true },
        { "http://127.0.0.1:8080/", true },
        { "http://localhost/", true },
        { "http://LocalHost:8080/x.bin", true },
        { "http://localhost.example.com/", false },
        { "http://localhost./", false },
        { "http://localhostx/", false },
        { "http://localhost.:8080/", false },
        { "http://[::1]:99/", true },
        { "http://firmware.example.com/", false },
        { "http://127.0.0.1.example.com/", false },
        { "http://127.0.0.1@evil.example.com/", false },
        { "https://user:pw@firmware.example.com/", false },
        { "ftp://firmware.example.com/", false },
        { "file:///etc/passwd", false },
        { "https://firm ware.example.com/", false },
        { "https:///path", false },
        { "https://host:port/", false },
        { "//firmware.example.com/", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        EXPECT_EQ (quorlax::isAllowedServerAddress (c.address), c.allowed);
    }
}

TEST (FirmwareServer, BaseAddressComesFromTheShippedSettingsUnlessReplaced)
{
    quorlax::setFirmwareServerBase ({});
    const auto shipped = quorlax::firmwareServerBase();
    EXPECT_TRUE (shipped.startsWith ("https://")) << shipped;
    EXPECT_TRUE (shipped.endsWith ("/"));

    // The missing slash at the end is added, so file paths can be appended directly.
    quorlax::setFirmwareServerBase ("http://127.0.0.1:1234/fw");
    EXPECT_EQ (quorlax::firmwareServerBase(), "http://127.0.0.1:1234/fw/");

    // A replacement that breaks the address rules gives an empty base and does not fall back to
    // the shipped address.
    quorlax::setFirmwareServerBase ("http://firmware.example.com/");
    EXPECT_EQ (quorlax::firmwareServerBase(), "");

    // Takes the replacement away again, which also keeps it from reaching tests that run later in
    // the same process.
    quorlax::setFirmwareServerBase ({});
    EXPECT_EQ (quorlax::firmwareServerBase(), shipped);
}
