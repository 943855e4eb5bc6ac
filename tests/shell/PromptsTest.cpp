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
