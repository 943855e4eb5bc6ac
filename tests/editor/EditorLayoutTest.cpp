/*
 * Checks where the editor puts its controls, which of them each model and slot shows, and which
 * detail tabs a selection opens. Both suite names stand for the same fixture, so each test gets
 * its own window. Clicks are sent with triggerClick, which only posts them; the pump after it lets
 * the handler run before the test reads the buttons, the tabs or the shared selectedButton. Tests
 * that depend on a mapping give the slots their DAWs first.
 */
#include "EditorFixture.h"

#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "editor/EditorState.h"

using PlexaTest::EditorWindowTest;
using EditorLayout = EditorWindowTest;
using EditorSelection = EditorWindowTest;

namespace
{
    // Names come in tab order and the comparison respects it, so callers check a tab's position as
    // well as its presence.
    juce::StringArray tabNames (const juce::TabbedComponent& tabs)
    {
        return tabs.getTabNames();
    }
}

TEST_F (EditorLayout, EveryModelPutsEachControlButtonInsideThePictureWithoutOverlap_RealWindow)
{
    setSlotDaws (2, 0, 0);

    for (int productId : NsTaldo::unitProductIds)
    {
        SCOPED_TRACE (productId);
        chooseModel (productId);
        // The expected counts below depend on the model, so the test stops here if the choice did
        // not take effect.
        ASSERT_EQ (NsTaldo::currentProductId, productId);

        const auto picture = editor().mixerSection.getLocalBounds();
        const auto buttons = unitControlButtons();
        const bool mainUnit = productId == NsTaldo::mainUnitProductId;
        // The main unit has 68 buttons and the others 66: the difference is the ninth fader and
        // the button below it.
        EXPECT_EQ (buttons.size(), mainUnit ? 8 + 8 + 32 + 9 + 9 + 2 : 8 + 8 + 32 + 8 + 8 + 2);

        for (int i = 0; i < buttons.size(); ++i)
        {
            EXPECT_TRUE (picture.contains (buttons[i]->getBounds())) << buttons[i]->controlId;

            // Starting at i + 1 compares each pair once. Rectangles that only share an edge do not
            // intersect, so neighbours may touch.
            for (int j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE (buttons[i]->getBounds().intersects (buttons[j]->getBounds()))
                    << buttons[i]->controlId << " / " << buttons[j]->controlId;
        }

        // Each click selects its control alone and offers FUNCTION and MIDI for it.
        for (auto* b : buttons)
        {
            b->triggerClick();
            pump (5);
            ASSERT_EQ (NsTaldo::selectedButton, b) << b->controlId;
            EXPECT_TRUE (b->getToggleState());
            EXPECT_EQ (tabNames (editor().detailTabs), juce::StringArray ("FUNCTION", "MIDI")) << b->controlId;
        }

        // Every button has been clicked by now, so only the last may still be on. A higher total
        // means an earlier one kept its toggle when the selection moved on.
        int selected = 0;
        for (auto* b : buttons)
            selected += b->getToggleState() ? 1 : 0;
        EXPECT_EQ (selected, 1);
    }
}

TEST_F (EditorLayout, ProgrammableButtonsSitInTheirGridAndOfferTheHotkeyPage_RealWindow)
{
    setSlotDaws (2, 0, 0);
    editor().generalTabs.setCurrentTabIndex (1);
    auto& section = *editor().funcSection.buttonSection;

    for (int i = 0; i < NsTaldo::ButtonSection::buttonCount; ++i)
    {
        auto& b = *section.buttons[(size_t) i];
        // Index and control number differ by 33, so entry 7 is control 40, which the selection
        // tests below use.
        EXPECT_EQ (b.controlId, 33 + i);
        EXPECT_TRUE (section.getLocalBounds().contains (b.getBounds()));

        for (int j = i + 1; j < NsTaldo::ButtonSection::buttonCount; ++j)
            EXPECT_FALSE (b.getBounds().intersects (section.buttons[(size_t) j]->getBounds()));
    }

    // Button 33 top left, 38 at the end of the first row, 57 opens the second block 10 pixels lower.
    EXPECT_EQ (section.buttons[0]->getY(), 9);
    EXPECT_EQ (section.buttons[5]->getY(), 9);
    EXPECT_GT (section.buttons[5]->getX(), section.buttons[0]->getX());
    // Entries 18 and 24 are controls 51 and 57, the starts of two successive rows. The usual row
    // step is 41, and the gap between blocks makes it 51.
    EXPECT_EQ (section.buttons[24]->getY() - section.buttons[18]->getY(), 41 + 10);

    // These are indexes, not control numbers: they stand for controls 33, 90 and 152.
    for (int i : { 0, 57, 119 })
    {
        section.buttons[(size_t) i]->triggerClick();
        pump (5);
        EXPECT_EQ (NsTaldo::selectedButton, section.buttons[(size_t) i].get());
        EXPECT_EQ (tabNames (editor().detailTabs), juce::StringArray ("FUNCTION", "HOTKEY", "MIDI"));
    }

    // Back to a unit control: the HOTKEY tab goes, exactly once.
    editor().mixerSection.knobs[0].triggerClick();
    pump (5);
    EXPECT_EQ (tabNames (editor().detailTabs), juce::StringArray ("FUNCTION", "MIDI"));
    // Entry 119 was the last one clicked in the loop, so it is the one that must have given up its
    // toggle.
    EXPECT_FALSE (section.buttons[119]->getToggleState());
}

TEST_F (EditorLayout, MixerPositionsMatchTheUnitDrawing_RealWindow)
{
    auto& mixer = editor().mixerSection;
    // The columns are 65 pixels apart except between the fifth and sixth, where the step is 66
    // (275 to 341, and 274 to 340 for the faders). That is why the positions are listed and not
    // computed.
    const int knobX[] = { 15, 80, 145, 210, 275, 341, 406, 471 };
    const int faderX[] = { 14, 79, 144, 209, 274, 340, 405, 470, 535 };

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (mixer.knobs[(size_t) i].getBounds(), juce::Rectangle<int> (knobX[i], 57, 40, 40));
        EXPECT_EQ (mixer.knobLabels[(size_t) i].getX(), knobX[i] - 6);
        // Only the first eight grid buttons, the row aligned with the knobs, are checked here.
        EXPECT_EQ (mixer.gridButtons[(size_t) i].getX(), knobX[i] - 6);
    }

    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (mixer.faders[(size_t) i].getBounds(), juce::Rectangle<int> (faderX[i], 329, 40, 80));
        // The button is 12 pixels wider than its fader and starts 6 to the left, so it is centred
        // on it: 8 to 60 around 14 to 54. Its top is 2 pixels below the fader's bottom edge at
        // 409.
        EXPECT_EQ (mixer.faderButtons[(size_t) i].getBounds(), juce::Rectangle<int> (faderX[i] - 6, 411, 52, 25));
    }

    EXPECT_EQ (mixer.pedalButtons[0].getX(), 184);
    EXPECT_EQ (mixer.pedalButtons[1].getX(), 370);
    EXPECT_EQ (mixer.pedalLabels[0].getX(), 127);
    EXPECT_EQ (mixer.masterAssignChooser.getBounds(), juce::Rectangle<int> (516, 518, 71, 28));
    EXPECT_EQ (editor().modelChooser->getBounds(), juce::Rectangle<int> (640, 14, 170, 28));
}

TEST_F (EditorLayout, ExtenderHidesTheNinthFaderAndTheMasterChooser_RealWindow)
{
    setSlotDaws (2, 3, 0);
    auto& mixer = editor().mixerSection;

    struct Case { int productId; int slot; bool ninthFader; bool chooser; };
    // All rows run in one editor, so their order matters. The last repeats the first to prove that
    // the fader and the chooser come back after being hidden.
    const Case cases[] =
    {
        { 2057, 1, true,  true },
        { 2057, 2, true,  false },   // Pro Tools keeps the ninth fader on Master
        { 2078, 1, false, false },
        { 2057, 1, true,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.productId) + " slot " + juce::String (c.slot));
        chooseModel (c.productId);
        // The table counts slots from 1 and the array from 0, so slot 2 is entry 1.
        mixer.slotButtons[(size_t) c.slot - 1].triggerClick();
        pump (5);

        // The shared count and the three visibility flags have to agree, since other code may go
        // by either.
        EXPECT_EQ (NsTaldo::faderCount, c.ninthFader ? 9 : 8);
        EXPECT_EQ (mixer.faders[8].isVisible(), c.ninthFader);
        EXPECT_EQ (mixer.faderButtons[8].isVisible(), c.ninthFader);
        EXPECT_EQ (mixer.faderLabels[8].isVisible(), c.ninthFader);
        EXPECT_EQ (mixer.masterAssignChooser.isVisible(), c.chooser);
    }
}

TEST_F (EditorSelection, TheMappingKindChoosesTheDetailTab_RealWindow)
{
    setSlotDaws (2, 0, 0);   // Cubase
    struct Case { int controlId; const char* valueType; int tab; };
    // The tab number depends on the control as well as the mapping. Control 40 has three tabs, so
    // "midi" is tab 2; the fader has two, so both "midi" and "hotkey" end on tab 1.
    const Case cases[] =
    {
        { 40,  "mouse",  1 },   // HOTKEY
        { 40,  "hotkey", 1 },
        { 40,  "midi",   2 },   // MIDI after HOTKEY
        { 40,  "hui",    2 },
        { 40,  "func",   0 },
        { 40,  "null",   0 },
        { 40,  "nil",    0 },
        { 183, "midi",   1 },   // a fader has no HOTKEY tab: MIDI is tab 1
        { 183, "hotkey", 1 },
        { 165, "func",   0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.controlId) + " " + c.valueType);
        // The tab is picked when the control is selected, so the mapping has to be in the document
        // before the click.
        control (c.controlId).setProperty (NsTaldo::DocIds::valueType, c.valueType, nullptr);

        // The cast gives the branches a common pointer type. The assertion after it confirms that
        // each array entry really is the control named in the table.
        NsTaldo::MappableButton* button = c.controlId == 40 ? (NsTaldo::MappableButton*) editor().funcSection.buttonSection->buttons[7].get()
                                        : c.controlId == 183 ? &editor().mixerSection.faders[2]
                                                             : &editor().mixerSection.knobs[2];
        ASSERT_EQ (button->controlId, c.controlId);
        editor().mixerSection.knobButtons[0].triggerClick();   // start from another control
        pump (5);
        // With the first tab in front, a result of 1 or 2 can only come from the click, and the
        // rows expecting 0 show that the click leaves the tab alone.
        editor().detailTabs.setCurrentTabIndex (0);
        button->triggerClick();
        pump (5);

        EXPECT_EQ (editor().detailTabs.getCurrentTabIndex(), c.tab);
        EXPECT_EQ (editor().detailTabs.getTabBackgroundColour (c.tab), juce::Colour (0xff87ceeb));
    }
}

TEST_F (EditorSelection, WithoutADawOnlyTheToggleAndTheTabsChange_RealWindow)
{
    setSlotDaws (0, 0, 0);
    editor().detailTabs.setCurrentTabIndex (0);
    // With a DAW in the slot this mapping would open tab 2, as in the table above. Staying on tab
    // 0 shows that it was not followed.
    control (40).setProperty (NsTaldo::DocIds::valueType, "midi", nullptr);

    auto& b = *editor().funcSection.buttonSection->buttons[7];
    b.triggerClick();
    pump (5);

    EXPECT_EQ (NsTaldo::selectedButton, &b);
    // The set of tabs follows the kind of control, so a programmable button gets its three even
    // without a DAW.
    EXPECT_EQ (editor().detailTabs.getNumTabs(), 3);
    EXPECT_EQ (editor().detailTabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (b.getButtonText(), "");
}

TEST_F (EditorSelection, KnobsAndFadersHideTheFunctionListButtonsShowItAgain_RealWindow)
{
    setSlotDaws (2, 0, 0);
    auto& layer = *editor().funcPage->funcLayer;
    auto visibleFunctions = [&layer]
    {
        int n = 0;
        for (auto& fb : layer.buttons)
            n += fb->isVisible() ? 1 : 0;
        return n;
    };

    const int listed = NsTaldo::loadedFunctionNames.size();
    // With an empty list the checks for hidden and shown would both compare 0 with 0 and prove
    // nothing.
    ASSERT_GT (listed, 0);
    EXPECT_EQ (visibleFunctions(), listed);

    editor().mixerSection.faders[0].triggerClick();
    pump (5);
    EXPECT_EQ (visibleFunctions(), 0);

    editor().mixerSection.gridButtons[3].triggerClick();
    pump (5);
    EXPECT_EQ (visibleFunctions(), listed);
}

// Produces pictures for a person to look at and compares no pixels; a file that cannot be written
// fails it. The pump before each picture lets the posted click take effect first.
TEST_F (EditorLayout, ScreenshotsOfTheFinishedEditor_RealWindow)
{
    setSlotDaws (2, 5, 3);
    editor().mixerSection.gridButtons[9].triggerClick();
    pump();
    saveScreenshot ("editor-taldo-m-general");

    editor().generalTabs.setCurrentTabIndex (1);
    editor().funcSection.buttonSection->buttons[8]->triggerClick();
    pump();
    saveScreenshot ("editor-taldo-m-button-functions");

    chooseModel (2058);
    editor().mixerSection.knobButtons[1].triggerClick();
    pump();
    saveScreenshot ("editor-taldo-x1");
}
