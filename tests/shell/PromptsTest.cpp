#include "shell/ChooserNameFocus.h"
#include "shell/Prompts.h"
#include "shell/QueuedXEvents.h"
#include "support/ScriptedPrompts.h"
#include "support/Screenshots.h"
#include "support/TempFolder.h"
#include "support/WindowPixels.h"
#include "support/X11Input.h"

#include <gtest/gtest.h>

#include <memory>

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

namespace PromptsTest
{
    // Ends every modal component still open once the deadline passes, so that a chooser that never
    // got its answer does not hold the test.
    struct ModalDeadline final : juce::Timer
    {
        explicit ModalDeadline (int ms) : deadline (juce::Time::getMillisecondCounter() + (juce::uint32) ms) { startTimer (50); }
        ~ModalDeadline() override { stopTimer(); }

        void timerCallback() override
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
                juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        }

        juce::uint32 deadline;
    };

    // The file choosers as SAVE FILE and LOAD FILE open them, JUCE's own where the system has none:
    // a name typed at once, with no click into the chooser first, is the file it returns.
    TEST (PromptsChooser, TheFileChoosersTakeANameTypedAtOnce_RealWindow)
    {
        if (! PlexaTest::X11Input::available())
            GTEST_SKIP() << "needs an X display";

        Prompts::setPromptSystem (nullptr);
        QueuedXEvents::startWhereNeeded();   // as the program's window does

        const struct
        {
            const char* what;
            bool save;
            const char* picture;
        } cases[] = {
            { "the save chooser", true, "save-chooser-typed-name" },
            { "the open chooser", false, "open-chooser-typed-name" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const auto folder = PlexaTest::createUniqueTempFolder ("plexa-file-chooser");

            // The open chooser returns only a file that exists.
            if (! c.save)
            {
                ASSERT_TRUE (folder.getChildFile ("plan").replaceWithText ("<mappings/>"));
            }

            struct Seen { bool jucesOwn = false; };
            auto seen = std::make_shared<Seen>();
            const juce::String picture (c.picture);

            // Once the chooser shows, the keys reach its window as the display server delivers them.
            juce::Timer::callAfterDelay (800, [seen, picture]
            {
                auto* chooser = juce::Component::getCurrentlyModalComponent();
                seen->jucesOwn = ChooserNameFocus::findNameField (chooser) != nullptr;

                if (! seen->jucesOwn || chooser->getPeer() == nullptr)
                    return;

                for (auto* key : { "p", "l", "a", "n" })
                    PlexaTest::X11Input::queueKey (*chooser->getPeer(), key);
                PlexaTest::X11Input::flush();

                // The chooser as the display then shows it is kept, to be looked at; Return chooses.
                juce::Timer::callAfterDelay (300, [picture]
                {
                    auto* shown = juce::Component::getCurrentlyModalComponent();

                    if (shown == nullptr || shown->getPeer() == nullptr)
                        return;

                    PlexaTest::savePicture (PlexaTest::WindowPixels::grab (*shown->getPeer()), picture);
                    PlexaTest::X11Input::queueKey (*shown->getPeer(), "Return");
                    PlexaTest::X11Input::flush();
                });
            });

            juce::File chosen;
            {
                const ModalDeadline deadline (4000);
                chosen = c.save ? Prompts::get().browseForFileToSave ("Save mapping", folder, "*.plexa", true)
                                : Prompts::get().chooseFileToOpen ("Load mapping", folder, "*");
            }

            if (! seen->jucesOwn)
            {
                PlexaTest::removeFolderAndAllInIt (folder);
                GTEST_SKIP() << "the system's own chooser opened";
            }

            EXPECT_EQ (chosen.getFullPathName(), folder.getChildFile ("plan").getFullPathName());
            PlexaTest::removeFolderAndAllInIt (folder);
        }
    }
}
