/*
 * Drives the editor's function list, programmable button grid and DAW menu by simulated clicks,
 * then checks what each action left in the document tree, the widgets and the per-slot tables. A
 * typical test gives the three slots their DAWs, clears the change flags, selects a control,
 * clicks a function or menu item, pumps the message loop and reads the results. The slot numbers,
 * flags, signatures and loaded function lists are namespace-level state of the editor, so a test
 * sets what it relies on before it acts. The order matters: a function goes to the control
 * selected at that moment, and answers to prompts must be queued before the action that asks for
 * them.
 */
#include "EditorFixture.h"

#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/FactoryTables.h"
#include "document/Vocabularies.h"
#include "editor/EditorState.h"
#include "support/TempFolder.h"
#include "unitlink/Host.h"
#include "unitlink/LinkState.h"
#include "unitlink/SlotEncoder.h"
#include "unitlink/SlotTables.h"

#include <optional>
#include <vector>

namespace
{
    namespace ids = NsTaldo::DocIds;

    // The function page, the button section and the DAW menu of the editor in the shell's window,
    // driven with clicks as the user makes them.
    class FunctionPages : public PlexaTest::EditorWindowTest
    {
    protected:
        NsTaldo::FuncPage& page() const { return *editor().funcPage; }
        NsTaldo::FuncLayer& layer() const { return *editor().funcPage->funcLayer; }

        NsTaldo::MappableDragButton& programmable (int id) const
        {
            // Control ids of the grid start at 33 while the array starts at 0, so id 40 is
            // buttons[7]. An id below 33 would wrap to a huge index.
            return *editor().funcSection.buttonSection->buttons[(size_t) id - 33];
        }

        // Selects a control by clicking its button.
        void select (NsTaldo::MappableButton& b)
        {
            // triggerClick posts the click to the message queue instead of running it at once, so
            // without the pump the selection would not yet have changed when this returns.
            b.triggerClick();
            pump (5);
        }

        // The shown function button of a name; null when the list has none.
        NsTaldo::MappableButton* functionButton (const juce::String& name) const
        {
            // Hidden buttons are skipped because the layer has a fixed number of buttons and shows
            // just as many as the DAW has functions.
            for (auto& fb : layer().buttons)
                if (fb->isVisible() && fb->getButtonText() == name)
                    return fb.get();
            return nullptr;
        }

        // Two shown, clickable functions other than the transport ones.
        std::pair<NsTaldo::MappableButton*, NsTaldo::MappableButton*> twoFreeFunctions() const
        {
            // Both entries start as null, so a list with fewer than two free functions returns
            // null in the open places; callers check before use.
            NsTaldo::MappableButton* found[2] {};
            int n = 0;

            for (auto& fb : layer().buttons)
                if (n < 2 && fb->isVisible() && fb->isEnabled())
                    found[n++] = fb.get();

            return { found[0], found[1] };
        }

        // Presses and releases the right mouse button at a point of a component, through the peer.
        void rightClick (juce::Component& c, juce::Point<int> local)
        {
            auto* peer = window->getPeer();
            // The peer expects positions relative to its own window, so the point goes from the
            // component to the screen and from there to the peer.
            const auto at = peer->globalToLocal (c.localPointToGlobal (local).toFloat());
            auto send = [peer, at] (juce::ModifierKeys mods)
            {
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
            };
            // The first event has no button down and just moves the mouse to the point; the next
            // one presses the right button there and the last releases it.
            send ({});
            send (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
            send ({});
            pump (5);
        }

        // Chooses a menu item; a file item then gets `file` from its chooser.
        void chooseMenuItem (int item, std::optional<juce::File> file = std::nullopt)
        {
            // The answers are queued in the order they are asked for, first the menu and then the
            // file chooser. An empty juce::File still counts as a value here and plays a cancelled
            // chooser, whereas nullopt queues no file answer.
            prompts.answer (item);
            if (file.has_value())
                prompts.answerFile (*file);
            editor().showDawMappingMenu();
            pump (5);
        }

        static NsTaldo::SlotBools noneChanged() { return { false, false, false }; }
    };
}

// --- Function page ---------------------------------------------------------------------------

TEST_F (FunctionPages, ChoosingADawSetsTheSlotAndListsItsFunctions_RealWindow)
{
    setSlotDaws (0, 0, 0);
    EXPECT_EQ (page().modeCombo->getSelectedId(), 0);
    EXPECT_EQ (NsTaldo::loadedFunctionNames.size(), 0);
    EXPECT_EQ (page().modeCombo->getItemText (0), "1) Bitwig");
    // Cleared after the setup, so that the comparison below sees just the flags raised by the
    // user's choice.
    NsTaldo::slotChanged = noneChanged();

    // The combo box reports this change through the message loop, as it does for a user's choice,
    // so nothing below holds before the pump.
    page().modeCombo->setSelectedId (2, juce::sendNotificationAsync);   // Cubase
    pump();

    EXPECT_EQ ((int) NsTaldo::editorHost->getDocument().getSlotTree (-1, -1)[ids::current], 2);
    EXPECT_EQ (NsTaldo::slotDawNumbers[0], 2);
    EXPECT_EQ (NsTaldo::slotChanged, (NsTaldo::SlotBools { true, false, false }));
    EXPECT_EQ (editor().mixerSection.slotButtons[0].getButtonText(), "Cubase");
    EXPECT_EQ (editor().funcSection.dawLabel->getText(), "Cubase");

    // The list holds exactly the DAW's named functions, packed in value order.
    juce::StringArray expected;
    // Values without a name are left out and leave no gap, so a button's place in the list is not
    // its function value: with names at 0, 1 and 5, the third button stands for value 5.
    for (int v = 0; v <= 127; ++v)
        if (auto label = NsTaldo::dawFunctionLabel (2, NsTaldo::buttonKindCode, v).trim(); label.isNotEmpty())
            expected.add (label);
    EXPECT_EQ (NsTaldo::loadedFunctionNames, expected);
    for (int i = 0; i < NsTaldo::FuncLayer::maxFunctionButtons; ++i)
        EXPECT_EQ (layer().buttons[(size_t) i]->isVisible(), i < expected.size()) << i;

    // The transport functions are never free.
    if (auto* play = functionButton ("Play"))
    {
        EXPECT_FALSE (play->isEnabled());
    }

    // Choosing the DAW the slot already has changes nothing.
    NsTaldo::slotChanged = noneChanged();
    // A combo box sends nothing when it is set to the id it already shows. Moving it silently to 3
    // first makes the return to 2 a real change, which reaches the handler while the slot still
    // holds DAW 2.
    page().modeCombo->setSelectedId (3, juce::dontSendNotification);
    page().modeCombo->setSelectedId (2, juce::sendNotificationAsync);
    pump();
    EXPECT_EQ (NsTaldo::slotChanged, noneChanged());
}

TEST_F (FunctionPages, ProToolsListsHuiSwitchesFromValueOne_RealWindow)
{
    setSlotDaws (3, 0, 0);
    // Needed for the two checks below to mean anything: an empty array contains no 0, and its
    // getLast gives 0, so both would pass on an empty list.
    ASSERT_GT (NsTaldo::loadedFunctionValues.size(), 0);
    EXPECT_FALSE (NsTaldo::loadedFunctionValues.contains (0));
    EXPECT_LE (NsTaldo::loadedFunctionValues.getLast(), 112);
}

TEST_F (FunctionPages, AssigningFunctionsWritesTheControlAndMovesTheDisabledButton_RealWindow)
{
    setSlotDaws (2, 0, 0);
    NsTaldo::slotChanged = noneChanged();
    // The control must be selected before the function is clicked, because the click carries no
    // target of its own.
    select (programmable (40));
    const auto [a, b] = twoFreeFunctions();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    a->triggerClick();
    pump (5);

    const auto ctl = control (40);
    EXPECT_EQ (ctl[ids::valueType].toString(), "func");
    // The control stores the function's value for this DAW, not the position of the button in the
    // list.
    EXPECT_EQ ((int) ctl[ids::value], a->getFunctionIndex());
    EXPECT_EQ (ctl[ids::name].toString(), a->getButtonText());
    EXPECT_EQ ((int) ctl[ids::diyNameQ], 0);
    // An assignment marks just the slot being edited, so the other two are not flagged for a
    // change they did not have.
    EXPECT_EQ (NsTaldo::slotChanged, (NsTaldo::SlotBools { true, false, false }));
    EXPECT_EQ (programmable (40).getButtonText(), a->getButtonText());
    EXPECT_FALSE (a->isEnabled());
    EXPECT_TRUE (a->getToggleState());

    // Another function: the first one is free again, the new one taken and marked.
    b->triggerClick();
    pump (5);
    EXPECT_EQ ((int) control (40)[ids::value], b->getFunctionIndex());
    EXPECT_TRUE (a->isEnabled());
    EXPECT_FALSE (b->isEnabled());
    EXPECT_TRUE (b->getToggleState());
    EXPECT_FALSE (a->getToggleState());

    // After a slot refresh the assignment still holds the function.
    editor().refreshSlots();
    EXPECT_FALSE (b->isEnabled());
    EXPECT_TRUE (a->isEnabled());
}

TEST_F (FunctionPages, AFunctionOverAMidiMappingKeepsItsNameAndIsTakenOnce_RealWindow)
{
    setSlotDaws (2, 0, 0);
    // Gives the control a complete-looking MIDI mapping first, so that the function has to take
    // over from it rather than fill an empty control.
    control (41).setProperty (ids::valueType, "midi", nullptr)
                .setProperty (ids::type, "cc", nullptr)
                .setProperty (ids::chan, 5, nullptr);
    select (programmable (41));
    auto* fb = twoFreeFunctions().first;
    ASSERT_NE (fb, nullptr);
    const auto name = fb->getButtonText();

    fb->triggerClick();
    pump (5);

    const auto ctl = control (41);
    EXPECT_EQ (ctl[ids::type].toString(), "cc");   // the MIDI page's type stays
    EXPECT_EQ (ctl[ids::name].toString(), name);
    EXPECT_EQ (programmable (41).getButtonText(), name);

    // The function counts as assigned: no second control can take it from the list.
    editor().refreshSlots();
    EXPECT_FALSE (fb->isEnabled());

    // What the unit will store for the slot: the DAW's note for the function, and its name on
    // the button's display.
    NsTaldo::slotPendingSend = { false, false, false };
    // The encoder is called directly for slot 1, after the pending flags are cleared, so the
    // record can be read from the tables without sending anything from this test.
    NsTaldo::encodeSlotData (1);
    const auto& record = NsTaldo::slotRecords[(size_t) NsTaldo::slotTableIndex (1, 1)]
                                             [(size_t) NsTaldo::controlRecordIndex (41)];
    EXPECT_EQ (record.bytes[0], 0x09);
    // 0x90 is a MIDI note-on on the first channel, and 0x7F below is full velocity. A control
    // change would have a status of 0xB0 or above, so neither the "cc" type still stored in the
    // control nor its channel 5 has reached the record.
    EXPECT_EQ (record.bytes[1], 0x90);
    EXPECT_EQ ((int) record.bytes[2], fb->getFunctionIndex());
    EXPECT_EQ (record.bytes[3], 0x7F);
    // The labels are kept in groups of twelve counted from control 33: 41 - 33 = 8 gives group 0,
    // place 8. Blanks around the stored label are ignored.
    EXPECT_EQ (NsTaldo::slotButtonLabels[(41 - 33) / 12][(41 - 33) % 12].trim(), name);
    // These tables outlive the test's window, so they are emptied here to keep the encoded slot
    // out of later tests.
    NsTaldo::resetSlotTables();
}

TEST_F (FunctionPages, AHeldFunctionStaysTakenWhateverWasSelectedInBetween_RealWindow)
{
    setSlotDaws (2, 0, 0);
    control (41).setProperty (ids::valueType, "midi", nullptr)
                .setProperty (ids::type, "cc", nullptr)
                .setProperty (ids::chan, 2, nullptr)
                .setProperty (ids::value, 7, nullptr);
    editor().refreshSlots();

    auto* held = functionButton ("Global View");
    ASSERT_NE (held, nullptr);
    select (programmable (40));
    held->triggerClick();
    pump (5);
    // Also proves that the function was free at the start; clicking a disabled button would have
    // left control 40 without it.
    ASSERT_EQ (control (40)[ids::name].toString(), "Global View");

    // A control without a function takes another one: the function of 40 stays taken.
    select (programmable (41));
    auto* other = twoFreeFunctions().first;
    ASSERT_NE (other, nullptr);
    other->triggerClick();
    pump (5);
    // Taking a function frees the one the same control held before. Control 41 held none, so the
    // last function clicked, which belongs to 40, must not be freed in its place.
    EXPECT_FALSE (held->isEnabled());
    EXPECT_FALSE (other->isEnabled());

    select (programmable (42));
    // The click lands on a disabled button, which JUCE ignores, so control 42 gets nothing and 40
    // remains the one holder.
    held->triggerClick();
    pump (5);
    EXPECT_NE (control (42)[ids::name].toString(), "Global View");
    EXPECT_EQ (control (40)[ids::name].toString(), "Global View");
}

TEST_F (FunctionPages, TheListScrollsByWholeRows_RealWindow)
{
    setSlotDaws (2, 0, 0);
    auto& viewport = *page().viewport;
    constexpr int row = NsTaldo::FuncLayer::rowHeight;
    // Leaves more than three rows to scroll, so that the expected tops of 30 and 60 are not cut
    // short by the end of the list.
    ASSERT_GT (layer().getHeight(), viewport.getViewHeight() + 3 * row);

    struct Case { const char* name; std::function<void()> scroll; int expectedTop; };
    // The cases run in this order without a reset, each starting where the last one stopped. A
    // position between rows goes on to the next row in the direction of travel: from 0 down to 47
    // ends at 60, from there up to 40 ends at 30. A wheel step too small to cover a row still
    // moves one. A top of -1 means that the place depends on the sizes of list and view, so just
    // the row alignment is checked.
    const Case cases[] =
    {
        { "program, between rows",     [&] { viewport.setViewPosition (0, 47); },                           60 },
        { "scroll bar, back up",       [&] { viewport.getVerticalScrollBar().setCurrentRangeStart (40); },  30 },
        { "smallest wheel step down",  [&] { PlexaTest::wheelStep (viewport, -0.001f); },                                        60 },
        { "smallest wheel step up",    [&] { PlexaTest::wheelStep (viewport, 0.001f); },                                         30 },
        { "proportionately",           [&] { viewport.setViewPositionProportionately (0.0, 0.37); },        -1 },
        { "to the end",                [&] { viewport.setViewPosition (0, layer().getHeight()); },          -1 },
    };

    // The shown buttons come first in the array, in list order, so the last visible one is the end
    // of the list.
    const auto lastShown = [this]
    {
        NsTaldo::MappableButton* last = nullptr;
        for (auto& fb : layer().buttons)
            if (fb->isVisible())
                last = fb.get();
        return last;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.scroll();
        pump (5);
        const auto area = viewport.getViewArea();
        EXPECT_EQ (area.getY() % row, 0);
        if (c.expectedTop >= 0)
        {
            EXPECT_EQ (area.getY(), c.expectedTop);
        }

        // No shown button is cut by the top of the view.
        for (auto& fb : layer().buttons)
            if (fb->isVisible())
            {
                // A button either starts at or below the top edge, or has ended above it; anything
                // else would be cut through.
                EXPECT_TRUE (fb->getY() >= area.getY() || fb->getBottom() <= area.getY()) << fb->getButtonText();
            }
    }

    // Scrolled to its end, the list shows its last row whole.
    ASSERT_NE (lastShown(), nullptr);
    // Relies on the last case having left the view at the end of the list.
    EXPECT_TRUE (viewport.getViewArea().contains (lastShown()->getBounds()));
}

TEST_F (FunctionPages, FixedControlsOrNoSelectionTakeNoFunction_RealWindow)
{
    setSlotDaws (3, 0, 0);   // Pro Tools has fixed controls
    int locked = 0;
    // Looks up the first control that is fixed for DAW 3 instead of naming one, so the test
    // follows the table. Ids start at 1, which leaves 0 free to mean that none was found.
    for (int id = 1; id <= NsTaldo::controlCount && locked == 0; ++id)
        if (NsTaldo::isLockedControl (id, 3))
            locked = id;
    ASSERT_NE (locked, 0);

    NsTaldo::MappableButton* lockedButton = nullptr;
    // The fixed control may sit on the unit or in the button grid, so both are searched for its
    // button.
    for (auto* b : unitControlButtons())
        if (b->controlId == locked)
            lockedButton = b;
    for (auto& b : editor().funcSection.buttonSection->buttons)
        if (b->controlId == locked)
            lockedButton = b.get();
    ASSERT_NE (lockedButton, nullptr);

    // A plain ValueTree copy shares its data with the original and would change along with it; the
    // deep copy keeps the state from before the click.
    const auto before = control (locked).createCopy();
    select (*lockedButton);
    // Cleared after the selection, so that just the click on the function can raise a flag.
    NsTaldo::slotChanged = noneChanged();
    auto* fb = layer().buttons[0].get();
    fb->triggerClick();
    pump (5);

    EXPECT_TRUE (control (locked).isEquivalentTo (before));
    EXPECT_EQ (NsTaldo::slotChanged, noneChanged());
}

TEST_F (FunctionPages, HiddenButtonsOfAnEarlierDawNeverMarkAFunction_RealWindow)
{
    // From the DAW with the longest list to the one with the shortest.
    int many = 0, few = 0, most = -1, least = 1000;
    for (int d = 1; d <= NsTaldo::dawCount; ++d)
    {
        setSlotDaws (d, 0, 0);
        const int n = NsTaldo::loadedFunctionValues.size();
        if (n > most)  { most = n; many = d; }
        // DAWs without functions are passed over, so the short list has at least one entry and the
        // checks on its last button have something to look at.
        if (n > 0 && n < least) { least = n; few = d; }
    }
    // If the lists were equally long, the switch below would leave no buttons over from the longer
    // one and prove nothing.
    ASSERT_LT (least, most);

    // The order matters: the long list fills buttons that the short one then leaves hidden. With
    // 50 and 8 functions, buttons 8 to 49 would have to give up their old values.
    setSlotDaws (many, 0, 0);
    setSlotDaws (few, 0, 0);
    const auto fewCount = NsTaldo::loadedFunctionValues.size();
    for (int i = fewCount; i < NsTaldo::FuncLayer::maxFunctionButtons; ++i)
        EXPECT_EQ (layer().buttons[(size_t) i]->getFunctionIndex(), NsTaldo::FuncLayer::noFunctionValue) << i;

    // A control holding a value the shown DAW does not name marks no button.
    int stale = 0;
    // Finds the lowest value that is not in the list: with 0, 1, 2 and 4 loaded it stops at 3.
    while (NsTaldo::loadedFunctionValues.contains (stale))
        ++stale;

    control (42).setProperty (ids::valueType, "func", nullptr)
                .setProperty (ids::value, stale, nullptr)
                .setProperty (ids::name, "Old function", nullptr);
    select (programmable (42));

    for (auto& fb : layer().buttons)
        EXPECT_FALSE (fb->getToggleState());
    for (int i = fewCount; i < NsTaldo::FuncLayer::maxFunctionButtons; ++i)
        EXPECT_FALSE (layer().buttons[(size_t) i]->isVisible());

    // The list is as tall as its rows, so the last function is reachable and nothing beyond it:
    // less than a row more, so that scrolled by whole rows to its end its last row shows whole.
    const int rows = (fewCount + 2) / 3;
    EXPECT_GE (layer().getHeight(), rows * 30 + 3);
    EXPECT_LT (layer().getHeight(), rows * 30 + 3 + 30);
    if (fewCount > 0)
    {
        EXPECT_LE (layer().buttons[(size_t) fewCount - 1]->getBottom(), layer().getHeight());
    }
}

TEST_F (FunctionPages, FreeFunctionsEnableByNameOnly_RealWindow)
{
    setSlotDaws (2, 0, 0);
    auto* fb = twoFreeFunctions().first;
    ASSERT_NE (fb, nullptr);
    // Disabled by hand, without an assignment, so that the calls below are the one thing that can
    // enable it again.
    fb->setEnabled (false);

    NsTaldo::setFunctionButtonEnabled ({}, true);
    EXPECT_FALSE (fb->isEnabled());
    // The name in capitals still finds the button, so the match does not depend on case.
    NsTaldo::setFunctionButtonEnabledCopy (fb->getButtonText().toUpperCase(), true);
    EXPECT_TRUE (fb->isEnabled());
    NsTaldo::setFunctionButtonEnabled (fb->getButtonText(), false);
    EXPECT_FALSE (fb->isEnabled());
    editor().funcPage->funcLayer->setFunctionEnabled (fb->getButtonText(), true);
    EXPECT_TRUE (fb->isEnabled());
}

// --- Button section --------------------------------------------------------------------------

TEST_F (FunctionPages, TheGridFitsAndNeverOverlapsAtAnyWidth_RealWindow)
{
    setSlotDaws (2, 0, 0);
    auto& section = editor().funcSection;
    auto& grid = *section.buttonSection;

    for (int width : { 300, 420, 500, 586, 700, 900 })
    {
        SCOPED_TRACE (width);
        section.setSize (width, 500);

        for (int i = 0; i < NsTaldo::ButtonSection::buttonCount; ++i)
        {
            const auto r = grid.buttons[(size_t) i]->getBounds();
            EXPECT_TRUE (grid.getLocalBounds().contains (r)) << i;
            // The grid has six columns, so i + 6 is the button straight below. The last row has
            // none, and the bounds check above covers it.
            if (i + 6 < NsTaldo::ButtonSection::buttonCount)
            {
                EXPECT_FALSE (r.intersects (grid.buttons[(size_t) i + 6]->getBounds())) << i;
            }
        }
    }

    section.setSize (700, 500);
    // The block of buttons is centred in the grid and the first button sits 5 further in: a grid
    // 700 wide gives (700 - 8 - 408) / 2 + 5 = 147.
    EXPECT_EQ (grid.buttons[0]->getPosition(), juce::Point<int> ((grid.getWidth() - 8 - 408) / 2 + 5, 9));
    // Buttons 18 and 24 begin the fourth and fifth rows; the distance is the usual row step of 41
    // plus the gap of 10 between the blocks.
    EXPECT_EQ (grid.buttons[24]->getY() - grid.buttons[18]->getY(), 51);   // the second block starts 10 lower
}

TEST_F (FunctionPages, RightClickOnTheGapOpensTheMenuOnAButtonNot_RealWindow)
{
    setSlotDaws (2, 0, 0);
    // The section has to be on screen, because the events go through the window and reach whatever
    // component is shown at that point.
    editor().generalTabs.setCurrentTabIndex (1);
    pump();
    auto& grid = *editor().funcSection.buttonSection;
    const auto b0 = grid.buttons[0]->getBounds();

    // A menu result of 0 means that it was dismissed without a choice, so opening it changes
    // nothing.
    prompts.answer (0);
    rightClick (grid, { b0.getRight() + 2, b0.getCentreY() });   // between buttons 33 and 34
    ASSERT_EQ (prompts.asked().size(), 1u);
    EXPECT_EQ (prompts.last().kind, ScriptedPrompts::Kind::menu);

    rightClick (*grid.buttons[0], grid.buttons[0]->getLocalBounds().getCentre());
    // The count is still the one from the click on the gap, so the button did not pass its right
    // click on to the grid's menu.
    EXPECT_EQ (prompts.asked().size(), 1u);
}

// --- DAW mapping menu ------------------------------------------------------------------------

TEST_F (FunctionPages, TheMenuListsItsItemsInOrder)
{
    const auto menu = NsTaldo::MainComp::createDawMappingMenu();
    auto texts = ScriptedPrompts::menuItemTexts (menu);
    texts.removeEmptyStrings();
    EXPECT_EQ (texts,
               juce::StringArray ({ "Clear current button", "Remove current DAW", "Reset to user default",
                                    "Reset current to factory default", "Reset ALL to factory default",
                                    "Save DAW mapping", "Load DAW mapping" }));

    juce::Array<int> ids;
    juce::Array<int> separatorsAfter;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().isSeparator)
            separatorsAfter.add (ids.getLast());
        else
            ids.add (it.getItem().itemID);
    }
    // The ids do not follow the order on screen: the user default is 4 and stands before 3, and
    // resetting everything is 7 and stands before saving. Code that handles the result must go by
    // id, not by position.
    EXPECT_EQ (ids, juce::Array<int> ({ 1, 2, 4, 3, 7, 5, 6 }));
    EXPECT_EQ (separatorsAfter, juce::Array<int> ({ 2, 7 }));
}

TEST_F (FunctionPages, ClearCurrentButtonFreesItsFunction_RealWindow)
{
    setSlotDaws (2, 0, 0);
    select (programmable (40));
    auto* fb = twoFreeFunctions().first;
    ASSERT_NE (fb, nullptr);
    fb->triggerClick();
    pump (5);
    ASSERT_FALSE (fb->isEnabled());
    NsTaldo::slotChanged = noneChanged();

    chooseMenuItem (NsTaldo::MainComp::clearButtonItem);

    // A cleared control holds the text "null" as its type; the property is not removed.
    EXPECT_EQ (control (40)[ids::valueType].toString(), "null");
    EXPECT_EQ (control (40)[ids::name].toString(), "");
    EXPECT_TRUE (fb->isEnabled());
    EXPECT_EQ (NsTaldo::slotChanged, (NsTaldo::SlotBools { true, false, false }));
    EXPECT_EQ (programmable (40).getButtonText(), "");
}

TEST_F (FunctionPages, RemoveCurrentDawOnTheMainUnitAndOnAnExtender_RealWindow)
{
    setSlotDaws (2, 5, 0);
    NsTaldo::slotChanged = { true, true, false };
    // A made-up signature that is not zero, so that its reset by the menu item can be seen. Note
    // the argument orders: slotTableIndex takes the model first and then the slot, getDawOfSlot
    // the slot first.
    NsTaldo::slotSignatures[(size_t) NsTaldo::slotTableIndex (1, 1)] = 1234;

    chooseMenuItem (NsTaldo::MainComp::removeDawItem);

    EXPECT_EQ (NsTaldo::slotDawNumbers[0], 0);
    // Removing the DAW on the main unit empties the slot for every model, not just for the one
    // shown.
    for (int m = 1; m <= NsTaldo::modelCount; ++m)
        EXPECT_EQ (NsTaldo::editorHost->getDawOfSlot (1, m), 0) << m;
    EXPECT_EQ (NsTaldo::slotSignatures[(size_t) NsTaldo::slotTableIndex (1, 1)], 0);
    // The removed slot drops its waiting change, while that of slot 2 stays.
    EXPECT_EQ (NsTaldo::slotChanged, (NsTaldo::SlotBools { false, true, false }));
    EXPECT_EQ (editor().mixerSection.slotButtons[0].getButtonText(), "1");

    // On an extender the slot keeps its shared DAW, and so the changes waiting to be sent.
    chooseModel (2074);
    // Setting the number alone does not update the editor, so the refresh must follow before the
    // menu acts on slot 2.
    NsTaldo::currentSlotNumber = 2;
    editor().refreshSlots();
    NsTaldo::slotChanged = { false, true, false };
    NsTaldo::slotSignatures[(size_t) NsTaldo::slotTableIndex (4, 2)] = 99;

    chooseMenuItem (NsTaldo::MainComp::removeDawItem);

    EXPECT_EQ (NsTaldo::slotDawNumbers[1], 5);
    EXPECT_EQ (NsTaldo::editorHost->getDawOfSlot (2, 4), 5);
    // The extender's own signature is still cleared, although the slot keeps its DAW.
    EXPECT_EQ (NsTaldo::slotSignatures[(size_t) NsTaldo::slotTableIndex (4, 2)], 0);
    EXPECT_EQ (NsTaldo::slotChanged, (NsTaldo::SlotBools { false, true, false }));
}

TEST_F (FunctionPages, ResetsMarkTheSlotsTheyChange_RealWindow)
{
    setSlotDaws (2, 0, 5);
    // The name serves as a marker: if it is gone after the reset, the control was rewritten.
    control (40).setProperty (ids::name, "Mine", nullptr).setProperty (ids::valueType, "func", nullptr);
    NsTaldo::slotChanged = noneChanged();

    chooseMenuItem (NsTaldo::MainComp::resetCurrentItem);
    EXPECT_NE (control (40)[ids::name].toString(), "Mine");
    EXPECT_EQ (NsTaldo::slotChanged, (NsTaldo::SlotBools { true, false, false }));

    // A slot without a DAW: nothing to reset, nothing marked.
    NsTaldo::currentSlotNumber = 2;
    editor().refreshSlots();
    NsTaldo::slotChanged = noneChanged();
    chooseMenuItem (NsTaldo::MainComp::resetCurrentItem);
    EXPECT_EQ (NsTaldo::slotChanged, noneChanged());

    chooseMenuItem (NsTaldo::MainComp::resetAllItem);
    // Slot 2 is marked as well, although it had no DAW, since this item resets the whole document.
    EXPECT_EQ (NsTaldo::slotChanged, (NsTaldo::SlotBools { true, true, true }));
    // The document is back on slot 1, although slot 2 was current when the item was chosen.
    EXPECT_EQ ((int) NsTaldo::editorHost->getStateTree()[ids::current], 1);
}

TEST_F (FunctionPages, SaveAndLoadOneDawThroughARealFile_RealWindow)
{
    const PlexaTest::TempFolder folder;
    const auto file = folder.file ("cubase.taldom-daw");
    setSlotDaws (2, 5, 0);
    control (40).setProperty (ids::name, "Kept", nullptr).setProperty (ids::valueType, "func", nullptr);

    // Cancelling shows no box.
    chooseMenuItem (NsTaldo::MainComp::saveDawItem, juce::File());
    EXPECT_TRUE (prompts.messages().isEmpty());

    chooseMenuItem (NsTaldo::MainComp::saveDawItem, file);
    ASSERT_TRUE (file.existsAsFile());
    // The prompts count from the start of the test: the cancelled save asked for menu and file as
    // 0 and 1, so this save's menu is 2 and its file chooser 3.
    EXPECT_EQ (prompts.asked()[3].title, "Save DAW mapping");
    EXPECT_EQ (prompts.asked()[3].text, "*.taldom-daw");
    EXPECT_EQ (prompts.messages(), juce::StringArray ("DAW Mapping Saved Successfully!"));

    // Load it into slot 2, which had another DAW.
    NsTaldo::currentSlotNumber = 2;
    editor().refreshSlots();
    NsTaldo::slotChanged = noneChanged();
    chooseMenuItem (NsTaldo::MainComp::loadDawItem, file);

    EXPECT_EQ (prompts.messages()[1], "DAW Mapping Load Succeeded!");
    // Slot 1 keeps Cubase too, so loading may leave the same DAW in two slots.
    EXPECT_EQ (NsTaldo::slotDawNumbers, (std::array<int, 3> { 2, 2, 0 }));
    EXPECT_EQ (control (40)[ids::name].toString(), "Kept");
    EXPECT_EQ (NsTaldo::slotChanged, (NsTaldo::SlotBools { false, true, false }));
    EXPECT_EQ (programmable (40).getButtonText(), "Kept");

    // A whole-document file is the wrong kind: refused, and nothing changes.
    const auto whole = folder.file ("all.plexa");
    // Saved through the host and not through the menu, so it adds no message and the refusal below
    // is message 2.
    ASSERT_TRUE (NsTaldo::editorHost->saveMappingFile (whole, false).wasOk());
    const auto before = NsTaldo::editorHost->getStateTree().createCopy();
    const auto dawsBefore = NsTaldo::slotDawNumbers;
    NsTaldo::slotChanged = noneChanged();

    chooseMenuItem (NsTaldo::MainComp::loadDawItem, whole);

    EXPECT_EQ (prompts.messages()[2], "Error: Could not load mapping data!");
    EXPECT_TRUE (NsTaldo::editorHost->getStateTree().isEquivalentTo (before));
    EXPECT_EQ (NsTaldo::slotDawNumbers, dawsBefore);
    EXPECT_EQ (NsTaldo::slotChanged, noneChanged());
}

TEST_F (FunctionPages, ScreenshotsOfThePagesWithASelection_RealWindow)
{
    setSlotDaws (2, 5, 3);
    editor().generalTabs.setCurrentTabIndex (1);
    select (programmable (40));
    // Without a free function the picture is still taken, just with nothing assigned; this test
    // checks no values.
    if (auto* fb = twoFreeFunctions().first)
        fb->triggerClick();
    pump();
    editor().detailTabs.setCurrentTabIndex (0);
    pump();
    saveScreenshot ("editor-function-page-selected");

    editor().generalTabs.setCurrentTabIndex (0);
    select (editor().mixerSection.gridButtons[3]);
    editor().detailTabs.setCurrentTabIndex (0);
    pump();
    saveScreenshot ("editor-function-page-mixer-selected");
}
