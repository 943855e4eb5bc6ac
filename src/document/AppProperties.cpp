#include "document/AppProperties.h"
#include "shell/FileReplacement.h"
#include "shell/Platform.h"

namespace NsTaldo
{
    namespace
    {
        constexpr const char* applicationName = "TaldoM";
        constexpr const char* fileSuffix = ".conf";
        constexpr const char* folderName = "Quorlax/TaldoM";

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

            // Asked of the rule every save goes through, in the folder a save would write.
            return Platform::FileReplacement::canSave (file);
        }
    }

    AppProperties::AppProperties()
    {
        setStorageParameters (storageOptions (settingsFolderName()));
    }

    juce::File AppProperties::getSettingsLocation()
    {
        auto options = getStorageParameters();
        const auto common = options.getDefaultFile();

        if (commonFileWritable < 0)
            commonFileWritable = canWriteBeside (common) ? 1 : 0;

        if (commonFileWritable > 0)
            return common;

        // Else always the user's own folder: with the common folder given as a full path, JUCE's
        // own per-user file would lie at that same path, which such a user cannot write either.
        options = storageOptions (Platform::userApplicationDataFolder().getChildFile (folderName).getFullPathName());
        options.commonToAllUsers = false;
        return options.getDefaultFile();
    }

    juce::PropertiesFile* AppProperties::getSettingsFile()
    {
        if (settings == nullptr)
        {
            // Bound to no file, so JUCE neither reads nor writes it on its own.
            settings = std::make_unique<juce::PropertiesFile> (juce::File(), getStorageParameters());
            reloadSettings();
        }

        return settings.get();
    }

    void AppProperties::reloadSettings()
    {
        auto* props = getSettingsFile();
        props->clear();
        props->setNeedsToBeSaved (false);

        if (! SettingsFileFormat::read (getSettingsLocation(), userDefaultKey, fromFile))
            fromFile = {};

        props->getAllProperties().addArray (fromFile.others);
        fromFile.others.clear();
    }

    SettingsFileFormat::Contents AppProperties::takeStoredValue (const juce::String& key)
    {
        SettingsFileFormat::Contents result;
        auto* props = getSettingsFile();

        if (props->containsKey (key))
        {
            const auto text = props->getValue (key);
            result.block.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
            result.valueSize = result.block.getSize();
            result.hasValue = true;
            return result;
        }

        if (key == userDefaultKey && fromFile.hasValue)
            return std::exchange (fromFile, {});

        if (SettingsFileFormat::read (getSettingsLocation(), key, result))
            return result;

        return {};
    }

    namespace
    {
        juce::Result replaceSettingsFile (const juce::File& target, const juce::MemoryBlock& bytes)
        {
            const auto failed = [] (const juce::String& why)
            {
                return juce::Result::fail ("Failed to write settings file" + (why.isEmpty() ? juce::String() : ": " + why));
            };

            if (target == juce::File() || ! target.getParentDirectory().createDirectory())
                return failed ({});

            const auto written = Platform::FileReplacement::writeWhole (target, bytes.getData(), bytes.getSize());
            return written.wasOk() ? written : failed (written.getErrorMessage());
        }
    }

    juce::Result AppProperties::writeSettings (const juce::String& key, const std::function<bool (juce::OutputStream&)>& writeValue)
    {
        auto* props = getSettingsFile();
        props->removeValue (key);

        // Level 6: about as fast as the disk takes the bytes, where 9 costs several times more for a
        // few percent; JUCE reads every level alike.
        const auto bytes = SettingsFileFormat::encode (props->getAllProperties(), key, writeValue, 6);
        props->setNeedsToBeSaved (false);
        if (bytes.isEmpty())
            return juce::Result::fail ("Failed to write settings file");

        return replaceSettingsFile (getSettingsLocation(), bytes);
    }
}
