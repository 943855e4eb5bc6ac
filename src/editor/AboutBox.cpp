/*
 * Builds the title and text of the about box by filling placeholders in templates, then shows them
 * in an alert window. The date and time are those at which this source was last compiled, so a
 * build that does not recompile it keeps the old ones.
 */
#include "editor/AboutBox.h"

#include "editor/EditorConstants.h"
#include "shell/ProgramSettings.h"
#include "shell/Prompts.h"

namespace NsTaldo
{
    namespace AboutBoxTexts
    {
        constexpr const char* versionMark = "V";
        constexpr const char* defaultWebAddress = "https://www.quorlax.com";
    }

    juce::String buildDateWithoutYear (const juce::String& buildDate)
    {
        // __DATE__ pads a one-digit day with a second blank, so "Mar  5" and its year first lose
        // the double blank. The five characters then dropped are the blank and the four-digit
        // year, which leaves "Mar 5".
        return buildDate.replace ("  ", " ").dropLastCharacters (5);
    }

    juce::String buildTimeWithoutSeconds (const juce::String& buildTime)
    {
        return buildTime.dropLastCharacters (3);
    }

    juce::String aboutBoxTitle()
    {
        juce::String title ("{plexa} {ver-mark}{ver}");
        return title.replace ("{plexa}", productNameText)
                    .replace ("{ver-mark}", AboutBoxTexts::versionMark)
                    .replace ("{ver}", appVersionText);
    }

    juce::String aboutBoxBody (const juce::String& buildDate, const juce::String& buildTime)
    {
        const auto webAddress = ProgramSettings::get (ProgramSettings::makerWebAddressKey,
                                                      AboutBoxTexts::defaultWebAddress);
        juce::String body ("{plexa} {ver-mark}{ver}\n"
                           "Build {build}, {date} {end}, {time}\n\n"
                           "Copyright {year} {comp}\n"
                           "{url}");

        // {year} holds {end}, so it is replaced first.
        return body.replace ("{plexa}", productNameText)
                   .replace ("{ver-mark}", AboutBoxTexts::versionMark)
                   .replace ("{ver}", appVersionText)
                   .replace ("{build}", buildText)
                   .replace ("{date}", buildDateWithoutYear (buildDate))
                   .replace ("{time}", buildTimeWithoutSeconds (buildTime))
                   .replace ("{year}", "2023-{end}")
                   .replace ("{end}", buildDate.getLastCharacters (4))
                   .replace ("{comp}", makerNameText)
                   .replace ("{url}", webAddress);
    }

    void showAboutBox()
    {
        juce::AlertWindow box (aboutBoxTitle(), aboutBoxBody (__DATE__, __TIME__), juce::MessageBoxIconType::NoIcon);
        box.addButton ("OK", 1);
        Prompts::get().runAlertWindow (box);
    }
}
