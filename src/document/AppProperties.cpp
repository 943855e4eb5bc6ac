#include "document/AppProperties.h"
#include "shell/Platform.h"

namespace NsTaldo
{
    namespace
    {
        constexpr const char* applicationName = "TaldoM";
        constexpr const char* fileSuffix = ".conf";
        constexpr const char* folderName = "Quorlax/TaldoM";

        // JUCE's marker of a compressed binary properties file ("CPRP").
        constexpr int compressedMagic = (int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P');

        juce::PropertiesFile::Options storageOptions (const juce::String& folder)
        {
            juce::PropertiesFile::Options options;
            options.applicationName = applicationName;
            options.filenameSuffix = fileSuffix;
            options.folderName = folder;
            options.commonToAllUsers = true;
            options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
            return options;
        }

        // The folder name handed to JUCE. Where the platform's common folder is the one JUCE would
        // choose itself, the relative name keeps JUCE's per-user fallback; otherwise (another platform
        // or a test folder) the full path puts the file where the platform seam says.
        juce::String settingsFolderName()
        {
            const auto folder = Platform::commonApplicationDataFolder().getChildFile (folderName);

            if (storageOptions (folderName).getDefaultFile().getParentDirectory() == folder)
                return folderName;

            return folder.getFullPathName();
        }

        bool canWriteBeside (const juce::File& file)
        {
            if (! file.getParentDirectory().createDirectory())
                return false;

            if (file.existsAsFile() && ! file.hasWriteAccess())
                return false;

            juce::TemporaryFile probe (file, juce::TemporaryFile::useHiddenFile);
            return juce::FileOutputStream (probe.getFile()).openedOk();
        }
    }

    AppProperties::AppProperties()
    {
        setStorageParameters (storageOptions (settingsFolderName()));
    }

    juce::PropertiesFile* AppProperties::getSettingsFile()
    {
        auto* common = getCommonSettings (false);

        if (common == nullptr)
            return nullptr;

        if (commonFileWritable < 0)
            commonFileWritable = canWriteBeside (common->getFile()) ? 1 : 0;

        return commonFileWritable > 0 ? common : getUserFile();
    }

    juce::PropertiesFile* AppProperties::getUserFile()
    {
        // Always the user's own folder: with the common folder given as a full path, JUCE's own
        // per-user file would lie at that same path, which such a user cannot write either.
        if (userFile == nullptr)
        {
            auto options = storageOptions (Platform::userApplicationDataFolder().getChildFile (folderName).getFullPathName());
            options.commonToAllUsers = false;
            userFile = std::make_unique<juce::PropertiesFile> (options);
        }

        return userFile.get();
    }

    namespace
    {
        // The file's bytes in JUCE's compressed binary layout, so JUCE reads them back.
        juce::MemoryBlock compressedSettings (juce::PropertiesFile& file)
        {
            juce::MemoryOutputStream out;
            out.writeInt (compressedMagic);

            {
                juce::GZIPCompressorOutputStream zipped (out, 9);
                const auto& props = file.getAllProperties();
                zipped.writeInt (props.size());

                for (int i = 0; i < props.size(); ++i)
                {
                    zipped.writeString (props.getAllKeys()[i]);
                    zipped.writeString (props.getAllValues()[i]);
                }
            }

            return out.getMemoryBlock();
        }

        bool replaceSettingsFile (juce::PropertiesFile& file)
        {
            const auto target = file.getFile();

            if (target == juce::File() || ! target.getParentDirectory().createDirectory())
                return false;

            const auto bytes = compressedSettings (file);
            juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

            {
                juce::FileOutputStream out (temp.getFile());

                if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getSize()))
                    return false;

                out.flush();

                if (out.getStatus().failed())
                    return false;
            }

            // A write cut short without an error (the last one on a full disk) shows in the size.
            return temp.getFile().getSize() == (juce::int64) bytes.getSize()
                && temp.overwriteTargetFileWithTemporary();
        }
    }

    bool AppProperties::writeSettingsFile (juce::PropertiesFile& file)
    {
        const auto ok = replaceSettingsFile (file);

        // Whatever the outcome, JUCE's own delayed save must not write the file afterwards: it
        // would replace the file even when its last write was cut short.
        file.setNeedsToBeSaved (false);
        return ok;
    }
}
