#pragma once

#include "document/SettingsFileFormat.h"

#include <juce_data_structures/juce_data_structures.h>

namespace NsTaldo
{
    // The program's settings file: "TaldoM.conf" in the folder "Quorlax/TaldoM" of the common
    // application-data folder, stored in JUCE's compressed binary format.
    class AppProperties : private juce::ApplicationProperties
    {
    public:
        AppProperties();

        // The keys of the settings file: the common settings file, or the per-user file of the same
        // name in the user's own application-data folder when the common one cannot be written. The file is read in one block through
        // SettingsFileFormat, never by JUCE's reader, which reads it byte by byte and without bounds;
        // a file it refuses counts as empty. The object only holds the keys: the file is written by
        // writeSettings alone. The user default's key is not kept in it (see takeStoredValue).
        juce::PropertiesFile* getSettingsFile();

        // The file that getSettingsFile reads and writeSettings writes.
        juce::File getSettingsLocation();

        // Reads the settings file again, dropping values set in memory.
        void reloadSettings();

        // The value of a key as UTF-8 bytes: the one set in memory if any, else the one of the
        // file, handed over once after the file's read and read again from the file afterwards.
        // hasValue is false when the key is missing or the file is refused.
        SettingsFileFormat::Contents takeStoredValue (const juce::String& key);

        // Writes the settings file at once, through a temporary file beside it, with the keys in
        // memory and key = the text writeValue writes; a failed write (disk full, folder not
        // writable) leaves the previous file whole, and fails with "Failed to write settings file"
        // (and why the file was refused, when it was). The key is not kept in memory afterwards.
        juce::Result writeSettings (const juce::String& key, const std::function<bool (juce::OutputStream&)>& writeValue);

    private:
        int commonFileWritable = -1;   // -1 not known yet, 0 no, 1 yes
        std::unique_ptr<juce::PropertiesFile> settings;
        SettingsFileFormat::Contents fromFile;
    };

    // The key that holds the user default, a whole document as one line of XML.
    inline constexpr const char* userDefaultKey = "state";
}
