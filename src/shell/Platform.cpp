#include "shell/Platform.h"

namespace
{
    juce::File& folderOverride()
    {
        static juce::File folder;
        return folder;
    }
}

namespace Platform
{
    int operatingSystemType()
    {
        return static_cast<int> (juce::SystemStats::getOperatingSystemType());
    }

    int osIndex()
    {
       #if JUCE_WINDOWS
        return operatingSystemType() - 0x200;
       #else
        return juce::SystemStats::Windows10 - 0x200;
       #endif
    }

    juce::File commonApplicationDataFolder()
    {
        if (folderOverride() != juce::File())
            return folderOverride();

        return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
    }

    juce::File workFolder()
    {
        if (folderOverride() != juce::File())
            return folderOverride();

       #if JUCE_WINDOWS
        // The upgrader's fixed folder for downloaded and prepared firmware images.
        return juce::File ("c:\\ProgramData\\");
       #else
        return commonApplicationDataFolder();
       #endif
    }

    void setFolderOverrideForTests (const juce::File& folder)
    {
        folderOverride() = folder;
    }
}
