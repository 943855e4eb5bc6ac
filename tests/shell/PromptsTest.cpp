#include "shell/Prompts.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

// The scripted prompts stand in for JUCE's while installed, answer in queue order and record
// every prompt; JUCE's come back when they go.
TEST (Prompts, ScriptedPromptsAnswerInOrderAndRecordWhatWasAsked)
{
    auto* before = &Prompts::get();
    {
        ScriptedPrompts prompts;
        EXPECT_EQ (&Prompts::get(), &prompts);

        prompts.answer (1).answerFile (juce::File ("/tmp/x.plexa")).answerText (juce::String ("abc")).answer (7);
        Prompts::showMessage ({}, "Done!");
        EXPECT_TRUE (Prompts::get().askOkCancel (Prompts::Icon::NoIcon, "T", "Sure?", "OK", "Cancel", nullptr));
        EXPECT_EQ (Prompts::get().chooseFileToOpen ("Load Mappings", {}, "*.plexa"), juce::File ("/tmp/x.plexa"));
        EXPECT_EQ (Prompts::get().askText ("Name", {}, {}, nullptr), juce::String ("abc"));

        juce::PopupMenu menu, sub;
        sub.addItem (3, "Inner");
        menu.addItem (1, "Outer");
        menu.addSubMenu ("Sub", sub);
        EXPECT_EQ (Prompts::get().showMenu (menu, {}), 7);

        ASSERT_EQ (prompts.asked().size(), 5u);
        EXPECT_EQ (prompts.messages(), juce::StringArray ("Done!"));
        EXPECT_EQ (prompts.asked()[2].title, "Load Mappings");
        EXPECT_EQ (prompts.last().buttons, juce::StringArray ("Outer", "Sub", "Inner"));
        EXPECT_EQ (prompts.pendingAnswers(), 0u);
    }
    EXPECT_EQ (&Prompts::get(), before);
}

TEST (Prompts, ScriptedDialogIsDrivenThroughItsContent)
{
    ScriptedPrompts prompts;
    juce::Label content;
    prompts.answerWith ([] (juce::Component& c)
    {
        dynamic_cast<juce::Label&> (c).setText ("seen", juce::dontSendNotification);
        return 5;
    });
    EXPECT_EQ (Prompts::get().runDialog (content, "Select Product to Upgrade", juce::Colours::black, true, false), 5);
    EXPECT_EQ (content.getText(), "seen");
    EXPECT_EQ (prompts.last().title, "Select Product to Upgrade");
}

// Every save goes through the one save chooser: a name typed without an extension gets the first
// pattern's, any other name is kept as typed.
TEST (Prompts, SaveChooserAddsThePatternsExtensionToABareName)
{
    struct Case { const char* typed; const char* patterns; const char* saved; };
    const Case cases[] {
        { "mine",            "*.plexa",             "mine.plexa" },
        { "cubase1",         "*.taldom-daw",        "cubase1.taldom-daw" },
        { "mine.plexa",      "*.plexa",             "mine.plexa" },
        { "notes.txt",       "*.plexa",             "notes.txt" },
        { "two",             "*.plexa;*.xml",       "two.plexa" },
        { "any",             "*",                   "any" },
    };

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plexa-save-names");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        ScriptedPrompts prompts;
        prompts.answerFile (folder.getChildFile (c.typed));
        EXPECT_EQ (Prompts::get().chooseFileToSave ("Save", {}, c.patterns, true), folder.getChildFile (c.saved));
        EXPECT_EQ (prompts.asked().size(), 1u);
    }

    ScriptedPrompts prompts;
    prompts.answerFile ({});
    EXPECT_EQ (Prompts::get().chooseFileToSave ("Save", {}, "*.plexa", true), juce::File());
}
