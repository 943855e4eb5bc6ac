#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace NsTaldo
{
    // The program's settings file: "TaldoM.conf" in the folder "Quorlax/TaldoM" of the common
    // application-data folder, stored in JUCE's compressed binary format.
    class AppProperties : public juce::ApplicationProperties
    {
    public:
        AppProperties();

        // The file that holds the user default: the common settings file, or the per-user file of
        // the same name in the user's own application-data folder when the common one cannot be
        // written. Unlike getCommonSettings (true) it
        // finds that out without rewriting the existing file.
        juce::PropertiesFile* getSettingsFile();

        // Writes the settings file at once through a temporary file beside it, so that a failed
        // write (disk full, folder not writable) leaves the previous file whole.
        static bool writeSettingsFile (juce::PropertiesFile& file);

    private:
        juce::PropertiesFile* getUserFile();

        int commonFileWritable = -1;   // -1 not known yet, 0 no, 1 yes
        std::unique_ptr<juce::PropertiesFile> userFile;
    };
}
