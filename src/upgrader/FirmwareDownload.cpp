#include "upgrader/FirmwareDownload.h"
#include "shell/FileReplacement.h"
#include "shell/Platform.h"
#include "unitlink/Wait.h"

namespace quorlax
{
    const char* const downloadStoppedText = "the download was stopped";

    FirmwareDownload::FirmwareDownload (const juce::String& addressToUse, const juce::File& targetFile,
                                        NsTaldo::FirmwareSizeRange sizeRange, int timeLimitMs)
        : address (addressToUse),
          target (targetFile),
          sizes (sizeRange),
          deadlineMs (juce::Time::getMillisecondCounterHiRes() + timeLimitMs)
    {
    }

    FirmwareDownload::~FirmwareDownload() = default;

    // The body's way into the partial image: each write is made under the image's lock, and fails
    // once a stop has removed the image.
    class FirmwareDownload::ImageStream final : public juce::OutputStream
    {
    public:
        explicit ImageStream (FirmwareDownload& d) : download (d) {}

        void flush() override {}
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return written; }

        bool write (const void* data, size_t bytes) override
        {
            const std::lock_guard<std::mutex> lock (download.imageLock);
            if (download.image == nullptr || ! download.image->getStream()->write (data, bytes))
                return false;

            written += (juce::int64) bytes;
            return true;
        }

    private:
        FirmwareDownload& download;
        juce::int64 written = 0;
    };

    juce::Result FirmwareDownload::run (ServerCancel& cancel)
    {
        if (cancel.isCancelled())
            return juce::Result::fail (downloadStoppedText);

        if (! isAllowedServerAddress (address))
            return juce::Result::fail ("the address is not an HTTPS server");

        ServerRequest request (address, ServerRequest::Kind::transfer, &cancel);
        if (! request.open (deadlineMs))
            return juce::Result::fail (request.failureReason());

        const auto status = request.statusCode();

        if (status < 200 || status > 299)
            return juce::Result::fail ("the server answered with status " + juce::String (status));

        // Whatever stands at the target is replaced, never written through: a link is removed
        // as a link, and a folder is left alone.
        if (target.isDirectory() && ! Platform::isLink (target))
            return juce::Result::fail ("a folder stands where the image should go");

        const auto result = receive (request, cancel);
        endImage();
        return result;
    }

    juce::Result FirmwareDownload::receive (ServerRequest& request, ServerCancel& cancel)
    {
        // The body goes into the replacement's private temporary file beside the target; it
        // takes the target's name only at the commit, and is removed on every other way out
        // (endImage), or at once by a stop (abandon).
        {
            const std::lock_guard<std::mutex> lock (imageLock);
            if (abandoned)
                return juce::Result::fail (downloadStoppedText);

            image = std::make_unique<Platform::FileReplacement> (target, Platform::FileReplacement::Target::privateFile);
            if (image->getStream() == nullptr)
                return juce::Result::fail ("the image cannot be written to " + target.getFullPathName() + ": "
                                           + image->getFailure());
        }

        ImageStream out (*this);
        if (! request.readBody (out, sizes.maxBytes, deadlineMs))
        {
            if (request.failure() == ServerRequest::Failure::tooLarge)
                return juce::Result::fail ("the image is larger than the unit takes");

            return juce::Result::fail (request.failureReason());
        }

        const auto size = out.getPosition();
        if (size == 0)
            return juce::Result::fail ("the server sent an empty file");

        if (! sizes.contains (size))
            return juce::Result::fail ("the image has " + juce::String (size) + " bytes, which the unit does not take");

        // Past this point a stop no longer counts: the image is whole and goes to the target.
        if (! cancel.commit())
            return juce::Result::fail (downloadStoppedText);

        const std::lock_guard<std::mutex> lock (imageLock);
        if (image == nullptr)
            return juce::Result::fail (downloadStoppedText);

        if (! image->commit (size))
            return juce::Result::fail ("the image cannot be written to " + target.getFullPathName() + ": "
                                       + image->getFailure());

        return juce::Result::ok();
    }

    void FirmwareDownload::endImage()
    {
        const std::lock_guard<std::mutex> lock (imageLock);
        image.reset();
    }

    void FirmwareDownload::abandon()
    {
        const std::lock_guard<std::mutex> lock (imageLock);
        abandoned = true;
        image.reset();
    }

    juce::Result downloadFirmwareFile (const juce::String& address, const juce::File& target,
                                       NsTaldo::FirmwareSizeRange sizes, const std::function<bool()>& shouldStop)
    {
        // The job's thread owns the download and its outcome; a stopped one ends there unseen.
        auto download = std::make_shared<FirmwareDownload> (address, target, sizes, serverLimits().downloadTimeLimitMs);
        auto outcome = std::make_shared<juce::Result> (juce::Result::fail (downloadStoppedText));

        ServerJob job ([download, outcome] (ServerCancel& cancel) { *outcome = download->run (cancel); },
                       shouldStop != nullptr && shouldStop());

        if (! job.waitWhileLoopRuns (shouldStop))
        {
            // The stop came first: what the download wrote goes now, not when its request ends.
            download->abandon();
            return juce::Result::fail (downloadStoppedText);
        }

        if (job.wasRefused())
        {
            download->abandon();
            return juce::Result::fail (ServerJob::refusedText);
        }

        return *outcome;
    }
}
