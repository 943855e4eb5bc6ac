#pragma once

#include "unitlink/ProductRegistry.h"
#include "upgrader/FirmwareServer.h"

#include <functional>
#include <memory>
#include <mutex>

namespace Platform { class FileReplacement; }

// One firmware image fetched from the server into a file. The image lands in the target only when
// it is a whole 2xx answer of an allowed size and the download was not stopped first; until then it
// is kept in a private temporary file beside the target, which is removed whatever happens.
namespace quorlax
{
    class FirmwareDownload final
    {
    public:
        FirmwareDownload (const juce::String& address, const juce::File& target,
                          NsTaldo::FirmwareSizeRange sizes, int timeLimitMs);

        // Runs the download on the calling thread (a ServerJob's), stopped through cancel: ok, or
        // why the image was not kept.
        juce::Result run (ServerCancel& cancel);

        // Removes the partial image at once, while the stopped request may still run on, and
        // keeps anything from being written or made after. Any thread, once a stop came first.
        void abandon();

        ~FirmwareDownload();

    private:
        class ImageStream;

        juce::Result receive (ServerRequest& request, ServerCancel& cancel);
        void endImage();

        const juce::String address;
        const juce::File target;
        const NsTaldo::FirmwareSizeRange sizes;
        const double deadlineMs;

        // The partial image while it is written: the job's thread writes it, and a stop may
        // remove it from the waiting thread, so both go through the lock.
        std::mutex imageLock;
        std::unique_ptr<Platform::FileReplacement> image;
        bool abandoned = false;

        JUCE_DECLARE_NON_COPYABLE (FirmwareDownload)
    };

    extern const char* const downloadStoppedText;

    // Downloads into target on a job of its own while the message loop keeps running, until it
    // ends, its time limit passes or shouldStop answers true; a stop ends the wait at once with
    // downloadStoppedText, and one asked for before the start keeps the request from being made.
    juce::Result downloadFirmwareFile (const juce::String& address, const juce::File& target,
                                       NsTaldo::FirmwareSizeRange sizes,
                                       const std::function<bool()>& shouldStop);
}
