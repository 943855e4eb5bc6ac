/*
 * Drags programmable buttons over one another and checks which mappings swap. SetUp gives the 120
 * controls distinct names, the mouse helpers feed pointer events to the window's peer, and
 * snapshot() reads the names back from the document. The tests build the expected map by copying
 * an earlier snapshot and swapping at most two entries, so a change to a third name fails as well.
 * NsTaldo::slotChanged is global state shared with the editor, so tests that make several drops
 * clear it before each one.
 */
#include "EditorFixture.h"

#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "editor/EditorState.h"
#include "unitlink/Host.h"

namespace
{
    namespace ids = NsTaldo::DocIds;

    // Drives the programmable buttons with mouse events through the window's peer, as a real
    // pointer does: presses, drags, releases and moves at screen-independent peer positions.
    class EditorDrag : public PlexaTest::EditorWindowTest
    {
    protected:
        // The base SetUp has to run first, because the editor and window used below come from the
        // fixture. The names are then written straight into the document, refreshAll() brings the
        // button texts in line with them, and the snapshot is taken last so that it holds B33 to
        // B152.
        void SetUp() override
        {
            EditorWindowTest::SetUp();
            setSlotDaws (2, 0, 0);   // Cubase
            // Mouse events find their target by position, so the tab with the button grid has to
            // be in front before points are computed.
            editor().generalTabs.setCurrentTabIndex (1);
            pump();

            // Every programmable button gets a mapping of its own, so a swap is visible.
            for (int id = 33; id <= 152; ++id)
                control (id).setProperty (ids::name, "B" + juce::String (id), nullptr)
                            .setProperty (ids::valueType, "func", nullptr);

            editor().refreshAll();
            mappingsBefore = snapshot();
        }

        // Ids start at 33, so id 33 is index 0 and id 152 is index 119. The range is not checked:
        // an id below 33 would wrap round to a huge unsigned index.
        NsTaldo::MappableDragButton& button (int id) const
        {
            return *editor().funcSection.buttonSection->buttons[(size_t) id - 33];
        }

        // Goes from the component's own coordinates to the screen and from there to the peer,
        // which is the space handleMouseEvent expects. The result is a fixed place in the window:
        // it does not follow the component when that is scrolled or dragged later.
        juce::Point<float> peerPoint (juce::Component& c, juce::Point<int> local) const
        {
            auto* peer = window->getPeer();
            return peer->globalToLocal (c.localPointToGlobal (local).toFloat());
        }

        // Read from the button's current bounds, so a call made after a scroll gives a new point.
        // In drag (centreOf (a), centreOf (b)) both points are settled before the first event
        // moves anything.
        juce::Point<float> centreOf (int id) const
        {
            auto& b = button (id);
            return peerPoint (b, b.getLocalBounds().getCentre());
        }

        // JUCE works out the kind of event from the change in button state: down after up is a
        // press, down after down a drag, up after down a release, and up after up a plain move.
        void mouse (juce::Point<float> at, bool down)
        {
            const auto mods = down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
            window->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                                 juce::MouseInputSource::defaultPressure,
                                                 juce::MouseInputSource::defaultOrientation,
                                                 juce::Time::currentTimeMillis());
        }

        // Press at `from`, drag in steps to `to`, release there.
        void drag (juce::Point<float> from, juce::Point<float> to)
        {
            // The plain move puts the pointer over the source before the button goes down, so the
            // press starts there and not wherever the previous test step left the pointer.
            mouse (from, false);
            mouse (from, true);

            // Five equal steps, the last one at `to`. For a distance of 50 pixels the pointer
            // moves 10 at a time, so the source sees a gradual drag and not a single jump.
            for (int step = 1; step <= 5; ++step)
                mouse (from + (to - from) * ((float) step / 5.0f), true);

            // The release comes at the place of the last drag step. pump() then lets queued
            // messages run, so callers can check the outcome straight away.
            mouse (to, false);
            pump();
        }

        // Reads the document and not the button texts, so a swap that was only drawn would not
        // pass. Only names are compared; a control without one gives an empty string.
        std::map<int, juce::String> snapshot() const
        {
            std::map<int, juce::String> names;
            for (int id = 33; id <= 152; ++id)
                names[id] = control (id)[ids::name].toString();
            return names;
        }

        // The names as SetUp left them. Tests that write other names take a snapshot of their own
        // instead.
        std::map<int, juce::String> mappingsBefore;
    };
}

TEST_F (EditorDrag, DropOntoAnotherButtonSwapsExactlyTheTwoMappings_RealWindow)
{
    // The drag moves the button component itself, so its place is noted beforehand to check that
    // it returns there.
    const auto start = button (40).getPosition();
    drag (centreOf (40), centreOf (52));

    // After the swap control 40 holds "B52" and control 52 holds "B40"; the other 118 entries must
    // be as before.
    auto expected = mappingsBefore;
    std::swap (expected[40], expected[52]);
    EXPECT_EQ (snapshot(), expected);
    // The flags are indexed from 0, so slot 1 is [0].
    EXPECT_TRUE (NsTaldo::slotChanged[0]);
    EXPECT_FALSE (NsTaldo::slotChanged[1]);
    EXPECT_EQ (button (40).getPosition(), start);   // back in its place
    EXPECT_EQ (button (40).getButtonText(), "B52");
    EXPECT_EQ (button (52).getButtonText(), "B40");
    EXPECT_EQ (NsTaldo::selectedButton, &button (52));   // the target is selected

    // Dragging it back swaps them again.
    drag (centreOf (52), centreOf (40));
    // Swapping the same pair twice gives the starting state, so the first snapshot serves as the
    // expected one.
    EXPECT_EQ (snapshot(), mappingsBefore);
}

TEST_F (EditorDrag, DropOverAGapOrBackOnItselfChangesNothing_RealWindow)
{
    auto& section = *editor().funcSection.buttonSection;
    // Two pixels right of and below button 40's corner, which is the space between neighbouring
    // buttons. It is computed before the scroll further down, so it keeps naming the same place in
    // the window.
    const auto gap = peerPoint (section, { button (40).getRight() + 2, button (40).getBottom() + 2 });

    drag (centreOf (40), gap);
    // The offset of 3 and 2 pixels is a real movement that still ends on button 41, which makes
    // the source its own drop place.
    drag (centreOf (41), centreOf (41) + juce::Point<float> (3.0f, 2.0f));

    EXPECT_EQ (snapshot(), mappingsBefore);
    EXPECT_FALSE (NsTaldo::slotChanged[0]);
    // A missed drop must not stay pending, or a later move over a button could complete it. The
    // scroll and the moves below check for that effect.
    EXPECT_FALSE (NsTaldo::dragState.dropPending);

    // The grid scrolls so that a button lies where the drop went: a move there swaps nothing.
    editor().funcSection.viewport->setViewPosition (0, 20);
    pump();
    // Two places one pixel apart, so that the second event is a real change of position and not a
    // repeat.
    mouse (gap + juce::Point<float> (0.0f, 1.0f), false);
    mouse (gap, false);
    pump();
    EXPECT_EQ (snapshot(), mappingsBefore);

    // A click without a drag never swaps either, even when the pointer then enters another button.
    mouse (centreOf (45), false);
    mouse (centreOf (45), true);
    mouse (centreOf (45), false);
    mouse (centreOf (46), false);
    pump();
    EXPECT_EQ (snapshot(), mappingsBefore);
    // Entering 46 without a press leaves the selection on the button that was clicked.
    EXPECT_EQ (NsTaldo::selectedButton, &button (45));
}

TEST_F (EditorDrag, LockedOrFixedControlsAreNeitherSourceNorTarget_RealWindow)
{
    // A lockedId of 0 locks nothing, since the ids in use start at 33.
    struct Case { const char* name; int daw; int from; int to; int lockedId; bool swaps; };
    const Case cases[] =
    {
        { "Pro Tools fixed source",       3, 34, 50, 0,  false },
        { "Pro Tools fixed target",       3, 50, 34, 0,  false },
        { "Cubase has no fixed controls", 2, 34, 50, 0,  true },
        { "no DAW in the slot",           0, 33, 34, 0,  false },   // the first DAW's controls stay
        { "lockBy on the source",         2, 60, 61, 60, false },
        { "lockBy on the target",         2, 60, 61, 61, false },
    };

    // Each case builds its state anew: the DAW first, then names and locks, because an earlier
    // case may have swapped names or left a lock. Writing lockBy as 0 on the other controls
    // removes such a lock.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setSlotDaws (c.daw, 0, 0);

        for (int id = 33; id <= 152; ++id)
            control (id).setProperty (ids::name, "B" + juce::String (id), nullptr)
                        .setProperty (ids::valueType, "func", nullptr)
                        .setProperty (ids::lockBy, id == c.lockedId ? 1 : 0, nullptr);

        editor().refreshAll();
        // Cleared after the set-up steps, so that a flag found later can only come from the drag.
        NsTaldo::slotChanged = {};
        const auto before = snapshot();

        drag (centreOf (c.from), centreOf (c.to));

        auto expected = before;
        if (c.swaps)
            std::swap (expected[c.from], expected[c.to]);

        EXPECT_EQ (snapshot(), expected);
        EXPECT_EQ (NsTaldo::slotChanged[0], c.swaps);
    }
}

TEST_F (EditorDrag, ADraggedButtonStaysInsideTheGrid_RealWindow)
{
    // Button 33 is the first of the grid, so 400 pixels up and left would carry it far outside if
    // its position were not limited.
    auto& section = *editor().funcSection.buttonSection;
    const auto from = centreOf (33);
    mouse (from, false);
    mouse (from, true);
    mouse (from - juce::Point<float> (400.0f, 400.0f), true);

    // Checked while the mouse button is still down, because the release ends the drag and the
    // button's dragged position with it.
    EXPECT_TRUE (section.getLocalBounds().contains (button (33).getBounds()));
    mouse (from - juce::Point<float> (400.0f, 400.0f), false);
    pump();
    EXPECT_EQ (snapshot(), mappingsBefore);
}

TEST_F (EditorDrag, ADropCountsOnlyOnAButtonSeenUnderThePointer_RealWindow)
{
    auto& viewport = *editor().funcSection.viewport;
    viewport.setViewPosition (0, 0);
    pump();
    // Without hidden rows, a drop below the view would have no button of the grid lying there and
    // the first case would prove nothing.
    ASSERT_LT (viewport.getViewArea().getBottom(), button (152).getBottom());   // part of the grid is hidden

    // Four pixels under the viewport's lower edge, in the column of button 33, so the drag runs
    // straight down.
    const auto belowView = peerPoint (viewport, { 0, viewport.getHeight() + 4 }).withX (centreOf (33).x);
    auto& firmware = *editor().firmwareButton;

    struct Case { const char* name; juce::Point<float> at; };
    const Case cases[] =
    {
        { "below the grid's view",  belowView },
        { "below the window",       centreOf (33).withY ((float) window->getHeight() + 6.0f) },
        { "over FIRMWARE UPGRADE",  peerPoint (firmware, firmware.getLocalBounds().getCentre()) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NsTaldo::slotChanged = {};
        drag (centreOf (33), c.at);

        EXPECT_EQ (snapshot(), mappingsBefore);
        EXPECT_FALSE (NsTaldo::slotChanged[0]);
        // The press alone selects the source, and a drop that misses leaves it selected.
        EXPECT_EQ (NsTaldo::selectedButton, &button (33));
        // Dragging past the edge must not scroll the grid. A scroll would also shift button 33
        // before the next case starts from it.
        EXPECT_EQ (viewport.getViewPositionY(), 0);
    }
}

TEST_F (EditorDrag, ADropWhereTheWindowShowsNoButtonGoesNowhereThoughTheGridHasOne_RealWindow)
{
    auto& viewport = *editor().funcSection.viewport;
    viewport.setViewPosition (0, 0);
    pump();

    // A button scrolled out of the grid's view whose place in the window is still inside it.
    const auto windowArea = window->getScreenBounds();
    const auto viewArea = viewport.getScreenBounds();
    int hidden = 0;
    // Searches from the last button upwards and stops at the first match, as `hidden` is then no
    // longer 0.
    for (int id = 152; id >= 33 && hidden == 0; --id)
    {
        const auto centre = button (id).getScreenBounds().getCentre();
        if (windowArea.contains (centre) && ! viewArea.contains (centre))
            hidden = id;
    }
    ASSERT_NE (hidden, 0);

    // A component of the window lying over a shown button.
    juce::Component cover;
    editor().addAndMakeVisible (cover);
    // getLocalArea turns the button's bounds into the editor's coordinates, so the cover hides
    // button 50 exactly.
    cover.setBounds (editor().getLocalArea (&button (50), button (50).getLocalBounds()));
    cover.toFront (false);

    for (int target : { hidden, 50 })
    {
        SCOPED_TRACE (target);
        NsTaldo::slotChanged = {};
        drag (centreOf (33), centreOf (target));

        EXPECT_EQ (snapshot(), mappingsBefore);
        EXPECT_FALSE (NsTaldo::slotChanged[0]);
    }

    // The editor does not own the cover, which is a local variable, so it is detached before it
    // goes out of scope.
    editor().removeChildComponent (&cover);
}

TEST_F (EditorDrag, ASwapLandsInTheCurrentSlotOnly_RealWindow)
{
    setSlotDaws (2, 2, 2);   // Cubase in every slot

    // Slot 1 is left out because the other tests drag in it; here it serves as the slot that must
    // stay as it is.
    for (int slot : { 2, 3 })
    {
        SCOPED_TRACE (slot);
        editor().mixerSection.slotButtons[(size_t) slot - 1].triggerClick();
        pump();
        ASSERT_EQ (NsTaldo::currentSlotNumber, slot);

        // Names carry the slot, as in "S2B40", so they differ from those the previous round wrote.
        for (int id = 33; id <= 152; ++id)
            control (id).setProperty (ids::name, "S" + juce::String (slot) + "B" + juce::String (id), nullptr)
                        .setProperty (ids::valueType, "func", nullptr);

        editor().refreshAll();
        NsTaldo::slotChanged = {};
        const auto before = snapshot();
        const auto document = NsTaldo::editorHost->getDocument();
        // A ValueTree is a reference to shared data. Without createCopy() the later comparison
        // would be of the tree with itself.
        const auto slotOne40 = document.getControlTree (40, 1, -1).createCopy();
        const auto slotOne52 = document.getControlTree (52, 1, -1).createCopy();

        drag (centreOf (40), centreOf (52));

        auto expected = before;
        std::swap (expected[40], expected[52]);
        EXPECT_EQ (snapshot(), expected);
        EXPECT_TRUE (document.getControlTree (40, 1, -1).isEquivalentTo (slotOne40));
        EXPECT_TRUE (document.getControlTree (52, 1, -1).isEquivalentTo (slotOne52));
        // For slot 2 this expects { false, true, false }.
        EXPECT_EQ (NsTaldo::slotChanged, (std::array<bool, 3> { slot == 1, slot == 2, slot == 3 }));
    }
}
