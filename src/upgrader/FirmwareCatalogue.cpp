/*
 * Fetches an XML catalogue of firmware releases, reduces it to one product's entries, and compares
 * their versions. fetchFirmwareCatalogue does the blocking work: it checks that the server
 * answers, downloads and parses the document, then filters it. BackgroundFetch runs that on a
 * ServerJob for fetchFirmwareCatalogueInBackground and, with a wait box, for confirmUpgradeStart,
 * so that the message loop stays alive. The job and the message thread share an Outcome, written
 * after a successful commit and read once the job has finished.
 */
#include "upgrader/FirmwareCatalogue.h"
#include "upgrader/FirmwareServer.h"
#include "upgrader/ServerWaitBox.h"
#include "shell/Prompts.h"
#include "unitlink/ProductRegistry.h"
#include "unitlink/Wait.h"

#include <cmath>

namespace quorlax
{
    juce::String firmwarePath;

    bool newerReleaseAvailable = false;
    const char* const fetchCancelledText = "The firmware server check was cancelled.";

    namespace FirmwareCatalogueImpl
    {
        constexpr int serverTries = 3;
        constexpr int retryWaitMs = 50;

        // The catalogue document, read within the server limits; null when no XML document came,
        // with why in reason when the request itself failed.
        std::unique_ptr<juce::XmlElement> readCatalogueXml (const juce::String& address, ServerCancel* stop,
                                                            juce::String& reason)
        {
            const auto& limits = serverLimits();
            // One deadline covers both opening and reading, so time spent on the connection is
            // taken from the body's share.
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + limits.catalogueTimeLimitMs;

            ServerRequest request (address, ServerRequest::Kind::transfer, stop);
            if (! request.open (deadline))
            {
                reason = request.failureReason();
                return nullptr;
            }

            // This range is narrower than isServerAvailable's: a 304 passes the check there but
            // brings no document, so it fails here with its status.
            if (request.statusCode() < 200 || request.statusCode() > 299)
            {
                reason = "the server answered with status " + juce::String (request.statusCode());
                return nullptr;
            }

            juce::MemoryOutputStream body;
            if (! request.readBody (body, limits.catalogueMaxBytes, deadline))
            {
                reason = request.failureReason();
                return nullptr;
            }

            // Text that is not XML gives null with reason still empty; the caller then shows its
            // general error without a second line.
            return juce::parseXML (body.toUTF8());
        }
    }

    namespace FirmwareCatalogueImpl
    {
        // A catalogue fetch on a job of its own. The job's thread owns what it fills; the result is
        // handed over only when the fetch ends before a stop.
        class BackgroundFetch final
        {
        public:
            // The outcome is declared before job and so is initialised first; the job's function
            // takes its own shared copy, which keeps the Outcome alive for as long as that
            // function exists.
            BackgroundFetch (int productId, bool stopFirst)
                : outcome (std::make_shared<Outcome>()),
                  job ([productId, fetched = outcome] (ServerCancel& cancel)
                       {
                           juce::ValueTree tree ("firmwares");
                           auto result = fetchFirmwareCatalogue (productId, tree, &cancel);
                           if (cancel.commit())
                           {
                               fetched->tree = tree;
                               fetched->result = result;
                           }
                       }, stopFirst)
            {
            }

            ServerJob& getJob() noexcept { return job; }

            // The fetch's result, once the job has finished or was stopped (finished false); the
            // tree is handed over here, on the message thread, which owns it from now on.
            juce::Result handOver (bool finished, juce::ValueTree& catalogue) const
            {
                // The outcome is not read on this way out, as a stopped job's thread may still be
                // running; the caller gets a fresh empty tree in place of earlier entries.
                if (! finished || job.wasRefused())
                {
                    catalogue = juce::ValueTree ("firmwares");
                    return juce::Result::fail (finished ? ServerJob::refusedText : fetchCancelledText);
                }

                catalogue = outcome->tree;
                return outcome->result;
            }

        private:
            struct Outcome
            {
                juce::ValueTree tree { "firmwares" };
                juce::Result result { juce::Result::fail (fetchCancelledText) };
            };

            std::shared_ptr<Outcome> outcome;
            ServerJob job;
        };

        // How long a catalogue read runs before the box that lets the user skip it appears.
        constexpr double waitBoxDelayMs = 1500.0;

        // Reads the catalogue off the message thread. A read that takes longer than a moment shows
        // a box in which the user can skip it (its button or Escape), which stops the read.
        juce::Result fetchWithWaitBox (int productId, juce::ValueTree& catalogue)
        {
            BackgroundFetch fetch (productId, false);
            auto& job = fetch.getJob();
            const auto started = juce::Time::getMillisecondCounterHiRes();

            // Waiting in 16 ms steps keeps the message loop running; a read that ends within 1500
            // ms goes by without a box.
            while (! job.isFinished() && juce::Time::getMillisecondCounterHiRes() - started < waitBoxDelayMs)
                NsTaldo::waitMs (16.0f);

            bool skipped = false;
            if (! job.isFinished())
            {
                ServerWaitBox box ("Looking for firmware on the server...", "Skip", [&job] { return job.isFinished(); });
                const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
                skipped = Prompts::get().runDialog (box, "Firmware Upgrade", background, true, false) != 1;
            }

            // A skip passes a condition that is true at once and so stops the job; otherwise the
            // empty one waits for its end. The job itself says whether it finished, and handOver
            // goes by that rather than by skipped.
            const bool finished = skipped ? job.waitWhileLoopRuns ([] { return true; }) : job.waitWhileLoopRuns ({});
            return fetch.handOver (finished, catalogue);
        }
    }

    bool isServerAvailable (const juce::URL& url, ServerCancel* stop)
    {
        const auto& limits = serverLimits();

        // The loop ends through its returns: success, a cancel, or the third failure, so at most
        // two pauses of 50 ms are made.
        for (int attempt = 1;; ++attempt)
        {
            // The connection time-out bounds each stage of the network layer; the deadline bounds
            // the whole try, whatever the server sends.
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + 2.0 * limits.connectTimeoutMs;
            ServerRequest request (url.toString (true), ServerRequest::Kind::check, stop);

            if (request.open (deadline) && request.statusCode() >= 200 && request.statusCode() <= 304)
                return true;

            if ((stop != nullptr && stop->isCancelled()) || attempt >= FirmwareCatalogueImpl::serverTries)
                return false;

            // A pause between tries, none after the last. The message loop is run only on its own thread.
            if (juce::MessageManager::existsAndIsCurrentThread())
                NsTaldo::waitMs ((float) FirmwareCatalogueImpl::retryWaitMs);
            else
                juce::Thread::sleep (FirmwareCatalogueImpl::retryWaitMs);
        }
    }

    juce::String catalogueFileName (int productId)
    {
        return (productId == 94 || productId == 130) ? "firmware-special.xml" : "firmware.xml";
    }

    juce::Result fetchFirmwareCatalogueInBackground (int productId, juce::ValueTree& catalogue,
                                                     const std::function<bool()>& shouldStop)
    {
        FirmwareCatalogueImpl::BackgroundFetch fetch (productId, shouldStop != nullptr && shouldStop());
        const bool finished = fetch.getJob().waitWhileLoopRuns (shouldStop);
        return fetch.handOver (finished, catalogue);
    }

    juce::Result fetchFirmwareCatalogue (int productId, juce::ValueTree& catalogue, ServerCancel* stop)
    {
        if (productId < 0 || productId == NsTaldo::UNKNOWN_PRODUCT_ID)
            return juce::Result::fail ("Cannot fetch firmware details for Unknown product");

        const auto base = firmwareServerBase();
        const auto address = base + catalogueFileName (productId);

        // A check ended by a cancel gives this text as well. confirmUpgradeStart looks for the
        // word "unavailable" in it, so the two must change together.
        if (base.isEmpty() || ! isServerAvailable (juce::URL (address), stop))
            return juce::Result::fail ("The firmware server is currently unavailable.");

        juce::String reason;
        const auto xml = FirmwareCatalogueImpl::readCatalogueXml (address, stop, reason);
        if (xml == nullptr)
            return juce::Result::fail ("Error connecting to server" + (reason.isNotEmpty() ? "\n" + reason : juce::String()));

        auto tree = juce::ValueTree::fromXml (*xml);
        if (! tree.isValid())
            return juce::Result::fail ("Could not read server response");

        // From here the caller's handle refers to the new tree; the failures above leave it as it
        // was, while the last one below leaves it without entries.
        catalogue = tree;

        // Entries are collected first and removed afterwards, because removing a child during the
        // loop would shift the ones still to be visited. A missing pid reads as 0.
        juce::Array<juce::ValueTree> others;
        for (const auto& entry : catalogue)
            if (entry.getProperty ("pid").toString().getIntValue() != productId)
                others.add (entry);

        for (const auto& entry : others)
            catalogue.removeChild (entry, nullptr);

        if (catalogue.getNumChildren() == 0)
            return juce::Result::fail ("No firmware matches in the server, please try again manually!");

        return juce::Result::ok();
    }

    float versionFromName (const juce::String& text)
    {
        const auto dot = text.indexOfChar ('.');
        if (dot <= 0)
            return 0.0f;

        // In "fw_2.07.bin" the dot is at 4, so positions 3 to 7 give "2.07." and the number ends
        // at the second dot; a shorter text is cut at its end.
        return text.substring (dot - 1, dot + 4).getFloatValue();
    }

    long versionThousandths (float version)
    {
        // Rounding matters: 1.234f times 1000 is slightly below 1234, which a plain cast would
        // turn into 1233.
        return std::lround ((double) version * 1000.0);
    }

    int upgradeFamily (int productId)
    {
        if (productId == 2056 || (productId >= 2067 && productId <= 2072))
            return 2056;

        if (productId == 2058 || (productId >= 2073 && productId <= 2078))
            return 2058;

        return 0;
    }

    juce::String newestFirmwarePath (const juce::ValueTree& catalogue)
    {
        if (catalogue.getNumChildren() == 0)
            return {};

        // Starting at -1000 lets an entry without a readable version, which counts as 0, still win
        // when there is nothing better.
        long best = versionThousandths (-1.0f);
        int bestIndex = 0;

        for (int i = 0; i < catalogue.getNumChildren(); ++i)
        {
            const auto version = versionThousandths (versionFromName (catalogue.getChild (i).getProperty ("version").toString()));
            // Strictly greater keeps the first of equals: "1.09", "1.1" and "1.100" give 1090,
            // 1100 and 1100, and the second is taken.
            if (version > best)
            {
                best = version;
                bestIndex = i;
            }
        }

        return catalogue.getChild (bestIndex).getProperty ("fw").toString();
    }

    bool confirmUpgradeStart (int productId, bool online)
    {
        juce::String headline;

        if (online)
        {
            // A family member is looked up under its family's number, since the fetch keeps
            // entries by exact pid.
            const auto family = upgradeFamily (productId);
            juce::ValueTree catalogue ("firmwares");
            const auto fetched = FirmwareCatalogueImpl::fetchWithWaitBox (family > 0 ? family : productId, catalogue);

            // A skipped or failed read leaves the catalogue without entries, so the warning is
            // shown without a headline and the user can still go on.
            if (! fetched.getErrorMessage().containsIgnoreCase ("unavailable") && catalogue.getNumChildren() > 0)
            {
                // The headline names the first entry in the server's order, which need not be the
                // one newestFirmwarePath picks.
                const auto first = catalogue.getChild (0);
                headline = first.getProperty ("name").toString() + " V" + first.getProperty ("version").toString()
                         + " firmware is available!";
            }
        }

        const juce::StringArray warning { "",
                                          "* IMPORTANT WARNING! *",
                                          "",
                                          "FAILURE TO FOLLOW THESE INSTRUCTIONS COULD DAMAGE YOUR DEVICE!!",
                                          "",
                                          "- Connect ONLY the device you want to update",
                                          "- Make sure the power supply is connected (if any)",
                                          "- Connect device directly to computer (no hub)",
                                          "- Do not touch device during firmware update",
                                          "- Do not close command-line windows during update" };

        const auto message = (headline.isNotEmpty() ? headline + "\n" : juce::String()) + warning.joinIntoString ("\n");

        return Prompts::get().askOkCancel (Prompts::Icon::InfoIcon, "Firmware Upgrader about to start", message,
                                           "OK", "Cancel", nullptr);
    }
}
