#pragma once

#include <juce_core/juce_core.h>
#include "shell/Platform.h"

namespace PlexaTest
{
    // A fresh temporary folder that the platform's settings and work folders point into while the
    // object lives (the user's own application-data folder is its child "user"); deleted with everything in it afterwards.
    class TempFolder
    {
    public:
        TempFolder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("plexa-test", {}, false))
        {
            folder.createDirectory();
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
