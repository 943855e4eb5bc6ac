#include "upgrader/UnitVersionRequest.h"

#include "upgrader/FirmwareLink.h"
#include "unitlink/Wait.h"

#include <cmath>

namespace quorlax
{
    namespace UnitVersionRequestDetail
    {
        // Sends on the window's current handler, looked up afresh: a wait may have replaced it.
        bool sendOnCurrentHandler (VersionRequestSite& site, const juce::MidiMessage& message)
        {
            auto* handler = site.currentMidiHandler();
            return handler != nullptr && handler->hasBothPorts() && handler->sendNow (message);
        }

        // Waits ms in slices of at most 100 ms, looking after each whether the user cancelled.
        // True when a cancel came during this wait.
        bool waitUntilCancelled (VersionRequestSite& site, int ms)
        {
            for (int left = ms; left > 0; left -= 100)
            {
                NsTaldo::waitMs ((float) juce::jmin (left, 100));
                if (site.transferCancelled())
                    return true;
            }
            return false;
        }
    }

    int requestUnitVersion (VersionRequestSite& site, int tries, int pollMs, int totalMs, int fallback)
    {
        using UnitVersionRequestDetail::sendOnCurrentHandler;
        auto& version = site.reportedVersion();

        // Escape or closing the window ends the polls at once: the unit counts as not answering.
        // A cancel left from before the request does not.
        const bool cancelledBefore = site.transferCancelled();

        for (;; --tries)
        {
            if (tries <= 0)
            {
                version.store ((float) fallback, std::memory_order_release);
                return fallback;
            }

            const auto code = site.versionRequestCode();
            auto* handler = site.currentMidiHandler();

            if (handler == nullptr || ! handler->hasBothPorts())
            {
                site.openUnitPorts ({}, code);
                NsTaldo::waitMs (3);
            }

            const auto polls = pollMs > 0 ? (int) std::lround ((float) totalMs / (float) pollMs) : 0;

            if (sendOnCurrentHandler (site, FirmwareLink::wakeMessage()))
            {
                NsTaldo::waitMs (1);
                version.store (-1.0f, std::memory_order_release);

                if (sendOnCurrentHandler (site, makeVersionRequest (code)))
                {
                    NsTaldo::waitMs (2);

                    for (int poll = 0; poll < polls && version.load (std::memory_order_acquire) < 0.0f; ++poll)
                    {
                        if (cancelledBefore)
                        {
                            NsTaldo::waitMs ((float) pollMs);
                            continue;
                        }

                        if (UnitVersionRequestDetail::waitUntilCancelled (site, pollMs))
                        {
                            if (version.load (std::memory_order_acquire) > 0.0f)
                                return 1;

                            version.store (-1.0f, std::memory_order_release);
                            return -1;
                        }
                    }
                }
            }

            const auto reported = version.load (std::memory_order_acquire);
            if (reported > 0.0f)
                return 1;

            // The next try's fallback is what this one got, as a whole number.
            fallback = (int) reported;
        }
    }
}
