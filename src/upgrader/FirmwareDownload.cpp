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

    juce::Result FirmwareDownload::run (ServerCancel& cancel)
    {
        if (cancel.isCancelled())
            return juce::Result::fail (downloadStoppedText);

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
            return juce::Result::fail ("the download file cannot be created in " + folder.getFullPathName());

        const auto outcome = fetch (cancel, part);
        part.deleteFile();
        return outcome;
    }

    juce::Result FirmwareDownload::fetch (ServerCancel& cancel, const juce::File& part)
    {
        if (! isAllowedServerAddress (address))
            return juce::Result::fail ("the address is not an HTTPS server");

        ServerRequest request (address, ServerRequest::Kind::transfer, &cancel);
        if (! request.open (deadlineMs))
            return juce::Result::fail (request.failureReason());

        const auto status = request.statusCode();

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

        // Past this point a stop no longer counts: the image is whole and goes to the target.
        if (! cancel.commit())
            return juce::Result::fail (downloadStoppedText);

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
        // The job's thread owns the download and its outcome; a stopped one ends there unseen.
        auto download = std::make_shared<FirmwareDownload> (address, target, sizes, serverLimits().downloadTimeLimitMs);
        auto outcome = std::make_shared<juce::Result> (juce::Result::fail (downloadStoppedText));

        ServerJob job ([download, outcome] (ServerCancel& cancel) { *outcome = download->run (cancel); },
                       shouldStop != nullptr && shouldStop());

        if (! job.waitWhileLoopRuns (shouldStop))
            return juce::Result::fail (downloadStoppedText);

        return *outcome;
    }
}
