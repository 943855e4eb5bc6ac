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

        return commonFileWritable > 0 ? common : getUserSettings();
    }

    bool AppProperties::writeSettingsFile (juce::PropertiesFile& file)
    {
        const auto target = file.getFile();

        if (target == juce::File() || ! target.getParentDirectory().createDirectory())
            return false;

        juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

        {
            juce::FileOutputStream out (temp.getFile());

            if (! out.openedOk() || ! out.writeInt (compressedMagic))
                return false;

            bool written = true;

            {
                // Same layout as JUCE's own binary properties file, so JUCE reads it back.
                juce::GZIPCompressorOutputStream zipped (out, 9);
                const auto& props = file.getAllProperties();
                written = zipped.writeInt (props.size());

                for (int i = 0; written && i < props.size(); ++i)
                    written = zipped.writeString (props.getAllKeys()[i])
                           && zipped.writeString (props.getAllValues()[i]);

                zipped.flush();
            }

            out.flush();

            if (! written || out.getStatus().failed())
                return false;
        }

        if (! temp.overwriteTargetFileWithTemporary())
            return false;

        file.setNeedsToBeSaved (false);
        return true;
    }
}
