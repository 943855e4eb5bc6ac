#include "EditorFixture.h"

#include "document/DocumentIds.h"
#include "document/MappingTexts.h"
#include "editor/DawMappingMenu.h"
#include "support/X11Input.h"

#include <memory>

namespace DawMenuClickTest
{
    namespace ids = NsTaldo::DocIds;
    using namespace PlexaTest;

    // The editor's right-click menu, shown by JUCE as the program shows it, opened by clicks that
    // reach the window as the display server delivers them.
    class DawMenuClick : public EditorWindowTest
    {
    protected:
        static constexpr int buttonId = 40;

        // A programmable button that sends "CC 0", set on the MIDI page as the user sets it, and
        // selected.
        void selectAButtonSendingCc0()
        {
            setSlotDaws (2, 0, 0);
            editor().funcSection.buttonSection->buttons[(size_t) buttonId - 33]->triggerClick();
            pump (5);

            auto& midi = editor().midiPage;
            midi.typeCombo.setSelectedItemIndex (1, juce::sendNotificationSync);   // CC
            midi.channelCombo.setSelectedId (1, juce::sendNotificationSync);
            midi.valueCombo.setSelectedItemIndex (0, juce::sendNotificationSync);
            pump (5);
        }

        // A point of the editor's own background (its left margin), in its window.
        juce::Point<int> background (int y) const
        {
            return window->getPeer()->globalToLocal (editor().localPointToGlobal (juce::Point<int> (3, y)));
        }

        // The menus are JUCE's own while it lives; the other prompts stay scripted after it.
        struct JuceMenus
        {
            explicit JuceMenus (ScriptedPrompts& p) : scripted (p) { Prompts::setPromptSystem (nullptr); }
            ~JuceMenus() { Prompts::setPromptSystem (&scripted); }
            ScriptedPrompts& scripted;
        };
    };

    TEST_F (DawMenuClick, TheClickThatOpensTheMenuNeverChoosesAnItem_RealWindow)
    {
        if (! X11Input::available())
            GTEST_SKIP() << "needs an X display";

        selectAButtonSendingCc0();
        ASSERT_EQ (control (buttonId)[ids::valueType].toString(), "midi");
        ASSERT_EQ (control (buttonId)[ids::name].toString(), "CC 0");

        enum class Then { movePointer, pressEscape, clickOutside };
        struct Case { const char* what; int holdMs; Then then; };
        const Case cases[] = {
            { "press and release together, then a small move", 0, Then::movePointer },
            { "press and release together, then Escape", 0, Then::pressEscape },
            { "press and release together, then a click outside the menu", 0, Then::clickOutside },
            { "a press held for 400 ms over the first item", 400, Then::movePointer },
        };

        // JUCE closes a menu at once while none of the program's windows has the display's focus,
        // which the windows of other tests running beside this one take now and then: a case is
        // tried again (up to five times) until its menu stayed open. Nothing may change either way.
        int casesShown = 0;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const JuceMenus juceMenus (prompts);
            auto& peer = *window->getPeer();
            const auto at = background (300);

            for (int attempt = 0; attempt < 5; ++attempt)
            {
                window->toFront (true);
                pump (50);

                struct Seen { bool menuShown = false; juce::String kindWhileOpen, kindAfter; };
                auto seen = std::make_shared<Seen>();

                const auto control40 = [this] { return control (buttonId)[ids::valueType].toString(); };

                X11Input::queueButton (peer, at, 3, true);
                if (c.holdMs == 0)
                    X11Input::queueButton (peer, at, 3, false);
                X11Input::flush();

                auto* peerPointer = &peer;
                if (c.holdMs > 0)
                    juce::Timer::callAfterDelay (c.holdMs, [peerPointer, at]
                    {
                        X11Input::queueButton (*peerPointer, at, 3, false);
                        X11Input::flush();
                    });

                juce::Timer::callAfterDelay (c.holdMs + 500, [seen, peerPointer, at, then = c.then, outside = background (150)]
                {
                    auto* modal = juce::Component::getCurrentlyModalComponent();
                    seen->menuShown = modal != nullptr && modal->getName() == "menu";

                    switch (then)
                    {
                        case Then::movePointer:  X11Input::queueMove (*peerPointer, at + juce::Point<int> (3, 3)); break;
                        case Then::pressEscape:  X11Input::queueEscapeKey (*peerPointer); break;
                        case Then::clickOutside:
                            X11Input::queueButton (*peerPointer, outside, 1, true);
                            X11Input::queueButton (*peerPointer, outside, 1, false);
                            break;
                    }
                    X11Input::flush();
                });

                juce::Timer::callAfterDelay (c.holdMs + 900, [seen, control40]
                {
                    seen->kindWhileOpen = control40();
                    juce::PopupMenu::dismissAllActiveMenus();
                });

                pump (c.holdMs + 1300);
                seen->kindAfter = control40();

                EXPECT_EQ (seen->kindWhileOpen, "midi");
                EXPECT_EQ (seen->kindAfter, "midi");
                EXPECT_EQ (control (buttonId)[ids::name].toString(), "CC 0");

                if (seen->menuShown)
                {
                    ++casesShown;
                    break;
                }
            }
        }

        if (casesShown == 0)
            GTEST_SKIP() << "other windows held the display's focus: no menu stayed open";
    }
}

namespace DawMenuClickTest
{
    // Clicks in the spot that opened the menu, as a user's double or triple right-click makes
    // them: the menu never lies under that spot, so they close it (and may open it again) but
    // never pick an item.
    // Closes every menu (and whatever an item opened) still open after the deadline, so that a
    // menu opened late (a click handled late on a busy machine) never holds the test in its loop.
    struct LateMenuCloser final : juce::Timer
    {
        LateMenuCloser() { startTimer (20); }
        ~LateMenuCloser() override { stopTimer(); }

        void timerCallback() override
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
            {
                juce::PopupMenu::dismissAllActiveMenus();
                juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            }
        }

        juce::uint32 deadline = 0;
    };

    TEST_F (DawMenuClick, FurtherClicksWhereTheMenuWasOpenedNeverPickAnItem_RealWindow)
    {
        if (! X11Input::available())
            GTEST_SKIP() << "needs an X display";

        selectAButtonSendingCc0();
        ASSERT_EQ (control (buttonId)[ids::valueType].toString(), "midi");

        struct Case { const char* what; int clicks; int gapMs; };
        const Case cases[] = {
            { "two right-clicks 400 ms apart", 2, 400 },
            { "two right-clicks 700 ms apart", 2, 700 },
            { "three right-clicks 250 ms apart", 3, 250 },
            { "four right-clicks 100 ms apart", 4, 100 },
        };

        // As above: a case is tried again (up to five times) until a menu stayed open while the
        // clicks came; nothing may change either way.
        int casesShown = 0;
        const JuceMenus juceMenus (prompts);
        LateMenuCloser closer;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            auto& peer = *window->getPeer();
            const auto at = background (300);
            const auto atOnScreen = peer.localToGlobal (at);
            const int lastClickMs = (c.clicks - 1) * c.gapMs;

            for (int attempt = 0; attempt < 5; ++attempt)
            {
                window->toFront (true);
                pump (50);

                struct Seen { bool menuShown = false, menuUnderPointer = false; };
                auto seen = std::make_shared<Seen>();
                auto* peerPointer = &peer;
                closer.deadline = juce::Time::getMillisecondCounter() + (juce::uint32) lastClickMs + 600;

                for (int k = 0; k < c.clicks; ++k)
                    juce::Timer::callAfterDelay (1 + k * c.gapMs, [peerPointer, at]
                    {
                        X11Input::queueButton (*peerPointer, at, 3, true);
                        X11Input::queueButton (*peerPointer, at, 3, false);
                        X11Input::flush();
                    });

                for (int t = 20; t <= lastClickMs + 500; t += 20)
                    juce::Timer::callAfterDelay (t, [seen, atOnScreen]
                    {
                        auto* modal = juce::Component::getCurrentlyModalComponent();
                        if (modal != nullptr && modal->getName() == "menu")
                        {
                            seen->menuShown = true;
                            seen->menuUnderPointer = seen->menuUnderPointer || modal->getScreenBounds().contains (atOnScreen);
                        }
                    });

                pump (lastClickMs + 900);
                pump (200);   // what arrives late opens and closes now

                EXPECT_FALSE (seen->menuUnderPointer);
                EXPECT_EQ (control (buttonId)[ids::valueType].toString(), "midi");
                EXPECT_EQ (control (buttonId)[ids::name].toString(), "CC 0");

                if (seen->menuShown)
                {
                    ++casesShown;
                    break;
                }
            }
        }

        pump (300);

        if (casesShown == 0)
            GTEST_SKIP() << "other windows held the display's focus: no menu stayed open";
    }

    // The menu is laid beside a rectangle around the click that opened it and the pointer,
    // wherever they are on the screen (JUCE lays a menu beside a target area that is not empty,
    // and over the pointer otherwise).
    TEST (DawMappingMenuPlace, TheMenuOpensBesideTheClickAndThePointerNeverUnderThem)
    {
        using P = juce::Point<int>;
        const std::pair<P, P> cases[] = { { { 0, 0 }, { 0, 0 } }, { { 640, 512 }, { 640, 512 } },
                                           { { 1279, 1023 }, { 1279, 1023 } }, { { 5, 1000 }, { 300, 150 } } };

        for (const auto& [click, pointer] : cases)
        {
            SCOPED_TRACE (click.toString() + " / " + pointer.toString());
            const auto area = NsTaldo::dawMappingMenuOptions (click, pointer).getTargetScreenArea();
            EXPECT_FALSE (area.isEmpty());   // a target area: the menu is laid beside it

            for (const auto p : { click, pointer })
                EXPECT_GE (juce::jmin (p.x - area.getX(), area.getRight() - p.x, p.y - area.getY(), area.getBottom() - p.y), 4);
        }
    }
}

namespace DawMenuClickTest
{
    // "Clear current button" on a button with a MIDI message: the name made from the message goes
    // with it, a name the user typed stays; the MIDI page shows what the document then holds, and
    // so does the label the unit's display gets.
    TEST_F (DawMenuClick, ClearingAMidiButtonShowsWhatTheDocumentHolds_RealWindow)
    {
        struct Case { const char* typedName; const char* nameAfter; };
        const Case cases[] = { { nullptr, "" }, { "Mine", "Mine" } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.typedName != nullptr ? c.typedName : "name made from the message");
            selectAButtonSendingCc0();
            auto& nameField = editor().midiPage.nameLabel;
            if (c.typedName != nullptr)
                nameField.setText (c.typedName, juce::sendNotificationSync);
            ASSERT_EQ (nameField.getText(), c.typedName != nullptr ? c.typedName : "CC 0");

            prompts.answer (NsTaldo::MainComp::clearButtonItem);
            editor().showDawMappingMenu();
            pump (5);

            EXPECT_EQ (control (buttonId)[ids::valueType].toString(), "null");
            EXPECT_EQ (control (buttonId)[ids::name].toString(), c.nameAfter);
            EXPECT_EQ (nameField.getText(), c.nameAfter);
            EXPECT_EQ (NsTaldo::controlLabelText (control (buttonId)).trim(), c.nameAfter);
        }
    }
}

namespace DawMenuClickTest
{
    // A right-click on the editor's background, then the pointer moved far away before the menu
    // opens (the menu opens once the click's messages are handled): the menu is laid out beside the
    // spot that was clicked as well, so a second click there closes it instead of picking an item.
    TEST_F (DawMenuClick, TheMenuKeepsClearOfTheClickThatOpenedIt_RealWindow)
    {
        auto& peer = *window->getPeer();
        const auto atOnScreen = editor().localPointToGlobal (juce::Point<int> (3, 300));
        const auto at = peer.globalToLocal (atOnScreen.toFloat());

        struct Case { const char* what; juce::Point<int> pointerThen; };
        const Case cases[] = {
            { "pointer moved down and right", atOnScreen + juce::Point<int> (400, 300) },
            { "pointer moved up", atOnScreen - juce::Point<int> (0, 250) },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            prompts.clear();
            prompts.answer (0);
            auto mouse = juce::Desktop::getInstance().getMainMouseSource();
            mouse.setScreenPosition (atOnScreen.toFloat());

            for (const auto mods : { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), juce::ModifierKeys() })
                peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                       juce::MouseInputSource::defaultPressure,
                                       juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());

            mouse.setScreenPosition (c.pointerThen.toFloat());
            pump();

            ASSERT_EQ (prompts.menuTargetAreas().size(), 1u);
            const auto area = prompts.menuTargetAreas().front();
            EXPECT_FALSE (area.isEmpty());
            EXPECT_GE (juce::jmin (atOnScreen.x - area.getX(), area.getRight() - atOnScreen.x,
                                   atOnScreen.y - area.getY(), area.getBottom() - atOnScreen.y), 4)
                << area.toString() << " " << atOnScreen.toString();
        }
    }
}
