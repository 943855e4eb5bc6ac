/*
 * Checks the about box's texts and the prompt that shows them. The build date and time go in as
 * strings, so the shortened forms and the full body are compared with fixed text, while the prompt
 * itself is answered by a script.
 */
#include "editor/AboutBox.h"
#include "shell/ProgramSettings.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

using namespace NsTaldo;

TEST (AboutBox, BuildDateAndTimeAreShortened)
{
    // The day may be padded with a space, as in the compiler's __DATE__: "May  3 2025" loses its
    // year and its double space and gives "May 3".
    const struct { const char* date; const char* shortDate; } cases[] = {
        { "May 23 2025", "May 23" },
        { "May  3 2025", "May 3" },
        { "Dec 17 2026", "Dec 17" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.date);
        EXPECT_EQ (buildDateWithoutYear (c.date), c.shortDate);
    }
    EXPECT_EQ (buildTimeWithoutSeconds ("14:13:58"), "14:13");
}

TEST (AboutBox, ShowsProgramVersionBuildMakerAndWebAddress)
{
    ProgramSettings::setForTests (ProgramSettings::makerWebAddressKey, "https://example.test/");
    EXPECT_EQ (aboutBoxTitle(), "Taldo-M/X Plexa V1.26");
    EXPECT_EQ (aboutBoxBody ("May 23 2025", "14:13:58"),
               "Taldo-M/X Plexa V1.26\nBuild 12F, May 23 2025, 14:13\n\nCopyright 2023-2025 Quorlax\nhttps://example.test/");

    ScriptedPrompts prompts;
    prompts.answer (1);
    showAboutBox();
    ASSERT_EQ (prompts.asked().size(), 1u);
    EXPECT_EQ (prompts.last().kind, ScriptedPrompts::Kind::alertWindow);
    EXPECT_EQ (prompts.last().title, "Taldo-M/X Plexa V1.26");
    EXPECT_EQ (prompts.last().buttons, juce::StringArray ("OK"));
    ProgramSettings::setForTests (ProgramSettings::makerWebAddressKey, {});
}

TEST (AboutBox, WebAddressShipsInTheResourcesSettings)
{
    // The built program's resources folder holds the shipped settings file.
    EXPECT_TRUE (ProgramSettings::get (ProgramSettings::makerWebAddressKey).startsWith ("https://"));
    EXPECT_EQ (ProgramSettings::get ("noSuchSetting", "fallback"), "fallback");
}
