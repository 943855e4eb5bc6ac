/*
 * Works the editor's MIDI and hotkey pages the way a user would and checks what they write into
 * the document's control trees. Most tests follow one path: put a DAW into the three slots, select
 * a control, use the choosers, the key window or the name field, then read the properties back
 * through control(). slotChanged is global state, so a test that reads it clears it just before
 * the edit. An answer for the key window has to be queued before the change button is clicked, and
 * pump() has to follow, because JUCE's triggerClick() only posts the click to the message loop.
 */
#include "EditorFixture.h"

#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "editor/ButtonSection.h"
#include "editor/EditorState.h"
#include "editor/HotkeyPage.h"
#include "editor/MidiValueNames.h"
#include "unitlink/Host.h"

#include <functional>

namespace
{
    namespace ids = NsTaldo::DocIds;
    using EditorMidiPage = PlexaTest::EditorWindowTest;
    using EditorHotkeyPage = PlexaTest::EditorWindowTest;

    using NsTaldo::firstKnob;
    using PlexaTest::chooseItem;
    using PlexaTest::itemTexts;
    using PlexaTest::selectControl;
}

TEST (MidiValueNames, NotesControllersAndOptionRows)
{
    // The index is the MIDI note number and a natural note is padded to the width of a sharp.
    // Octaves start at -1: 60 / 12 = 5, less 1 gives C4, and 127 = 10 * 12 + 7 gives G9.
    EXPECT_EQ (NsTaldo::midiNoteNames()[0], " C-1");
    EXPECT_EQ (NsTaldo::midiNoteNames()[1], "C#-1");
    EXPECT_EQ (NsTaldo::midiNoteNames()[60], " C4");
    EXPECT_EQ (NsTaldo::midiNoteNames()[127], " G9");
    // The star marks where the unit breaks a label into two lines; a controller without a name
    // shows as two dashes.
    EXPECT_EQ (NsTaldo::controllerNumberNames()[7], "Volume*(GM)");
    EXPECT_EQ (NsTaldo::controllerNumberNames()[3], "--");
    // The first argument is a message type, counted Note 0, CC 1, Program Change 2, Pitch Bend 3;
    // the second picks the option row. A knob's row holds CC and Pitch Bend, so type 3 sits at
    // index 1 there. A type the row lacks, or a row number such as 9, gives -1.
    EXPECT_EQ (NsTaldo::indexInOptionRow (3, 2), 1);   // pitch bend on a knob
    EXPECT_EQ (NsTaldo::indexInOptionRow (0, 2), -1);  // no note on a knob
    EXPECT_EQ (NsTaldo::indexInOptionRow (2, 4), 2);
    EXPECT_EQ (NsTaldo::indexInOptionRow (1, 9), -1);
    EXPECT_EQ (NsTaldo::valueNumberText (3, 0x48), "#840");
}

TEST_F (EditorMidiPage, AButtonGetsAControllerMessageOnceTypeChannelAndValueAreChosen_RealWindow)
{
    setSlotDaws (2, 2, 2);   // Cubase
    auto& page = editor().midiPage;
    selectControl (editor(), 40);
    EXPECT_EQ (itemTexts (page.typeCombo), juce::StringArray ("Note", "CC", "Program Change", "Pitch Bend"));

    // Cleared after the selection, so that a flag found set below comes from the three choices.
    NsTaldo::slotChanged = { false, false, false };
    chooseItem (page.typeCombo, 1);
    chooseItem (page.channelCombo, 1);
    chooseItem (page.valueCombo, 7);

    const auto ctl = control (40);
    EXPECT_EQ (ctl[ids::valueType].toString(), "midi");
    EXPECT_EQ (ctl[ids::type].toString(), "cc");
    // The channel chooser counts from 0 and the document from 1, so row 1 is stored as channel 2.
    // The value chooser has no such shift: row 7 is controller 7.
    EXPECT_EQ ((int) ctl[ids::chan], 2);
    EXPECT_EQ ((int) ctl[ids::value], 7);
    EXPECT_EQ (ctl[ids::name].toString(), "CC 7");
    EXPECT_TRUE (NsTaldo::slotChanged[0]);
    EXPECT_TRUE (page.valueCombo.isEnabled());
    EXPECT_EQ (page.valueCombo.getText(), "7) Volume (GM)");   // the name's line break shows as a space

    // A pitch bend shows value 0, greyed out.
    chooseItem (page.typeCombo, 3);
    EXPECT_EQ (page.valueCombo.getSelectedItemIndex(), 0);
    EXPECT_FALSE (page.valueCombo.isEnabled());

    // Back to CC before the picture is taken. The MIDI page is the last of the detail tabs, so it
    // is reached by count and not by a fixed index.
    chooseItem (page.typeCombo, 1);
    editor().generalTabs.setCurrentTabIndex (1);
    editor().detailTabs.setCurrentTabIndex (editor().detailTabs.getNumTabs() - 1);
    pump();
    saveScreenshot ("editor-midi-page");
}

// A knob's type list is shorter than a button's, so the same row means another type: row 0 is CC
// here and Note on a button. Code that turns a row into a type has to use the list of the selected
// control.
TEST_F (EditorMidiPage, AKnobOffersControllerAndPitchBendAndItsNameEditUsesItsOwnRow_RealWindow)
{
    setSlotDaws (2, 2, 2);
    auto& page = editor().midiPage;
    selectControl (editor(), firstKnob);
    EXPECT_EQ (itemTexts (page.typeCombo), juce::StringArray ("CC", "Pitch Bend"));
    EXPECT_TRUE (page.rotationCombo.isVisible());
    EXPECT_FALSE (page.nameLabel.isVisible());

    chooseItem (page.typeCombo, 0);
    chooseItem (page.channelCombo, 0);
    chooseItem (page.valueCombo, 10);
    EXPECT_EQ (control (firstKnob)[ids::type].toString(), "cc");

    // A name written while the choosers are set keeps the knob's own type (CC, not a note).
    page.nameLabel.setText ("Pan", juce::sendNotificationSync);
    // Looking row 0 up in the button's list would store a note here. The name label is hidden for
    // a knob, but setting its text with a synchronous notification still reaches the page.
    EXPECT_EQ (control (firstKnob)[ids::type].toString(), "cc");
    EXPECT_EQ ((int) control (firstKnob)[ids::value], 10);
}

// Typing a name after the three choices must keep the message and replace just the name that was
// derived from it, such as "CC 7". diyNameQ records that the name is the user's own. The
// notification is synchronous, so the result can be read without pumping.
TEST_F (EditorMidiPage, TheNameFieldStoresTheChosenMessageWithTheName_RealWindow)
{
    setSlotDaws (2, 2, 2);
    auto& page = editor().midiPage;
    selectControl (editor(), 40);
    chooseItem (page.typeCombo, 1);
    chooseItem (page.channelCombo, 4);   // channel 5
    chooseItem (page.valueCombo, 7);

    page.nameLabel.setText ("Mine", juce::sendNotificationSync);
    const auto ctl = control (40);
    EXPECT_EQ (ctl[ids::valueType].toString(), "midi");
    EXPECT_EQ (ctl[ids::type].toString(), "cc");
    EXPECT_EQ ((int) ctl[ids::chan], 5);
    EXPECT_EQ ((int) ctl[ids::value], 7);
    EXPECT_EQ (ctl[ids::name].toString(), "Mine");
    EXPECT_TRUE ((bool) ctl[ids::diyNameQ]);
}

TEST_F (EditorMidiPage, AChoiceOnSomeChoosersLeavesTheOtherFieldsAsTheyWere_RealWindow)
{
    setSlotDaws (2, 2, 2);
    auto& page = editor().midiPage;

    // Chooser indices, -1 for a chooser left alone; the control starts as CC, channel 3, value 9
    // (or a value the chooser cannot show) with a function mapping.
    struct Case { const char* name; int startValue; int type; int channel; int value; bool complete; };
    // Every type choice is row 0, which is Note on a button, so a changed type reads "note". A
    // mapping becomes "midi" once all three choosers show something, whether chosen now or loaded
    // from the control. In the last case 200 has no row in the value chooser, so the control stays
    // "func", yet type and channel 5 are stored and 200 is kept.
    const Case cases[] =
    {
        { "type and channel",                  9,   0, 4, -1, true },
        { "type and value",                    9,   0, -1, 20, true },
        { "channel and value",                 9,   -1, 4, 20, true },
        { "type and channel, no value shown",  200, 0, 4, -1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set again in each round, because the round before may have turned the control into a
        // MIDI mapping. This comes before the selection so that the choosers start from these
        // values.
        control (40).setProperty (ids::valueType, "func", nullptr)
                    .setProperty (ids::name, "Global View", nullptr)
                    .setProperty (ids::type, "cc", nullptr)
                    .setProperty (ids::chan, 3, nullptr)
                    .setProperty (ids::value, c.startValue, nullptr);
        selectControl (editor(), 40);

        if (c.type >= 0)    chooseItem (page.typeCombo, c.type);
        if (c.channel >= 0) chooseItem (page.channelCombo, c.channel);
        if (c.value >= 0)   chooseItem (page.valueCombo, c.value);

        const auto ctl = control (40);
        EXPECT_EQ (ctl[ids::type].toString(), c.type >= 0 ? "note" : "cc");
        // A chosen channel row is stored plus one, so row 4 gives 5; a chooser left alone keeps
        // channel 3.
        EXPECT_EQ ((int) ctl[ids::chan], c.channel >= 0 ? c.channel + 1 : 3);
        EXPECT_EQ ((int) ctl[ids::value], c.value >= 0 ? c.value : c.startValue);
        EXPECT_EQ (ctl[ids::valueType].toString(), c.complete ? "midi" : "func");
    }
}

// In Pro Tools the same three choosers mean something else: the type chooser lists HUI functions,
// and the other two hold the pair of numbers behind the function. The link works both ways:
// choosing "Play" fills in the pair 0x0E and 0x44, and choosing a pair sets the function row.
TEST_F (EditorMidiPage, ProToolsButtonsTakeHuiFunctionsAndPairs_RealWindow)
{
    setSlotDaws (3, 3, 3);
    auto& page = editor().midiPage;
    selectControl (editor(), 40);

    chooseItem (page.typeCombo, 2);   // "Play"
    auto ctl = control (40);
    EXPECT_EQ (ctl[ids::valueType].toString(), "hui");
    EXPECT_EQ ((int) ctl[ids::val1], 14);
    EXPECT_EQ ((int) ctl[ids::val2], 0x44);
    EXPECT_EQ ((int) ctl[ids::value], 2);
    EXPECT_EQ (ctl[ids::name].toString(), "Play");
    EXPECT_EQ (page.channelCombo.getText(), "0x0E");
    EXPECT_EQ (page.valueCombo.getText(), "0x44");

    // A pair no switch uses is "(custom)", whichever chooser was set last.
    chooseItem (page.channelCombo, 3);
    chooseItem (page.valueCombo, 10);   // 0x48
    ctl = control (40);
    // Row 113 is "(custom)", and the row number itself is what value stores. The first number is
    // stored without the shift a MIDI channel gets, so row 3 stays 3.
    EXPECT_EQ ((int) ctl[ids::value], 113);
    EXPECT_EQ ((int) ctl[ids::val1], 3);
    EXPECT_EQ ((int) ctl[ids::val2], 0x48);
    EXPECT_EQ (page.typeCombo.getSelectedItemIndex(), 113);
}

// A control whose lockBy holds its own id hands its mapping on to the controls tied to it. These
// follow in steps of 24: 40 + 24 = 64, then 88, 112 and 136. The copying must not spill over to a
// neighbour such as 41.
TEST_F (EditorMidiPage, TiedButtonsCopyTheMappingOnlyInsideTheProgrammableRange_RealWindow)
{
    setSlotDaws (2, 2, 2);
    auto& page = editor().midiPage;

    control (40).setProperty (ids::lockBy, 40, nullptr);
    selectControl (editor(), 40);
    chooseItem (page.typeCombo, 0);
    chooseItem (page.channelCombo, 4);
    chooseItem (page.valueCombo, 60);
    for (int tied : { 64, 88, 112, 136 })
    {
        SCOPED_TRACE (tied);
        EXPECT_EQ (control (tied)[ids::valueType].toString(), "midi");
        EXPECT_EQ ((int) control (tied)[ids::value], 60);
        EXPECT_EQ ((int) control (tied)[ids::chan], 5);
    }
    EXPECT_NE ((int) control (41)[ids::value], 60);

    // A knob tied to itself (only possible from a file) ties nothing.
    const auto before = control (firstKnob + 24).createCopy();
    // The control 24 above the knob is the one the same step would reach, so it is the one
    // compared. Its earlier state had to be a deep copy, since a plain ValueTree copy shares its
    // data and would be compared with itself.
    control (firstKnob).setProperty (ids::lockBy, firstKnob, nullptr);
    selectControl (editor(), firstKnob);
    chooseItem (page.typeCombo, 0);
    chooseItem (page.channelCombo, 0);
    chooseItem (page.valueCombo, 3);
    EXPECT_TRUE (control (firstKnob + 24).isEquivalentTo (before));
}

using PlexaTest::pressInKeyWindow;

TEST_F (EditorHotkeyPage, CapturedKeysAreStoredAsHidUsages_RealWindow)
{
    setSlotDaws (2, 2, 2);
    auto& page = editor().hotkeyPage;

    // The usages are those of the USB HID keyboard page, where letters count up from A = 4, so Q,
    // sixteen letters on, is 20. A usage names a key and not a character: '!' has to be traced
    // back to the key that carries it, 1, which is usage 30, with Shift stored apart.
    const struct
    {
        juce::KeyPress key;
        bool ctrl, shift;
        int usage;
        const char* keyName;
        const char* line;
    } cases[] = {
        { juce::KeyPress ('A', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0), true, true, 4, "A", "CTRL+SHIFT+A" },
        { juce::KeyPress (juce::KeyPress::F5Key), false, false, 62, "F5", "F5" },
        { juce::KeyPress ('!', juce::ModifierKeys::shiftModifier, '!'), false, true, 30, "1", "SHIFT+1" },   // Linux's Shift+1
        { juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 'q'), true, false, 20, "Q", "CTRL+Q" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.keyName);
        selectControl (editor(), 50);
        NsTaldo::slotChanged = { false, false, false };
        // Queued ahead of the click: the window opens while the messages are pumped, and by then
        // the script must be ready to press the key.
        pressInKeyWindow (prompts, [&c] (NsTaldo::KeyEntryWindow& w) { w.keyPressed (c.key); });
        page.changeButton.triggerClick();
        pump();

        const auto ctl = control (50);
        EXPECT_EQ (ctl[ids::valueType].toString(), "hotkey");
        EXPECT_EQ ((bool) ctl[ids::ctrl], c.ctrl);
        EXPECT_EQ ((bool) ctl[ids::shift], c.shift);
        EXPECT_FALSE ((bool) ctl[ids::alt]);
        EXPECT_FALSE ((bool) ctl[ids::cmd]);
        EXPECT_EQ ((int) ctl[ids::key], c.usage);
        EXPECT_EQ (ctl[ids::keyName].toString(), c.keyName);
        EXPECT_EQ (page.hotkeyText.getText(), c.line);
        EXPECT_TRUE (NsTaldo::slotChanged[0]);
    }

    // F5 alone on a control without a name of its own: the name field shows the key, name stays empty.
    EXPECT_EQ (control (50)[ids::name].toString(), "");
    editor().generalTabs.setCurrentTabIndex (1);
    pump();
    saveScreenshot ("editor-hotkey-page");
}

// Covers the ways the key window can end other than with a usable key: a wheel step, a key that
// cannot be stored, OK with nothing captured, and Cancel. They run on one control in this order,
// so the wheel mapping made first is what the later steps must leave alone.
TEST_F (EditorHotkeyPage, WheelStepsUnknownKeysAndAnEmptyOk_RealWindow)
{
    setSlotDaws (2, 2, 2);
    auto& page = editor().hotkeyPage;
    selectControl (editor(), 60);

    // A negative step is "wheel down". Wheel steps are stored as kind "mouse", not "hotkey", with
    // the step's name in keyName; the page shows that name in capitals.
    pressInKeyWindow (prompts, [] (NsTaldo::KeyEntryWindow& w) { PlexaTest::wheelStep (w, -0.5f); });
    page.changeButton.triggerClick();
    pump();
    EXPECT_EQ (control (60)[ids::valueType].toString(), "mouse");
    EXPECT_EQ (control (60)[ids::keyName].toString(), "wheel down");
    EXPECT_EQ (page.hotkeyText.getText(), "WHEEL DOWN");

    // A key the unit has no usage for is refused with a message; the mapping stays.
    const auto before = control (60).createCopy();
    // 0x20AC is the Unicode number of the euro sign, given both as key code and as character.
    pressInKeyWindow (prompts, [] (NsTaldo::KeyEntryWindow& w) { w.keyPressed (juce::KeyPress (0x20AC, {}, 0x20AC)); });
    page.changeButton.triggerClick();
    pump();
    EXPECT_TRUE (control (60).isEquivalentTo (before));
    EXPECT_EQ (prompts.messages().size(), 1);

    // OK with nothing captured writes nothing but marks the slot changed; Cancel does neither.
    NsTaldo::slotChanged = { false, false, false };
    prompts.answerWith ([] (juce::Component& c)
    {
        // The cast to a reference throws if some other component asks for the answer, so a wrong
        // prompt fails the test instead of being answered by mistake.
        auto& w = dynamic_cast<NsTaldo::KeyEntryWindow&> (c);
        w.buttonClicked (w.findButton ("OK"));
        return 1;
    });
    page.changeButton.triggerClick();
    pump();
    EXPECT_TRUE (control (60).isEquivalentTo (before));
    EXPECT_TRUE (NsTaldo::slotChanged[0]);

    NsTaldo::slotChanged = { false, false, false };
    prompts.answer (0);
    page.changeButton.triggerClick();
    pump();
    EXPECT_FALSE (NsTaldo::slotChanged[0]);
}

// A name typed on the hotkey page also settles what kind of mapping the control has. A wheel step
// has to stay "mouse", or the step would be lost with the name edit, while a MIDI message gives
// way to a hotkey.
TEST_F (EditorHotkeyPage, ANameKeepsAWheelStepAndMakesAnyOtherMappingAHotkey_RealWindow)
{
    setSlotDaws (2, 2, 2);
    auto& page = editor().hotkeyPage;
    auto& midi = editor().midiPage;

    // Each case has a control of its own, so none starts from the mapping another one left. map()
    // makes the first mapping and is run after the control is selected, since the pages edit the
    // selected control.
    const struct { const char* before; int id; std::function<void()> map; const char* kindAfter; const char* keyNameAfter; } cases[] = {
        { "a wheel step", 61, [&] { pressInKeyWindow (prompts, [] (NsTaldo::KeyEntryWindow& w) { PlexaTest::wheelStep (w, 0.5f); });
                                page.changeButton.triggerClick(); pump(); },
          "mouse", "wheel up" },
        { "a key",        62, [&] { pressInKeyWindow (prompts, [] (NsTaldo::KeyEntryWindow& w) { w.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)); });
                                page.changeButton.triggerClick(); pump(); },
          "hotkey", "F5" },
        { "a MIDI message", 63, [&] { chooseItem (midi.typeCombo, 1); chooseItem (midi.channelCombo, 0); chooseItem (midi.valueCombo, 7); },
          "hotkey", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.before);
        prompts.clear();
        selectControl (editor(), c.id);
        c.map();

        page.nameLabel.setText ("Scroll", juce::sendNotificationSync);

        const auto ctl = control (c.id);
        EXPECT_EQ (ctl[ids::name].toString(), "Scroll");
        EXPECT_EQ (ctl[ids::valueType].toString(), c.kindAfter);
        EXPECT_EQ (ctl[ids::keyName].toString(), c.keyNameAfter);
    }
}

TEST_F (EditorHotkeyPage, NamesAreCutToSixteenPrintableCharacters_RealWindow)
{
    setSlotDaws (2, 2, 2);
    auto& page = editor().hotkeyPage;
    selectControl (editor(), 70);

    // The cut falls after the sixteenth character: "A very long " is twelve, and "butt" fills the
    // rest. The name alone is enough to make the control a hotkey.
    page.nameLabel.setText ("A very long button name", juce::sendNotificationSync);
    EXPECT_EQ (control (70)[ids::name].toString(), "A very long butt");
    EXPECT_EQ (control (70)[ids::valueType].toString(), "hotkey");

    // Text set from code does not pass through the field's typing filter, so the page has to judge
    // it itself. The accented letter makes it refuse the whole text, and the stored name stays as
    // it was.
    page.nameLabel.setText (juce::String::fromUTF8 ("Caf\xc3\xa9"), juce::sendNotificationSync);
    EXPECT_EQ (control (70)[ids::name].toString(), "A very long butt");
}

// Disabled controls alone do not protect the document, since code can still reach the pages'
// handlers. Each edit here goes past the disabled state, and the handlers themselves must refuse
// it.
TEST_F (EditorHotkeyPage, EditsWithNoDawInTheSlotChangeNothing_RealWindow)
{
    setSlotDaws (0, 0, 0);
    const auto document = NsTaldo::editorHost->getDocument();
    selectControl (editor(), 50);

    auto& hotkeys = editor().hotkeyPage;
    auto& midi = editor().midiPage;
    EXPECT_FALSE (hotkeys.changeButton.isEnabled());
    EXPECT_FALSE (midi.typeCombo.isEnabled());

    const std::pair<const char*, std::function<void()>> edits[] =
    {
        { "hotkey F5", [&]
          {
              pressInKeyWindow (prompts, [] (NsTaldo::KeyEntryWindow& w) { w.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)); });
              // Called directly, because a disabled JUCE button drops a triggered click and the
              // page's own check would not be reached. The scripted key is then cleared, so that
              // it cannot answer a window in a later edit.
              hotkeys.buttonClicked (&hotkeys.changeButton);
              prompts.clear();
          } },
        { "hotkey name", [&] { hotkeys.nameLabel.setText ("Mine", juce::sendNotificationSync); } },
        { "MIDI CC 7",   [&] { chooseItem (midi.typeCombo, 1); chooseItem (midi.channelCombo, 1); chooseItem (midi.valueCombo, 7); } },
        { "MIDI name",   [&] { midi.nameLabel.setText ("Mine", juce::sendNotificationSync); } },
    };

    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        // A deep copy, as a plain ValueTree would follow any change and compare equal to itself.
        // It is taken anew for each edit, so a failure points at the edit that caused it.
        const auto slotBefore = document.getSlotTree (1, -1).createCopy();   // every DAW of slot 1
        NsTaldo::slotChanged = { false, false, false };
        edit();
        pump();
        EXPECT_TRUE (document.getSlotTree (1, -1).isEquivalentTo (slotBefore));
        EXPECT_EQ (NsTaldo::slotChanged, (NsTaldo::SlotBools { false, false, false }));
        EXPECT_EQ (NsTaldo::selectedButton->getButtonText(), "");
    }
}

// A name the user gave outlives a change of key: key goes from 4 (A) to 62 (F5), while name and
// the name field stay "My Key". The new key shows just in the hotkey text.
TEST_F (EditorHotkeyPage, ANewKeyKeepsTheControlsOwnName_RealWindow)
{
    setSlotDaws (2, 2, 2);
    control (50).setProperty (ids::valueType, "hotkey", nullptr)
                .setProperty (ids::name, "My Key", nullptr)
                .setProperty (ids::key, 4, nullptr)
                .setProperty (ids::keyName, "A", nullptr);
    selectControl (editor(), 50);
    auto& page = editor().hotkeyPage;

    pressInKeyWindow (prompts, [] (NsTaldo::KeyEntryWindow& w) { w.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)); });
    page.changeButton.triggerClick();
    pump();

    EXPECT_EQ ((int) control (50)[ids::key], 62);
    EXPECT_EQ (control (50)[ids::name].toString(), "My Key");
    EXPECT_EQ (page.nameLabel.getText(), "My Key");
    EXPECT_EQ (page.hotkeyText.getText(), "F5");
}

// A function that is mapped to a control has its button on the function page disabled. Replacing
// that mapping from another page must enable the button again, though that page did not assign the
// function.
TEST_F (EditorHotkeyPage, TheFunctionAHotkeyOrMidiMappingReplacesIsFreeAgain_RealWindow)
{
    setSlotDaws (2, 2, 2);
    auto& layer = *editor().funcPage->funcLayer;
    NsTaldo::MappableButton* globalView = nullptr;
    // The layer also holds buttons that are hidden, so the text alone is not enough to pick one.
    // The pointer is borrowed; the layer keeps ownership.
    for (auto& fb : layer.buttons)
        if (fb->isVisible() && fb->getButtonText() == "Global View")
            globalView = fb.get();
    ASSERT_NE (globalView, nullptr);

    const std::pair<const char*, std::function<void()>> edits[] =
    {
        { "hotkey", [&]
          {
              pressInKeyWindow (prompts, [] (NsTaldo::KeyEntryWindow& w) { w.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)); });
              editor().hotkeyPage.changeButton.triggerClick();
          } },
        { "wheel", [&]
          {
              pressInKeyWindow (prompts, [] (NsTaldo::KeyEntryWindow& w) { PlexaTest::wheelStep (w, 0.5f); });
              editor().hotkeyPage.changeButton.triggerClick();
          } },
        { "MIDI", [&]
          {
              auto& midi = editor().midiPage;
              chooseItem (midi.typeCombo, 1);
              chooseItem (midi.channelCombo, 1);
              chooseItem (midi.valueCombo, 7);
          } },
    };

    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        selectControl (editor(), 40);
        // Each round maps the function anew, since the edit of the round before removed it. The
        // two checks after the pump make sure it was really taken; otherwise finding the button
        // enabled at the end would prove nothing.
        globalView->triggerClick();
        pump();
        ASSERT_EQ (control (40)[ids::name].toString(), "Global View");
        ASSERT_FALSE (globalView->isEnabled());

        edit();
        pump();
        EXPECT_NE (control (40)[ids::valueType].toString(), "func");
        EXPECT_TRUE (globalView->isEnabled());
    }
}
