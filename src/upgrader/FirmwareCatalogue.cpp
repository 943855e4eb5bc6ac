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
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + limits.catalogueTimeLimitMs;

            ServerRequest request (address, limits.connectTimeoutMs, limits.maxRedirects, stop, limits.stallLimitMs);
            if (! request.open (deadline))
            {
                reason = request.failureReason();
                return nullptr;
            }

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

            return juce::parseXML (body.toUTF8());
        }
    }

    namespace FirmwareCatalogueImpl
    {
        // The catalogue read off the message thread (runOffMessageThread), while the loop keeps
        // running; shouldStop answering true cancels it, and it then fails with fetchCancelledText.
        // finished, when given, is set once the read is over.
        juce::Result fetchOffMessageThread (int productId, juce::ValueTree& catalogue,
                                            const std::function<bool()>& shouldStop, std::atomic<bool>* finished)
        {
            juce::ValueTree fetched ("firmwares");
            auto result = juce::Result::ok();
            runOffMessageThread ([productId, &fetched, &result, finished] (ServerCancel& cancel)
            {
                result = fetchFirmwareCatalogue (productId, fetched, &cancel);
                if (cancel.isCancelled())
                    result = juce::Result::fail (fetchCancelledText);
                if (finished != nullptr)
                    *finished = true;
            }, shouldStop);

            // The tree is handed over here, on the message thread, which owns it from now on.
            catalogue = fetched;
            return result;
        }

        // How long a catalogue read runs before the box that lets the user skip it appears.
        constexpr double waitBoxDelayMs = 1500.0;

        // Reads the catalogue off the message thread. A read that takes longer than a moment shows
        // a box in which the user can skip it (its button or Escape), which cancels the read.
        juce::Result fetchWithWaitBox (int productId, juce::ValueTree& catalogue)
        {
            std::atomic<bool> finished { false };
            bool boxShown = false;
            const auto started = juce::Time::getMillisecondCounterHiRes();

            return fetchOffMessageThread (productId, catalogue, [&finished, &boxShown, started]
            {
                if (boxShown || finished.load() || juce::Time::getMillisecondCounterHiRes() - started < waitBoxDelayMs)
                    return false;

                boxShown = true;
                ServerWaitBox box ("Looking for firmware on the server...", "Skip", [&finished] { return finished.load(); });
                const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
                return Prompts::get().runDialog (box, "Firmware Upgrade", background, true, false) != 1;
            }, &finished);
        }
    }

    bool isServerAvailable (const juce::URL& url, ServerCancel* stop)
    {
        const auto& limits = serverLimits();

        for (int attempt = 1;; ++attempt)
        {
            // The connection time-out bounds each stage of the network layer; the deadline bounds
            // the whole try, whatever the server sends.
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + 2.0 * limits.connectTimeoutMs;
            ServerRequest request (url.toString (true), limits.connectTimeoutMs, limits.maxRedirects, stop);

            if (request.open (deadline) && request.statusCode() >= 200 && request.statusCode() <= 304)
                return true;

            if (stop != nullptr && stop->isCancelled())
                return false;

            // The message loop is run only on its own thread.
            if (juce::MessageManager::existsAndIsCurrentThread())
                NsTaldo::waitMs ((float) FirmwareCatalogueImpl::retryWaitMs);
            else
                juce::Thread::sleep (FirmwareCatalogueImpl::retryWaitMs);

            if (attempt >= FirmwareCatalogueImpl::serverTries)
                return false;
        }
    }

    juce::String catalogueFileName (int productId)
    {
        return (productId == 94 || productId == 130) ? "firmware-special.xml" : "firmware.xml";
    }

    juce::Result fetchFirmwareCatalogueInBackground (int productId, juce::ValueTree& catalogue,
                                                     const std::function<bool()>& shouldStop)
    {
        return FirmwareCatalogueImpl::fetchOffMessageThread (productId, catalogue, shouldStop, nullptr);
    }

    juce::Result fetchFirmwareCatalogue (int productId, juce::ValueTree& catalogue, ServerCancel* stop)
    {
        if (productId < 0 || productId == NsTaldo::UNKNOWN_PRODUCT_ID)
            return juce::Result::fail ("Cannot fetch firmware details for Unknown product");

        const auto base = firmwareServerBase();
        const auto address = base + catalogueFileName (productId);

        if (base.isEmpty() || ! isServerAvailable (juce::URL (address), stop))
            return juce::Result::fail ("The firmware server is currently unavailable.");

        juce::String reason;
        const auto xml = FirmwareCatalogueImpl::readCatalogueXml (address, stop, reason);
        if (xml == nullptr)
            return juce::Result::fail ("Error connecting to server" + (reason.isNotEmpty() ? "\n" + reason : juce::String()));

        auto tree = juce::ValueTree::fromXml (*xml);
        if (! tree.isValid())
            return juce::Result::fail ("Could not read server response");

        catalogue = tree;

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

        return text.substring (dot - 1, dot + 4).getFloatValue();
    }

    long versionThousandths (float version)
    {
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

        long best = versionThousandths (-1.0f);
        int bestIndex = 0;

        for (int i = 0; i < catalogue.getNumChildren(); ++i)
        {
            const auto version = versionThousandths (versionFromName (catalogue.getChild (i).getProperty ("version").toString()));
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
            const auto family = upgradeFamily (productId);
            juce::ValueTree catalogue ("firmwares");
            const auto fetched = FirmwareCatalogueImpl::fetchWithWaitBox (family > 0 ? family : productId, catalogue);

            if (! fetched.getErrorMessage().containsIgnoreCase ("unavailable") && catalogue.getNumChildren() > 0)
            {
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
