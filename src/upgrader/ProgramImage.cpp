#include "upgrader/ProgramImage.h"

#include "shell/FileReplacement.h"
#include "shell/Platform.h"
#include "unitlink/ProductRegistry.h"
#include "unitlink/Wait.h"
#include "upgrader/FirmwareUpgradeComponent.h"
#include "upgrader/FlashTool.h"
#include "upgrader/UpgraderState.h"

#include <cstring>
#include <optional>

namespace quorlax
{
    namespace ProgramImageImpl
    {
        constexpr int spreadBlockBytes = 1016;
        constexpr int headerBytes = 4096;
        constexpr const char* copyFolder = "local/";
        constexpr const char* plainSuffix = "_";
        constexpr const char* spreadSuffix = "_M1";
        constexpr const char* readBackName = "readback.dat";
        constexpr const char* safeCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-";
        constexpr int maxNameLength = 100;
        // What prepareImageCopy reads at most: far more than any unit's firmware.
        constexpr juce::int64 maxSourceBytes = 16 * 1024 * 1024;
        constexpr float afterWriteWaitMs = 235.0f;
        constexpr float afterCompareWaitMs = 470.0f;

        // The fixed values that go with the tool's keep and reset commands, which use none of them.
        constexpr const char* toolSize = "524288";
        constexpr const char* toolAddress = "0x60010000";
        constexpr const char* toolLast = "3";

        // A name made only of safe characters, never beginning with "." or "-", not too long.
        juce::String safeName (const juce::String& name)
        {
            static const juce::String allowed (safeCharacters);

            juce::String safe;
            for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;
                safe << (allowed.containsChar (c) ? c : static_cast<juce::juce_wchar> ('_'));
            }

            if (safe.startsWithChar ('.') || safe.startsWithChar ('-'))
                safe = "_" + safe.substring (1);

            return safe.substring (0, maxNameLength);
        }

        // The work folder's folder that prefix names (a single folder name, "/" at its end), made
        // private; the work folder itself for an empty prefix; an empty File when it cannot be used.
        juce::File workSubfolder (const juce::String& prefix)
        {
            const auto work = Platform::workFolder();
            if (Platform::createPrivateFolder (work).failed())
                return {};

            const auto name = prefix.trimCharactersAtEnd ("/\\");
            if (name.isEmpty())
                return work;

            if (safeName (name) != name)
                return {};

            const auto folder = work.getChildFile (name);
            if (Platform::createPrivateFolder (folder).failed())
                return {};

            return folder;
        }

        // The copy of source: in the prefix's folder, its safe stem, the suffix, its safe extension.
        juce::File copyFor (const juce::File& source, const juce::String& prefix, const juce::String& suffix)
        {
            const auto stem = safeName (source.getFileNameWithoutExtension());
            const auto extension = source.getFileExtension();
            if (stem.isEmpty() || safeName (suffix) != suffix)
                return {};

            const auto folder = workSubfolder (prefix);
            if (folder == juce::File())
                return {};

            const auto safeExtension = extension.isEmpty() ? juce::String() : "." + safeName (extension.substring (1));
            return folder.getChildFile (stem + suffix + safeExtension);
        }

        // Removes whatever is at the path (a link is removed, not followed); true when nothing is left.
        bool clearPath (const juce::File& file)
        {
            if (file.exists() || Platform::isLink (file))
                file.deleteFile();

            return ! file.exists() && ! Platform::isLink (file);
        }

        // The bytes as a new file that only this user can read, replacing what was at the path.
        // Nothing is left at the path when it fails.
        bool writeNewFile (const juce::File& file, const juce::Array<juce::uint8>& bytes)
        {
            const auto written = Platform::FileReplacement::writeWhole (file, bytes.getRawDataPointer(), (size_t) bytes.size(),
                                                                        Platform::FileReplacement::Target::privateFile);
            if (written.failed())
                clearPath (file);

            return written.wasOk();
        }

        enum class ImageRead { ok, missing, empty, tooLarge };

        // The whole image, when it is a regular file of 1 to maxBytes bytes.
        ImageRead readImage (const juce::String& path, juce::int64 maxBytes, juce::Array<juce::uint8>& bytes)
        {
            if (! juce::File::isAbsolutePath (path))
                return ImageRead::missing;

            const juce::File file (path);
            if (! file.existsAsFile())
                return ImageRead::missing;

            juce::MemoryBlock block;
            switch (Platform::readRegularFile (file, maxBytes, block))
            {
                case Platform::FileRead::ok:             break;
                case Platform::FileRead::tooLarge:       return ImageRead::tooLarge;
                case Platform::FileRead::notRegularFile:
                case Platform::FileRead::failed:         return ImageRead::missing;
            }

            if (block.isEmpty())
                return ImageRead::empty;

            bytes.clearQuick();
            bytes.addArray (static_cast<const juce::uint8*> (block.getData()), static_cast<int> (block.getSize()));
            return ImageRead::ok;
        }

        // A copy of the image at sourcePath (the spread layout when spread) under prefix and suffix.
        juce::String prepareCopy (const juce::String& sourcePath, const juce::String& prefix,
                                  const juce::String& suffix, bool spread)
        {
            juce::Array<juce::uint8> bytes;
            if (readImage (sourcePath, maxSourceBytes, bytes) != ImageRead::ok)
                return {};

            const auto copy = copyFor (juce::File (sourcePath), prefix, suffix);
            if (copy == juce::File() || ! writeNewFile (copy, spread ? spreadImageBytes (bytes) : bytes))
                return {};

            return copy.getFullPathName();
        }

        // Deletes the file when the scope ends, whichever way it ends.
        struct RemoveAtEnd
        {
            explicit RemoveAtEnd (juce::File f) : file (std::move (f)) {}
            ~RemoveAtEnd() { clearPath (file); }
            juce::File file;

            JUCE_DECLARE_NON_COPYABLE (RemoveAtEnd)
        };

        // The image's first block is erased, so that the unit never starts a broken image.
        void eraseHeader (const juce::String& address)
        {
            runFlashToolCommand ("erase", juce::String (headerBytes), "Erasing header data", address, "3");
        }

        bool sameBytes (const juce::MemoryBlock& read, const juce::Array<juce::uint8>& image)
        {
            return read.getSize() == static_cast<size_t> (image.size())
                   && std::memcmp (read.getData(), image.getRawDataPointer(), read.getSize()) == 0;
        }

        ProgramResult outcome (ProgramOutcome kind, const char* text)
        {
            return { kind, juce::Result::fail (text) };
        }

        // The tool hung: the unit cannot be reached through it, so nothing more is sent, and the
        // window does not try to restart the unit when it closes.
        ProgramResult hung()
        {
            inBootloader = false;
            return outcome (ProgramOutcome::timedOut, ProgramMessages::toolTimedOut);
        }

        // A run that hung or could not be started ends the programming: nothing more can be sent.
        // The unit, untouched by a tool that never ran, is still restarted when the window closes.
        std::optional<ProgramResult> interruptedBy (const FlashToolRun& run)
        {
            if (run.timedOut)
                return hung();

            if (run.notStarted != ToolStartFailure::none)
                return ProgramResult { ProgramOutcome::notStarted, juce::Result::fail (flashToolStartProblem (run.notStarted)) };

            return std::nullopt;
        }
    }

    juce::Array<juce::uint8> spreadImageBytes (const juce::Array<juce::uint8>& image)
    {
        using ProgramImageImpl::spreadBlockBytes;

        const int wholeBlocks = image.size() / spreadBlockBytes;
        juce::Array<juce::uint8> spread;
        spread.ensureStorageAllocated (image.size() + spreadBlockBytes * wholeBlocks);

        for (int block = 0; block < wholeBlocks; ++block)
        {
            spread.addArray (image.getRawDataPointer() + block * spreadBlockBytes, spreadBlockBytes);
            spread.insertMultiple (-1, 0, spreadBlockBytes);
        }

        const int tail = image.size() - wholeBlocks * spreadBlockBytes;
        spread.addArray (image.getRawDataPointer() + wholeBlocks * spreadBlockBytes, tail);
        return spread;
    }

    juce::String prepareImageCopy (const juce::String& sourcePath, const juce::String& prefix, const juce::String& suffix)
    {
        return ProgramImageImpl::prepareCopy (sourcePath, prefix, suffix, false);
    }

    juce::String prepareSpreadImage (const juce::String& sourcePath, const juce::String& prefix, const juce::String& suffix)
    {
        return ProgramImageImpl::prepareCopy (sourcePath, prefix, suffix, true);
    }

    juce::File readBackFile()
    {
        using namespace ProgramImageImpl;
        return Platform::workFolder().getChildFile (juce::String (copyFolder).trimCharactersAtEnd ("/"))
                                     .getChildFile (readBackName);
    }

    ProgramResult programImageFile (const juce::String& imagePath, bool spread, const juce::String& address,
                                    bool reset, const juce::String& eraseMessage, int pauseCount,
                                    juce::int64 maxImageBytes)
    {
        using namespace ProgramImageImpl;
        namespace Text = ProgramMessages;

        // Everything is checked and prepared before the first tool command: the image, its copy
        // and the read-back file's place.
        juce::Array<juce::uint8> image;
        switch (readImage (imagePath, maxImageBytes, image))
        {
            case ImageRead::ok:       break;
            case ImageRead::missing:  return outcome (ProgramOutcome::refused, Text::noImage);
            case ImageRead::empty:    return outcome (ProgramOutcome::refused, Text::emptyImage);
            case ImageRead::tooLarge: return outcome (ProgramOutcome::refused, Text::imageTooLarge);
        }

        // The copy is made from the bytes read above, which the read-back is compared with.
        const auto copy = copyFor (juce::File (imagePath), copyFolder, spread ? spreadSuffix : plainSuffix);
        if (copy == juce::File() || ! writeNewFile (copy, spread ? spreadImageBytes (image) : image))
            return outcome (ProgramOutcome::refused, Text::cannotPrepare);

        const RemoveAtEnd removeCopy (copy);

        const auto readBack = readBackFile();
        if (workSubfolder (copyFolder) != readBack.getParentDirectory() || ! clearPath (readBack))
            return outcome (ProgramOutcome::refused, Text::cannotPrepareReadBack);

        const RemoveAtEnd removeReadBack (readBack);

        if (cancelRequested)
            return outcome (ProgramOutcome::cancelled, Text::cancelled);

        const auto size = juce::String (image.size());

        const auto erase = runFlashToolCommand ("erase", juce::String (image.size() + headerBytes), eraseMessage,
                                                address, juce::String (pauseCount));
        if (auto end = interruptedBy (erase))
            return *end;

        if (erase.grade <= 0)
        {
            eraseHeader (address);
            return outcome (erase.grade < 0 ? ProgramOutcome::noAnswer : ProgramOutcome::failed, Text::eraseFailed);
        }

        // From here on the run goes to its end: stopping now would leave the region empty.
        const auto write = runFlashToolCommand ("write", copy.getFullPathName(), {}, address, "3");
        if (auto end = interruptedBy (write))
            return *end;

        if (write.grade < 0)
        {
            inBootloader = false;
            return outcome (ProgramOutcome::failed, Text::writeFailed);
        }

        // A write that the unit answered without success may still have gone in: the read-back decides.
        const bool writeRefused = write.grade == 0;

        if (auto end = interruptedBy (runFlashToolCommand ("keep", toolSize, {}, toolAddress, toolLast)))
            return *end;

        clearPath (copy);
        NsTaldo::waitMs (afterWriteWaitMs);

        // Only a file that this read writes is judged: nothing may be at its place before it.
        const char* bad = nullptr;
        if (! clearPath (readBack))
        {
            bad = Text::checkFailed;
        }
        else
        {
            const auto read = runFlashToolCommand ("read", readBack.getFullPathName(), size, address, "3");
            if (auto end = interruptedBy (read))
                return *end;

            if (read.grade <= 0)
            {
                bad = Text::readFailed;
            }
            else if (! readBack.existsAsFile() || Platform::isLink (readBack))
            {
                bad = Text::checkFailed;
            }
            else
            {
                juce::MemoryBlock readBytes;
                const auto readResult = Platform::readRegularFile (readBack, image.size(), readBytes);
                if (readResult != Platform::FileRead::ok || ! sameBytes (readBytes, image))
                    bad = writeRefused ? Text::writeFailed : Text::wrongData;

                NsTaldo::waitMs (afterCompareWaitMs);
                clearPath (readBack);
            }
        }

        if (bad == nullptr)
        {
            if (! reset)
                return { ProgramOutcome::written, juce::Result::ok() };

            const auto restart = runFlashToolCommand ("reset", toolSize, {}, toolAddress, toolLast);
            inBootloader = false;
            if (restart.grade <= 0)
                return outcome (ProgramOutcome::resetFailed, Text::resetFailed);

            return { ProgramOutcome::written, juce::Result::ok() };
        }

        if (reset)
        {
            if (! cancelRequested)
                eraseHeader (address);
            inBootloader = false;
        }

        return outcome (ProgramOutcome::failed, bad);
    }

    juce::Result FirmwareUpgradeComponent::programImage (const juce::String& imagePath, bool spread,
                                                         const juce::String& address, bool reset,
                                                         const juce::String& eraseMessage, int pauseCount)
    {
        return programImageFile (imagePath, spread, address, reset, eraseMessage, pauseCount,
                                 NsTaldo::firmwareSizeRange (productId).maxBytes).result;
    }
}
