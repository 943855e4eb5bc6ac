/*
 * Builds the about box's title and body as plain text and shows them in a message prompt. The
 * window's showAbout passes its name, version and years to showUpgraderAbout, which adds the build
 * date.
 */
#include "upgrader/UpgraderAboutBox.h"

#include "document/MappingTexts.h"
#include "shell/Prompts.h"
#include "upgrader/FirmwareUpgradeComponent.h"

namespace quorlax
{
    namespace UpgraderAboutTexts
    {
        constexpr const char* makerName = "Quorlax";
    }

    juce::String upgraderAboutTitle (const juce::String& name, const juce::String& version)
    {
        return NsTaldo::concatStrings ("\n\n", name.toRawUTF8(), "\n\nV", version.toRawUTF8(), nullptr);
    }

    juce::String upgraderAboutText (const juce::String& years, const juce::String& buildDate)
    {
        // __DATE__ pads a one-digit day with a blank, so "May 13 2025" passes through unchanged.
        return "Build " + buildDate.replace ("  ", " ") + "\n\n"
               + "Copyright " + years + " " + UpgraderAboutTexts::makerName + "\n"
               + makerWebAddress();
    }

    void showUpgraderAbout (const juce::String& name, const juce::String& version, const juce::String& years)
    {
        // __DATE__ is fixed when this source is compiled, so a partial rebuild that skips it keeps
        // the earlier date.
        Prompts::get().showMessage (Prompts::Icon::NoIcon, upgraderAboutTitle (name, version),
                                    upgraderAboutText (years, __DATE__), {}, nullptr);
    }

    void FirmwareUpgradeComponent::showAbout()
    {
        showUpgraderAbout (upgraderName, upgraderVersion, upgraderYears);
    }
}
