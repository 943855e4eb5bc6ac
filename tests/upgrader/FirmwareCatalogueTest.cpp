/*
 * Pins down how version texts, product ids and catalogue entries are interpreted, then runs the
 * catalogue fetch, the server check and the start confirmation against a loopback server. The
 * first tests call plain functions over tables; the rest use the fixture, which points the
 * upgrader at its own server and puts the base and limits back afterwards, so a test may change
 * either. A fetch first checks the server and then reads the catalogue. Without redirects the
 * request count therefore tells how far it got: 0 when no server was asked, 3 when the check used
 * up its tries, 2 when the read was reached. Prompt answers are queued before the call that asks
 * for them.
 */
#include "upgrader/CatalogueServerFixture.h"
#include "upgrader/FirmwareCatalogue.h"
#include "upgrader/ServerWaitBox.h"
#include "upgrader/ServerWaitBoxRun.h"
#include "support/VirtualClock.h"

#include <optional>

using namespace UpgraderTest;

// Digits further out are dropped, not rounded: "12.34" keeps the 2 and gives 2.34, and "1.23456"
// gives 1.234. A text with no digit directly before its first point reads as 0, so callers can't
// tell an unreadable version from a real 0.
TEST (FirmwareCatalogue, VersionFromNameReadsOneDigitBeforeTheFirstPointAndThreeAfter)
{
    const struct { const char* text; float version; } cases[] = {
        { "1.234", 1.234f },
        { "12.5", 2.5f },
        { "10.01", 0.01f },             // the catalogue relies on this reading
        { "12.34", 2.34f },
        { "taldo_m_v_2.07.bin", 2.07f },
        { "taldo/taldo_x_v3.05.bin", 3.05f },
        { "1.23456", 1.234f },
        { "QUORLAX Taldo-M 2.05", 2.05f },
        { "QUORLAX Taldo-M", 0.0f },    // no point
        { ".5", 0.0f },                 // point first
        { "", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A tolerance of a few float steps is needed here, because a value built up from digits
        // need not be the exact float of the literal.
        EXPECT_FLOAT_EQ (quorlax::versionFromName (c.text), c.version);
    }
}

TEST (FirmwareCatalogue, VersionsCompareInRoundedThousandths)
{
    // A unit's reported 1.014 is summed digit by digit in single precision and misses the parsed
    // text's float by one step; both are the same version.
    float reported = (float) (1 + 0 * 0.1 + 1 * 0.01);
    // The sum is made in double and rounded to float at each step, as the order of these casts
    // decides the last bit; folding both lines into one expression could give the parsed value and
    // leave nothing to compare.
    reported = (float) ((double) reported + 4 * 0.001);
    const auto parsed = quorlax::versionFromName ("taldo_m_1.014.bin");
    // Guards the test itself: if both floats were equal, the next check would pass even with a
    // plain comparison of floats.
    ASSERT_NE (reported, parsed);
    // Both sides round to 1014. Truncating instead could turn a float just below 1.014 into 1013
    // and make one version look like two.
    EXPECT_EQ (quorlax::versionThousandths (reported), quorlax::versionThousandths (parsed));

    // "1.1" and "1.100" both give 1100, so trailing zeros don't make a version newer, while 1.099
    // gives 1099 and stays below.
    EXPECT_EQ (quorlax::versionThousandths (quorlax::versionFromName ("1.1")), quorlax::versionThousandths (quorlax::versionFromName ("1.100")));
    EXPECT_LT (quorlax::versionThousandths (1.099f), quorlax::versionThousandths (1.1f));
    // The sign is kept, so a negative version sorts below 0, the value of an unreadable text.
    EXPECT_EQ (quorlax::versionThousandths (-1.0f), -1000);
}

TEST (FirmwareCatalogue, UpgradeFamilyGroupsTheExtendersUnder2058)
{
    // A family is named by the id of one of its own members, and 0 means the product belongs to
    // none. Neighbouring ids don't share a family by range: 2072 belongs to 2056, 2073 to 2058,
    // and 2066 to none.
    const struct { int id; int family; } cases[] = {
        { 2056, 2056 }, { 2067, 2056 }, { 2072, 2056 },
        { 2058, 2058 }, { 2073, 2058 }, { 2076, 2058 }, { 2078, 2058 },
        { 2057, 0 }, { 2066, 0 }, { 2079, 0 }, { 2000, 0 }, { 94, 0 }, { -1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (quorlax::upgradeFamily (c.id), c.family);
    }
}

TEST (FirmwareCatalogue, NewestEntryIsTheFirstOfTheHighestVersions)
{
    // Goes through the same XML text the loopback server sends, so the versions reach the function
    // as text and have to be parsed.
    const auto tree = [] (const juce::StringArray& entries)
    {
        return juce::ValueTree::fromXml (catalogueXml (entries));
    };

    // Entries compare by parsed version, and a later one wins only when strictly higher. "2.05"
    // and "2.050" are both 2050 thousandths, so "a" stays; "10.01" reads as 0.01 and loses to
    // "0.5". No entries give an empty path.
    const struct { const char* why; juce::StringArray entries; const char* newest; } cases[] = {
        { "no entries", {}, "" },
        { "one", { entry (2057, "M", "1.00", "a") }, "a" },
        { "equal versions: first wins", { entry (2057, "M", "2.05", "a"), entry (2057, "M", "2.050", "b") }, "a" },
        { "highest later", { entry (2057, "M", "2.05", "a"), entry (2057, "M", "2.07", "b"), entry (2057, "M", "2.06", "c") }, "b" },
        { "reading of 10.01 is 0.01", { entry (2057, "M", "10.01", "a"), entry (2057, "M", "0.5", "b") }, "b" },
        { "unreadable versions count as 0", { entry (2057, "M", "x", "a"), entry (2057, "M", "", "b") }, "a" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        EXPECT_EQ (quorlax::newestFirmwarePath (tree (c.entries)), c.newest);
    }
}

TEST (FirmwareCatalogue, SpecialCatalogueForItsTwoProducts)
{
    EXPECT_EQ (quorlax::catalogueFileName (94), "firmware-special.xml");
    EXPECT_EQ (quorlax::catalogueFileName (130), "firmware-special.xml");
    EXPECT_EQ (quorlax::catalogueFileName (2057), "firmware.xml");
    EXPECT_EQ (quorlax::catalogueFileName (0), "firmware.xml");
}

using FirmwareCatalogueFetch = CatalogueServerFixture;

TEST_F (FirmwareCatalogueFetch, KeepsTheProductsEntriesInOrder)
{
    serveCatalogue ({ entry (2057, "Taldo-M", "2.07", "t/taldo_m_2.07.bin"),
                      entry (2058, "Taldo-X", "1.50", "t/taldo_x_1.50.bin"),
                      entry (2057, "Taldo-M", "2.05", "t/taldo_m_2.05.bin") });

    // The caller owns the tree and the fetch adds the matching entries to it as children; the
    // result carries only success or the failure text.
    juce::ValueTree catalogue ("firmwares");
    ASSERT_TRUE (quorlax::fetchFirmwareCatalogue (2057, catalogue).wasOk());
    ASSERT_EQ (catalogue.getNumChildren(), 2);
    EXPECT_EQ (catalogue.getChild (0)["fw"].toString(), "t/taldo_m_2.07.bin");
    EXPECT_EQ (catalogue.getChild (1)["fw"].toString(), "t/taldo_m_2.05.bin");

    // One server check and one read.
    EXPECT_EQ (server.requestCount ("/firmware.xml"), 2);
}

TEST_F (FirmwareCatalogueFetch, ReadsTheSpecialCatalogueForItsProducts)
{
    serveCatalogue ({ entry (94, "Special", "1.00", "s/special_1.00.bin") }, "firmware-special.xml");

    juce::ValueTree catalogue ("firmwares");
    EXPECT_TRUE (quorlax::fetchFirmwareCatalogue (94, catalogue).wasOk());
    EXPECT_EQ (catalogue.getNumChildren(), 1);
    // The ordinary catalogue isn't asked for at all, not even by the server check, which goes to
    // the special file too.
    EXPECT_EQ (server.requestCount ("/firmware.xml"), 0);
}

TEST_F (FirmwareCatalogueFetch, EachFailureTextComesFromItsServerAnswer)
{
    auto slow = LoopbackHttpServer::text (200, catalogueXml ({ entry (2057, "M", "2.07", "taldo_m_2.07.bin") }));
    // Half a minute for the whole catalogue, many times the short limit set for this case (Wine's
    // network layer returns only a whole body, so there the case takes that long).
    slow.chunkBytes = 8;
    slow.chunkDelayMs = 1000;

    auto huge = LoopbackHttpServer::text (200, {});
    // Three mebibytes, 3145728 bytes, which has to stay above the catalogue's size limit for this
    // case to fail on size.
    huge.generatedBytes = 3 << 20;

    auto cut = LoopbackHttpServer::text (200, catalogueXml ({ entry (2057, "M", "2.07", "taldo_m_2.07.bin") }));
    // The XML declaration and its line break take 39 bytes, so 40 bytes end just after the opening
    // bracket of the root element.
    cut.sendBytes = 40;

    // The server check finds the server well; the catalogue's own request then gets an error
    // status whose page is a whole catalogue.
    auto notOk = LoopbackHttpServer::text (200, catalogueXml ({ entry (2057, "M", "2.07", "taldo_m_2.07.bin") }));
    notOk.laterStatus = 500;

    auto endless = LoopbackHttpServer::text (200, {});
    // Here no end of the body ever comes, so the size limit has to act while bytes are arriving,
    // not once the body is complete.
    endless.endless = true;

    // An entry without an answer leaves the path unserved, which the server answers with 404. The
    // unknown products expect 0 requests because they are turned down before any server is asked.
    // A failed check gives 3 requests and its own message; a failure after it gives 2, one check
    // and one read.
    const struct { const char* why; int productId; std::optional<LoopbackHttpServer::Answer> answer; const char* message; int requests; }
    cases[] = {
        { "unknown product", 2000, std::nullopt, "Cannot fetch firmware details for Unknown product", 0 },
        { "negative product", -1, std::nullopt, "Cannot fetch firmware details for Unknown product", 0 },
        { "404", 2057, std::nullopt, "The firmware server is currently unavailable.", 3 },
        { "500", 2057, LoopbackHttpServer::text (500, "<html>oops</html>", "text/html"), "The firmware server is currently unavailable.", 3 },
        { "not XML", 2057, LoopbackHttpServer::text (200, "this is no catalogue", "text/plain"), "Error connecting to server", 2 },
        { "HTML error page with 200", 2057, LoopbackHttpServer::text (200, "<html><body>Error<br></body></html>", "text/html"), "Error connecting to server", 2 },
        { "cut short", 2057, cut, "Error connecting to server\nthe server ended the transfer before the whole file came", 2 },
        { "very large", 2057, huge, "Error connecting to server\nthe file is larger than expected", 2 },
        { "very slow", 2057, slow, "Error connecting to server\nthe download took too long", 2 },
        { "catalogue answered with status 500", 2057, notOk, "Error connecting to server\nthe server answered with status 500", 2 },
        { "endless", 2057, endless, "Error connecting to server\nthe file is larger than expected", 2 },
        { "only other products", 2057, LoopbackHttpServer::text (200, catalogueXml ({ entry (2058, "X", "1.0", "taldo_x_1.0.bin") })),
          "No firmware matches in the server, please try again manually!", 2 },
        { "empty catalogue", 2057, LoopbackHttpServer::text (200, catalogueXml ({})), "No firmware matches in the server, please try again manually!", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        // A fresh server for each case starts the request and byte counts at zero, and the base
        // must follow it because its address differs from the fixture's server.
        LoopbackHttpServer own;
        quorlax::setFirmwareServerBase (own.base());
        if (c.answer)
            own.serve ("/firmware.xml", *c.answer);

        // Set on each pass, so the short limit of the slow case doesn't carry over to the cases
        // after it. The text is wrapped in a String because comparing two char pointers would
        // compare addresses.
        quorlax::serverLimits().catalogueTimeLimitMs = juce::String (c.why) == "very slow" ? slowServerLimitMs : 60000;
        juce::ValueTree catalogue ("firmwares");
        const auto result = quorlax::fetchFirmwareCatalogue (c.productId, catalogue);

        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), c.message);
        EXPECT_EQ (own.totalRequests(), c.requests);
        // Reading stops at the catalogue's limit; the sockets' buffers come on top.
        EXPECT_LT (own.bodyBytesSent ("/firmware.xml"), 2 * (quorlax::serverLimits().catalogueMaxBytes + readAheadBytes));
    }
}

TEST_F (FirmwareCatalogueFetch, FollowsLoopbackRedirectsButNoRedirectAwayFromAllowedServers)
{
    const auto xml = catalogueXml ({ entry (2057, "M", "2.07", "taldo_m_2.07.bin") });
    server.serve ("/moved/firmware.xml", LoopbackHttpServer::text (200, xml));

    // The target is relative, so this also needs the redirect resolved against the address that
    // gave it.
    server.serve ("/firmware.xml", LoopbackHttpServer::redirect (302, "/moved/firmware.xml"));
    juce::ValueTree catalogue ("firmwares");
    EXPECT_TRUE (quorlax::fetchFirmwareCatalogue (2057, catalogue).wasOk());

    // To plain HTTP elsewhere: refused, whatever is there.
    server.serve ("/firmware.xml", LoopbackHttpServer::redirect (301, "http://192.0.2.1/firmware.xml"));
    EXPECT_EQ (quorlax::fetchFirmwareCatalogue (2057, catalogue).getErrorMessage(), "The firmware server is currently unavailable.");

    // A loop ends after the redirect limit.
    server.serve ("/firmware.xml", LoopbackHttpServer::redirect (302, "/firmware.xml"));
    // Earlier requests in this test already hit this path, so only the difference counts.
    const auto before = server.requestCount ("/firmware.xml");
    EXPECT_EQ (quorlax::fetchFirmwareCatalogue (2057, catalogue).getErrorMessage(), "The firmware server is currently unavailable.");
    // Each of the check's three tries makes the first request and then follows the permitted
    // redirects. With a limit of 5 that would be 3 * 6 = 18 requests.
    EXPECT_EQ (server.requestCount ("/firmware.xml") - before, 3 * (quorlax::serverLimits().maxRedirects + 1));
}

TEST_F (FirmwareCatalogueFetch, NoServerSetIsUnavailableWithoutARequest)
{
    quorlax::setFirmwareServerBase ("http://192.0.2.1/");   // not HTTPS and not this machine
    juce::ValueTree catalogue ("firmwares");
    EXPECT_EQ (quorlax::fetchFirmwareCatalogue (2057, catalogue).getErrorMessage(), "The firmware server is currently unavailable.");
    // The fixture's server is still running, so a zero here shows that the fetch didn't fall back
    // to it.
    EXPECT_EQ (server.totalRequests(), 0);
}

TEST_F (FirmwareCatalogueFetch, ServerCheckAcceptsStatusesUpTo304)
{
    // 304 and 305 sit on either side of the limit. An accepted status ends the check at the first
    // request, a refused one is tried three times.
    const struct { int status; bool available; int requests; } cases[] = {
        { 200, true, 1 }, { 204, true, 1 }, { 304, true, 1 }, { 404, false, 3 }, { 500, false, 3 }, { 305, false, 3 },
    };

    // Between tries the check pauses, with the message loop running; after the last it does not.
    VirtualClock clock;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        LoopbackHttpServer own;
        own.serve ("/probe", LoopbackHttpServer::text (c.status, {}, "text/plain"));
        // One clock serves all cases, so its record is emptied to count only the pauses of the
        // check that follows.
        clock.clearSlices();
        EXPECT_EQ (quorlax::isServerAvailable (juce::URL (own.base() + "probe")), c.available);
        EXPECT_EQ (own.requestCount ("/probe"), c.requests);
        // Pauses fall between tries: three requests make two, a single request none. The
        // subtraction is unsigned, so a case must expect at least one request.
        EXPECT_EQ (clock.slices().size(), (size_t) c.requests - 1);
    }
}

TEST_F (FirmwareCatalogueFetch, StartConfirmationsSlowReadCanBeSkipped)
{
    // A skipped read is left to end on its own thread: the box's answer does not wait for it, so
    // this holds under Wine too, whose network layer lets go of the request only when the server does.
    // The server check gets its answer's first bytes at once; the catalogue read then waits for
    // the rest far longer than the limits allowed here, so only skipping ends it in time.
    auto stalling = LoopbackHttpServer::text (200, catalogueXml ({ entry (2057, "Taldo-M", "2.07", "t/taldo_m_2.07.bin") }));
    stalling.pauseAfterBytes = 10;
    stalling.pauseMs = 120000;
    server.serve ("/firmware.xml", stalling);
    // Both limits are raised above the 30 seconds allowed below, so that neither can end the read
    // and be mistaken for the skip. The server's own pause of 120 seconds is longer still.
    quorlax::serverLimits().stallLimitMs = 100000;
    quorlax::serverLimits().catalogueTimeLimitMs = 100000;

    // Answers are used in the order they are queued: this one is for the wait box, the next for
    // the confirmation that follows it. The cast is to a reference, so a dialog with other content
    // throws instead of passing unnoticed.
    prompts.answerWith ([] (juce::Component& content)
    {
        auto& box = dynamic_cast<quorlax::ServerWaitBox&> (content);
        EXPECT_EQ (box.getText(), "Looking for firmware on the server...");
        EXPECT_EQ (box.getButton().getButtonText(), "Skip");
        return 0;   // Skip, or Escape
    });
    prompts.answer (1);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (quorlax::confirmUpgradeStart (2057, true));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 30000.0);

    // Stops the test here if a prompt is missing, since the lines below index both entries.
    ASSERT_EQ (prompts.asked().size(), 2u);
    EXPECT_EQ (prompts.asked()[0].kind, ScriptedPrompts::Kind::dialog);
    EXPECT_EQ (prompts.asked()[0].title, "Firmware Upgrade");
    EXPECT_EQ (prompts.asked()[1].kind, ScriptedPrompts::Kind::okCancel);
    EXPECT_TRUE (prompts.asked()[1].text.startsWith ("\n* IMPORTANT WARNING! *")) << "no release named after a skipped read";
    // One check and one read: the catalogue request really was under way when it was skipped.
    EXPECT_EQ (server.requestCount ("/firmware.xml"), 2);
}

TEST_F (FirmwareCatalogueFetch, StartConfirmationNamesTheFamilysFirstRelease)
{
    // The first entry has the lower version on purpose: the confirmation names the first release
    // listed, 1.50, and not the newest, 1.60.
    serveCatalogue ({ entry (2058, "Taldo-X", "1.50", "t/taldo_x_1.50.bin"),
                      entry (2058, "Taldo-X", "1.60", "t/taldo_x_1.60.bin") });

    // The wait boxes run until their work is done and take no queued answer, so the two answers
    // below belong to the two confirmations.
    letServerWaitBoxesRun (prompts);
    prompts.answer (1).answer (0);
    // Product 2076 isn't in the catalogue itself; its entries are found through its family, 2058.
    EXPECT_TRUE (quorlax::confirmUpgradeStart (2076, true));
    EXPECT_FALSE (quorlax::confirmUpgradeStart (2076, false));

    ASSERT_EQ (prompts.asked().size(), 2u);
    const auto& online = prompts.asked()[0];
    EXPECT_EQ (online.kind, ScriptedPrompts::Kind::okCancel);
    EXPECT_EQ (online.title, "Firmware Upgrader about to start");
    EXPECT_EQ (online.text,
               "Taldo-X V1.50 firmware is available!\n\n* IMPORTANT WARNING! *\n\n"
               "FAILURE TO FOLLOW THESE INSTRUCTIONS COULD DAMAGE YOUR DEVICE!!\n\n"
               "- Connect ONLY the device you want to update\n- Make sure the power supply is connected (if any)\n"
               "- Connect device directly to computer (no hub)\n- Do not touch device during firmware update\n"
               "- Do not close command-line windows during update");
    // Without a release to name, the text starts at the line break before the warning.
    EXPECT_TRUE (prompts.asked()[1].text.startsWith ("\n* IMPORTANT WARNING! *\n"));

    // Offline asks no server.
    EXPECT_EQ (server.requestCount ("/firmware.xml"), 2);
}
