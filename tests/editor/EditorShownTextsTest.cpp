/*
 * Checks what the user sees, and not just what is stored: the places of a page's children, the
 * texts in lists, tooltips and labels, and the content of a name field while it is being edited.
 * Most tests run a table of cases along one path: set the slots' DAWs, select a control, work the
 * page, pump, then compare. Two of them also touch the desktop itself, one through the system
 * clipboard and one through the window focus a popup menu needs.
 */
#include "EditorFixture.h"

#include "document/DisplayText.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "editor/ButtonSection.h"
#include "editor/EditorState.h"
#include "editor/MixerSection.h"
#include "support/Screenshots.h"
#include "unitlink/Host.h"

#include <functional>

// What the MIDI and HOTKEY pages show: rows that never share a place, name-table labels in their
// one-line form wherever the editor shows one, name fields that take only what the unit holds, and
// pages that show nothing of a control once it is no longer selected.

class EditorShownTexts : public PlexaTest::EditorWindowTest
{
protected:
    // The first two are DAW numbers, with 0 meaning no DAW in the slot. The last two are control
    // ids: 40 can be mapped freely, while 34 cannot be given a key in Pro Tools.
    static constexpr int cubase = 2, proTools = 3, programmable = 40, fixedInProTools = 34;

    // Shows the MIDI tab in front, as a click on it does.
    static void showMidiTab (NsTaldo::MainComp& editor)
    {
        editor.detailTabs.setCurrentTabIndex (editor.detailTabs.getNumTabs() - 1);
    }

    // Every pair of the page's shown children that overlap, and every shown child outside the page.
    static juce::StringArray layoutFaults (juce::Component& page)
    {
        juce::StringArray faults;
        juce::Array<juce::Component*> shown;

        for (auto* child : page.getChildren())
            if (child->isVisible())
                shown.add (child);

        // A chooser is named by its position, because its text may be empty or the same as
        // another's.
        const auto nameOf = [] (juce::Component* c)
        {
            if (auto* label = dynamic_cast<juce::Label*> (c))
                return "label \"" + label->getText() + "\"";
            return juce::String ("chooser at y ") + juce::String (c->getY());
        };

        for (int i = 0; i < shown.size(); ++i)
        {
            // Empty bounds are tested apart: a child of zero size intersects nothing and would
            // otherwise go unnoticed.
            if (shown[i]->getBounds().isEmpty() || ! page.getLocalBounds().contains (shown[i]->getBounds()))
                faults.add (nameOf (shown[i]) + " outside the page");

            // Starting at i + 1 reports a pair once and never compares a child with itself.
            // Children that merely touch are fine: one ending at y 20 and one starting there do
            // not intersect.
            for (int j = i + 1; j < shown.size(); ++j)
                if (shown[i]->getBounds().intersects (shown[j]->getBounds()))
                    faults.add (nameOf (shown[i]) + " over " + nameOf (shown[j]));
        }

        return faults;
    }
};

TEST_F (EditorShownTexts, TheMidiPageLaysOutOnlyWhatItShows_RealWindow)
{
    auto& page = editor().midiPage;

    struct Case
    {
        const char* name;
        int daw;
        int controlId;   // 0: nothing selected
        bool rotationShown, nameShown;
    };

    // The cases with nothing selected have to come first, because the loop never drops a selection
    // a former case has made. Rotation belongs to knobs outside Pro Tools and the name to buttons;
    // without a selection both are shown, so the two must not share a place.
    const Case cases[] = {
        { "nothing selected, no DAW",           0,        0,                    true,  true  },
        { "nothing selected, Cubase",           cubase,   0,                    true,  true  },
        { "a programmable button in Cubase",    cubase,   programmable,         false, true  },
        { "a knob in Cubase",                   cubase,   NsTaldo::firstKnob,   true,  false },
        { "a fader in Cubase",                  cubase,   NsTaldo::firstFader,  false, false },
        { "a programmable button in Pro Tools", proTools, programmable,         false, true  },
        { "a knob in Pro Tools",                proTools, NsTaldo::firstKnob,   false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setSlotDaws (c.daw, c.daw, c.daw);
        if (c.controlId != 0)
            PlexaTest::selectControl (editor(), c.controlId);
        showMidiTab (editor());
        pump();

        EXPECT_EQ (page.rotationCaption.isVisible(), c.rotationShown);
        EXPECT_EQ (page.nameCaption.isVisible(), c.nameShown);
        // Compared as joined text, so that a failure prints which children are at fault.
        EXPECT_EQ (layoutFaults (page).joinIntoString ("; "), juce::String());

        if (c.controlId == 0 && c.daw == 0)
            saveScreenshot ("editor-midi-page-no-daw");
    }
}

TEST_F (EditorShownTexts, EveryPlaceShowsNameTableLabelsInTheirOneLineForm_RealWindow)
{
    auto& page = editor().midiPage;
    auto& mixer = editor().mixerSection;
    auto& bank = *editor().funcSection.buttonSection;

    // A text already in its one-line form: no mark of the unit's two lines is left in it.
    const auto isOneLine = [] (const juce::String& text) { return NsTaldo::labelOnOneLine (text) == text; };

    // shown() also brings the editor into the state that check() may read, so it has to run first.
    // For the knob and fader lists, for example, it leaves the fader selected, and check() reads
    // row 8 from that list.
    struct Place
    {
        const char* name;
        std::function<juce::StringArray()> shown;   // every text the place shows
        std::function<void()> check;               // what it shows for a marked label
    };

    const Place places[] = {
        { "the HUI function list of a programmable button",
          [&] { setSlotDaws (proTools, 0, 0); PlexaTest::selectControl (editor(), programmable); return PlexaTest::itemTexts (page.typeCombo); },
          [&] {
              EXPECT_EQ (page.typeCombo.getItemText (50), "50) BeatDetective");
              EXPECT_EQ (page.typeCombo.getItemText (51), "51) MIDI Merge");
              EXPECT_EQ (page.typeCombo.getItemText (58), "58) Esc/Cancel");
              EXPECT_EQ (page.typeCombo.getItemText (16), "16) Transport");
          } },
        { "the HUI lists of a knob and a fader",
          [&] {
              setSlotDaws (proTools, 0, 0);
              PlexaTest::selectControl (editor(), NsTaldo::firstKnob);
              auto texts = PlexaTest::itemTexts (page.typeCombo);
              PlexaTest::selectControl (editor(), NsTaldo::firstFader);
              texts.addArray (PlexaTest::itemTexts (page.typeCombo));
              return texts;
          },
          [&] { EXPECT_EQ (page.typeCombo.getItemText (8), "8) volumeM"); } },
        { "the controller list",
          [&] {
              setSlotDaws (cubase, 0, 0);
              PlexaTest::selectControl (editor(), programmable);
              // The value chooser lists controllers while the type is CC, so the type has to be
              // chosen before its texts are read.
              PlexaTest::chooseItem (page.typeCombo, 1);   // CC
              return PlexaTest::itemTexts (page.valueCombo);
          },
          [&] {
              EXPECT_EQ (page.valueCombo.getItemText (7), "7) Volume (GM)");
              EXPECT_EQ (page.valueCombo.getItemText (98), "98) Non-RPN Param LSB(GS)");
          } },
        { "the tooltips of every DAW's factory mapping",
          [&] {
              juce::StringArray texts;
              // DAW numbers start at 1, as 0 stands for an empty slot, so the upper bound is
              // included.
              for (int daw = 1; daw <= NsTaldo::dawCount; ++daw)
              {
                  setSlotDaws (daw, 0, 0);
                  for (auto* b : unitControlButtons())
                      texts.add (b->getTooltip());
                  for (auto& b : bank.buttons)
                      texts.add (b->getTooltip());
              }
              return texts;
          },
          [&] {
              setSlotDaws (proTools, 0, 0);
              PlexaTest::selectControl (editor(), programmable);
              PlexaTest::chooseItem (page.typeCombo, 58);
              // Stored and shown text differ on purpose: "Esc/ Cancel" loses its space when shown,
              // while the star in "Volume*(GM)" becomes one. The short form is made for display
              // and must not be written back.
              EXPECT_EQ (control (programmable)[NsTaldo::DocIds::name].toString(), "Esc/ Cancel");   // the unit's form is stored
              EXPECT_EQ (NsTaldo::selectedButton->getTooltip(), "Esc/Cancel");
          } },
        { "the labels beside the knobs and faders",
          [&] {
              juce::StringArray texts;
              for (int daw = 1; daw <= NsTaldo::dawCount; ++daw)
              {
                  setSlotDaws (daw, 0, 0);
                  for (auto& l : mixer.knobLabels)   texts.add (l.getText());
                  for (auto& l : mixer.faderLabels)  texts.add (l.getText());
              }
              return texts;
          },
          [&] {
              setSlotDaws (cubase, 0, 0);
              auto knob = control (NsTaldo::firstKnob);
              knob.setProperty (NsTaldo::DocIds::valueType, "midi", nullptr);
              knob.setProperty (NsTaldo::DocIds::name, "Hold Pedal #1*(GM)", nullptr);
              // The tree was changed behind the editor's back, so the labels have to be refreshed
              // by hand.
              editor().refreshAll();
              EXPECT_EQ (mixer.knobLabels[0].getText(), "Hold Pedal #1 (GM)");
          } },
    };

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.name);
        const auto texts = place.shown();
        // An empty list would pass the loop below without a single check.
        ASSERT_FALSE (texts.isEmpty());

        for (const auto& text : texts)
            EXPECT_TRUE (isOneLine (text)) << text;

        place.check();
    }

    // The function list open at "Clear", with "BeatDetective" to "Esc/Cancel" in view, as the
    // user sees it.
    setSlotDaws (proTools, 0, 0);
    PlexaTest::selectControl (editor(), programmable);
    PlexaTest::chooseItem (page.typeCombo, 55);
    showMidiTab (editor());
    pump();
    ASSERT_TRUE (page.typeCombo.isShowing());

    // JUCE closes a menu at once while no window of the program has the display's focus, which
    // the windows of other tests may take now and then: tried again until the list stayed open.
    auto picture = std::make_shared<juce::Image>();
    // The image is shared with the delayed callback, so it stays alive even if the callback runs
    // after this loop. Within one attempt the snapshot is due 300 ms after the menu opens and the
    // pump lasts 500 ms, so it is normally taken before the next attempt. Five failed attempts
    // take about 5 * 550 ms, under three seconds.
    for (int attempt = 0; attempt < 5 && ! picture->isValid(); ++attempt)
    {
        window->toFront (true);
        pump (50);
        page.typeCombo.showPopup();
        juce::Timer::callAfterDelay (300, [picture]
        {
            // JUCE gives its popup menu window the name "menu", which tells it from any other
            // modal component. The snapshot must come before the menus are dismissed, as that
            // closes the list.
            if (auto* list = juce::Component::getCurrentlyModalComponent(); list != nullptr && list->getName() == "menu")
                *picture = list->createComponentSnapshot (list->getLocalBounds(), true, 1.0f);
            juce::PopupMenu::dismissAllActiveMenus();
        });
        pump (500);
    }

    ASSERT_TRUE (picture->isValid());
    EXPECT_TRUE (PlexaTest::savePicture (*picture, "editor-hui-function-list").existsAsFile());
    juce::PopupMenu::dismissAllActiveMenus();
    pump();
}

TEST_F (EditorShownTexts, NameFieldsTakeOnlyWhatTheUnitHolds_RealWindow)
{
    setSlotDaws (cubase, cubase, cubase);
    auto& midi = editor().midiPage;
    auto& hotkeys = editor().hotkeyPage;
    const auto withMarks = juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e\xe2\x82\xac");   // Grüße€

    // Typing and pasting reach the text editor by different ways, so both are tried on both name
    // fields.
    struct Case
    {
        const char* name;
        juce::Label* field;
        bool pasted;
        juce::String input, shown;
    };

    // Characters the unit cannot hold are dropped one by one and the rest is kept: of the six in
    // the first input G, r and e remain. A pasted tab goes too, which joins "Gre" and "X".
    const Case cases[] = {
        { "hotkey name typed",        &hotkeys.nameLabel, false, withMarks,              "Gre" },
        { "hotkey name pasted",       &hotkeys.nameLabel, true,  withMarks,              "Gre" },
        { "hotkey name, long, pasted", &hotkeys.nameLabel, true, "A very long button name", "A very long butt" },
        { "MIDI name typed",          &midi.nameLabel,    false, withMarks,              "Gre" },
        { "MIDI name pasted",         &midi.nameLabel,    true,  withMarks + "\tX",      "GreX" },
        { "MIDI name, long, typed",   &midi.nameLabel,    false, "A very long button name", "A very long butt" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlexaTest::selectControl (editor(), programmable);
        // The MIDI page stores a name together with its message, so a complete message is chosen
        // first.
        if (c.field == &midi.nameLabel)
        {
            PlexaTest::chooseItem (midi.typeCombo, 1);
            PlexaTest::chooseItem (midi.channelCombo, 0);
            PlexaTest::chooseItem (midi.valueCombo, 7);
        }

        c.field->showEditor();
        // A label has a text editor only while it is being edited. Selecting all makes the input
        // replace the old name instead of adding to it.
        auto* field = c.field->getCurrentTextEditor();
        ASSERT_NE (field, nullptr);
        field->selectAll();

        if (c.pasted)
        {
            juce::SystemClipboard::copyTextToClipboard (c.input);
            field->paste();
        }
        else
        {
            for (auto ch : c.input)
                field->keyPressed (juce::KeyPress ((int) ch, {}, ch));
        }

        EXPECT_EQ (field->getText(), c.shown);   // what the field shows while it is edited
        // Return commits the text and makes the label delete its editor, so field must not be used
        // after this.
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pump();

        EXPECT_EQ (c.field->getText(), c.shown);
        EXPECT_EQ (control (programmable)[NsTaldo::DocIds::name].toString(), c.shown);
        // The mark for a name of the user's own is required from the MIDI page alone.
        EXPECT_TRUE ((bool) control (programmable)[NsTaldo::DocIds::diyNameQ] || c.field == &hotkeys.nameLabel);
    }
}

// A disabled button is not enough, since the page's handler can also be called directly. The
// handler has to decide for itself whether a key could be stored, before it opens the window.
TEST_F (EditorShownTexts, TheKeyWindowOpensOnlyWhereAKeyCanBeStored_RealWindow)
{
    auto& hotkeys = editor().hotkeyPage;

    struct Case { const char* name; int daw; int controlId; bool opens; };
    const Case cases[] = {
        { "no DAW in the slot",               0,        programmable,    false },
        { "a fixed control",                  proTools, fixedInProTools, false },
        { "a programmable button in Cubase",  cubase,   programmable,    true  },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setSlotDaws (c.daw, c.daw, c.daw);
        PlexaTest::selectControl (editor(), c.controlId);
        const auto before = control (c.controlId).createCopy();

        // Both roads: a click on the button, and the page hearing of it directly.
        for (bool direct : { false, true })
        {
            // Drops an answer left over where no window opened, and the record of windows asked
            // for, so that each road is counted from zero.
            prompts.clear();
            PlexaTest::pressInKeyWindow (prompts, [] (NsTaldo::KeyEntryWindow& w) { w.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)); });

            if (direct)
                hotkeys.buttonClicked (&hotkeys.changeButton);
            else
                hotkeys.changeButton.triggerClick();
            pump();

            int windows = 0;
            // Other prompts, such as plain messages, are left out of the count.
            for (const auto& asked : prompts.asked())
                windows += asked.kind == ScriptedPrompts::Kind::alertWindow ? 1 : 0;

            EXPECT_EQ (windows, c.opens ? 1 : 0) << (direct ? "direct" : "click");
            if (! c.opens)
            {
                EXPECT_TRUE (control (c.controlId).isEquivalentTo (before));
            }
        }
    }
    prompts.clear();
}

TEST_F (EditorShownTexts, ADroppedSelectionLeavesNoTextOfItsControlOnThePages_RealWindow)
{
    setSlotDaws (cubase, cubase, cubase);
    auto& midi = editor().midiPage;
    auto& hotkeys = editor().hotkeyPage;

    PlexaTest::selectControl (editor(), programmable);
    PlexaTest::pressInKeyWindow (prompts, [] (NsTaldo::KeyEntryWindow& w) { w.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)); });
    hotkeys.changeButton.triggerClick();
    pump();
    hotkeys.nameLabel.setText ("Mine", juce::sendNotificationSync);
    // The pages must show something of the control first, or finding them empty later would prove
    // nothing. The MIDI page shows the new name as well, though it was typed on the hotkey page.
    ASSERT_EQ (hotkeys.nameLabel.getText(), "Mine");
    ASSERT_EQ (hotkeys.hotkeyText.getText(), "F5");
    ASSERT_EQ (midi.nameLabel.getText(), "Mine");

    chooseModel (2058);   // the Taldo-X1 has no programmable buttons
    // Choosing the model has to clear the selection itself; the test does not deselect the
    // control.
    ASSERT_EQ (NsTaldo::selectedButton, nullptr);

    EXPECT_EQ (hotkeys.nameLabel.getText(), juce::String());
    EXPECT_EQ (hotkeys.hotkeyText.getText(), juce::String());
    EXPECT_EQ (midi.nameLabel.getText(), juce::String());
    for (auto* chooser : { &midi.typeCombo, &midi.channelCombo, &midi.valueCombo, &midi.rotationCombo })
        EXPECT_EQ (chooser->getText(), juce::String());
    // With the selection gone the page shows other children than before, so their places are
    // checked again.
    EXPECT_EQ (layoutFaults (midi).joinIntoString ("; "), juce::String());
}
