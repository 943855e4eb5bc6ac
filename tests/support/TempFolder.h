#pragma once

#include <juce_core/juce_core.h>
#include <filesystem>
#include <system_error>
#include "shell/Platform.h"

namespace PlexaTest
{
    // Creates and returns a new, empty folder in the temporary folder. Test programs run side by
    // side, so the name is claimed by creating it: a folder that already exists is never shared.
    inline juce::File createUniqueTempFolder (const juce::String& prefix)
    {
        const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
        temp.createDirectory();
        juce::Random random;

        for (;;)
        {
            const auto candidate = temp.getChildFile (prefix + "-" + juce::String::toHexString (random.nextInt64()));
            std::error_code error;
            if (std::filesystem::create_directory (std::filesystem::u8path (candidate.getFullPathName().toStdString()), error))
                return candidate;

            jassert (! error || candidate.exists());
        }
    }

    // A fresh temporary folder that the platform's settings and work folders point into while the
    // object lives (the user's own application-data folder is its child "user"); deleted with everything in it afterwards.
    class TempFolder
    {
    public:
        TempFolder()
            : folder (createUniqueTempFolder ("plexa-test"))
        {
            Platform::setFolderOverrideForTests (folder);
            Platform::setUserFolderOverrideForTests (folder.getChildFile ("user"));
        }

        ~TempFolder()
        {
            Platform::setFolderOverrideForTests ({});
            Platform::setUserFolderOverrideForTests ({});
            folder.deleteRecursively();
        }

        const juce::File& get() const noexcept { return folder; }
        juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    private:
        juce::File folder;
    };
}
