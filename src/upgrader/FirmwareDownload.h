#pragma once

#include "unitlink/ProductRegistry.h"
#include "upgrader/FirmwareServer.h"

#include <atomic>
#include <functional>

// One firmware image fetched from the server into a file, on a thread of its own. The image lands
// in the target only when it is a whole 2xx answer of an allowed size; until then it is kept in a
// private part file beside the target, which is removed whatever happens.
namespace quorlax
{
    class FirmwareDownload final : private juce::Thread
    {
    public:
        FirmwareDownload (const juce::String& address, const juce::File& target,
                          NsTaldo::FirmwareSizeRange sizes, int timeLimitMs);

        // Cancels a download still running and waits for its thread.
        ~FirmwareDownload() override;

        void start();
        bool isFinished() const noexcept { return finished.load(); }

        // Ends the download early (any thread); it then finishes as failed.
        void cancel();

        // Valid once finished: ok, or why the image was not kept.
        juce::Result result() const;

    private:
        void run() override;
        juce::Result fetch (const juce::File& part);

        const juce::String address;
        const juce::File target;
        const NsTaldo::FirmwareSizeRange sizes;
        const double deadlineMs;
        ServerRequest request;
        std::atomic<bool> finished { false };
        juce::Result outcome { juce::Result::fail ("not run") };

        JUCE_DECLARE_NON_COPYABLE (FirmwareDownload)
    };

    // Downloads into target while the message loop keeps running (polled every 32 ms with waitMs),
    // until it ends, its time limit passes or shouldStop answers true.
    juce::Result downloadFirmwareFile (const juce::String& address, const juce::File& target,
                                       NsTaldo::FirmwareSizeRange sizes,
                                       const std::function<bool()>& shouldStop);
}
