#include "upgrader/FirmwareDownload.h"
#include "shell/FileReplacement.h"
#include "shell/Platform.h"
#include "unitlink/Wait.h"

namespace quorlax
{
    FirmwareDownload::FirmwareDownload (const juce::String& addressToUse, const juce::File& targetFile,
                                        NsTaldo::FirmwareSizeRange sizeRange, int timeLimitMs)
        : juce::Thread ("Firmware download"),
          address (addressToUse),
          target (targetFile),
          sizes (sizeRange),
          deadlineMs (juce::Time::getMillisecondCounterHiRes() + timeLimitMs),
          request (addressToUse, serverLimits().connectTimeoutMs, serverLimits().maxRedirects, nullptr,
                   serverLimits().stallLimitMs)
    {
    }

    FirmwareDownload::~FirmwareDownload()
    {
        cancel();
        stopThread (-1);
    }

    void FirmwareDownload::start()
    {
        startThread();
    }

    void FirmwareDownload::cancel()
    {
        request.cancel();
    }

    juce::Result FirmwareDownload::result() const
    {
        jassert (isFinished());
        return outcome;
    }

    void FirmwareDownload::run()
    {
        // The part file: a new private file beside the target, never one found there.
        const auto folder = target.getParentDirectory();
        juce::File part;

        for (int i = 0; i < 20 && part == juce::File(); ++i)
        {
            const auto candidate = folder.getChildFile (".plexa-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".part");
            if (Platform::createNewPrivateFile (candidate))
                part = candidate;
        }

        if (part == juce::File())
            outcome = juce::Result::fail ("the download file cannot be created in " + folder.getFullPathName());
        else
            outcome = fetch (part);

        if (part != juce::File())
            part.deleteFile();

        finished = true;
    }

    juce::Result FirmwareDownload::fetch (const juce::File& part)
    {
        if (! isAllowedServerAddress (address))
            return juce::Result::fail ("the address is not an HTTPS server");

        if (! request.open (deadlineMs))
            return juce::Result::fail (request.failureReason());

        const auto status = request.statusCode();
        if (status == 0)
            return juce::Result::fail (request.failureReason());

        if (status < 200 || status > 299)
            return juce::Result::fail ("the server answered with status " + juce::String (status));

        {
            juce::FileOutputStream out (part);
            if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
                return juce::Result::fail ("the download file cannot be written");

            if (! request.readBody (out, sizes.maxBytes, deadlineMs))
            {
                if (request.failure() == ServerRequest::Failure::tooLarge)
                    return juce::Result::fail ("the image is larger than the unit takes");

                return juce::Result::fail (request.failureReason());
            }

            out.flush();
            if (out.getStatus().failed())
                return juce::Result::fail ("the download file cannot be written");
        }

        const auto size = part.getSize();
        if (size == 0)
            return juce::Result::fail ("the server sent an empty file");

        if (! sizes.contains (size))
            return juce::Result::fail ("the image has " + juce::String (size) + " bytes, which the unit does not take");

        // Whatever stands at the target is replaced, never written through: a link is removed
        // as a link, and a folder is left alone.
        if (target.isDirectory() && ! Platform::isLink (target))
            return juce::Result::fail ("a folder stands where the image should go");

        juce::MemoryBlock image;
        if (! part.loadFileAsData (image) || (juce::int64) image.getSize() != size)
            return juce::Result::fail ("the download file cannot be read");

        const auto written = Platform::FileReplacement::writeWhole (target, image.getData(), image.getSize(),
                                                                    Platform::FileReplacement::Target::privateFile);
        if (written.failed())
            return juce::Result::fail ("the image cannot be written to " + target.getFullPathName() + ": " + written.getErrorMessage());

        return juce::Result::ok();
    }

    juce::Result downloadFirmwareFile (const juce::String& address, const juce::File& target,
                                       NsTaldo::FirmwareSizeRange sizes, const std::function<bool()>& shouldStop)
    {
        FirmwareDownload download (address, target, sizes, serverLimits().downloadTimeLimitMs);
        download.start();

        while (! download.isFinished())
        {
            if (shouldStop != nullptr && shouldStop())
                download.cancel();

            NsTaldo::waitMs (32.0f);
        }

        return download.result();
    }
}
