/*
 * Checks the text of the about box on fixed dates, then opens the upgrader window, presses F1 and
 * reads the one prompt that ScriptedPrompts caught. The web address comes from the program
 * settings, so it is set before the first text is built.
 */
#include "shell/ProgramSettings.h"
#include "support/ScriptedPrompts.h"
#include "upgrader/FirmwareUpgradeComponent.h"
#include "upgrader/UpgraderAboutBox.h"
#include "upgrader/UpgraderState.h"

#include <gtest/gtest.h>

TEST (UpgraderAboutBox, F1ShowsTheUpgradersNameVersionAndBuild)
{
    ProgramSettings::setForTests (ProgramSettings::makerWebAddressKey, "https://example.test/");

    // The compiler's date pads a day below 10 with a blank; the box shows one blank.
    EXPECT_EQ (quorlax::upgraderAboutText ("2018-2025", "May  3 2025"),
               "Build May 3 2025\n\nCopyright 2018-2025 Quorlax\nhttps://example.test/");
    EXPECT_EQ (quorlax::upgraderAboutText ("2018-2025", "Dec 17 2026"),
               "Build Dec 17 2026\n\nCopyright 2018-2025 Quorlax\nhttps://example.test/");

    {
        ScriptedPrompts prompts;
        quorlax::FirmwareUpgradeComponent window (94, true);
        window.keyPressed (juce::KeyPress (juce::KeyPress::F1Key));

        ASSERT_EQ (prompts.asked().size(), 1u);
        EXPECT_EQ (prompts.last().kind, ScriptedPrompts::Kind::message);
        EXPECT_EQ (prompts.last().title, "\n\nQuorlax Firmware Upgrader\n\nV1.75");
        EXPECT_TRUE (prompts.last().text.startsWith ("Build "));
        EXPECT_TRUE (prompts.last().text.contains ("Copyright 2018-2025 Quorlax"));
        // The date here changes with the build, so this check only bites on a day below 10; the
        // fixed dates above cover both forms on each run.
        EXPECT_FALSE (prompts.last().text.contains ("  "));
    }

    // Both values are global and would otherwise carry over into later tests.
    quorlax::autoMode = false;
    ProgramSettings::setForTests (ProgramSettings::makerWebAddressKey, {});
}
