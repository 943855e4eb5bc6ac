/*
 * Checks how control mappings are cleared, copied, swapped and edited. The first tests work on
 * single property trees or on one slot of a default document; the ControlEditDoor tests send edits
 * through editControl and swapControlsInCurrentSlot and look at what was let through. Refusals are
 * proved by comparing the whole tree with a deep copy taken beforehand, so a partial write would
 * show as well. The edit observer is process-wide, so a test that sets one also removes it before
 * it ends.
 */
#include <gtest/gtest.h>

#include "document/ControlEdits.h"
#include "document/ControlWrites.h"
#include "document/DocumentIds.h"
#include "document/Vocabularies.h"
#include "support/DocumentFixtures.h"

#include <vector>

using namespace NsTaldo;

namespace
{
    // Builds a control that belongs to no document. The value 12 is deliberately not 0, so that a
    // cleared control can be told from an untouched one.
    juce::ValueTree makeControl (int id, const char* valueType, const char* name)
    {
        juce::ValueTree control (DocIds::ctl);
        control.setProperty (DocIds::id, id, nullptr);
        control.setProperty (DocIds::kind, "button", nullptr);
        control.setProperty (DocIds::valueType, valueType, nullptr);
        control.setProperty (DocIds::value, 12, nullptr);
        control.setProperty (DocIds::name, name, nullptr);
        return control;
    }
}

// Goes through the kinds of mapping with and without the user's name mark. A MIDI control keeps
// its name only with the mark, a "null" control keeps it either way, and the other kinds lose it
// even when marked.
TEST (ClearControlMapping, KeepsOnlyTheUsersOwnNameOfAMidiMessageAndTheLabelOfAnEmptyAction)
{
    // The last rows pin down how the kind is read: "  midi " with spaces around it counts as MIDI,
    // while "Midi" with a capital does not and loses its name.
    const struct { const char* valueType; bool ownName; bool keepsName; } cases[] = {
        { "midi", true, true }, { "midi", false, false }, { "null", false, true }, { "null", true, true },
        { "func", true, false }, { "hotkey", true, false }, { "mouse", false, false }, { "hui", true, false },
        { "nil", false, false }, { "Midi", true, false }, { "  midi ", true, true }, { "  midi ", false, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.valueType) + (c.ownName ? ", own name" : ", made name"));
        auto control = makeControl (40, c.valueType, "Label");
        control.setProperty (DocIds::diyNameQ, c.ownName, nullptr);
        clearControlMapping (control);
        EXPECT_EQ (control[DocIds::name].toString(), c.keepsName ? "Label" : "");
        // The mark itself has to survive the clearing, whether or not the name did.
        EXPECT_TRUE ((bool) control[DocIds::diyNameQ] == c.ownName);
    }

    // Without the mark (as in files of other versions) a name counts as made from the message.
    auto unmarked = makeControl (40, "midi", "CC 7");
    clearControlMapping (unmarked);
    EXPECT_EQ (unmarked[DocIds::name].toString(), "");
}

// Starts from a key mapping with a modifier, so that the reset of the key fields is visible. The
// name "Undo" goes in spite of its mark, because the control held a hotkey and not a MIDI message.
TEST (ClearControlMapping, LeavesAControlThatDoesNothing)
{
    auto control = makeControl (40, "hotkey", "Undo");
    control.setProperty (DocIds::lockBy, 2, nullptr);
    control.setProperty (DocIds::diyNameQ, 1, nullptr);
    control.setProperty (DocIds::ctrl, 1, nullptr);
    control.setProperty (DocIds::key, 29, nullptr);
    control.setProperty (DocIds::keyName, "Z", nullptr);

    clearControlMapping (control);

    // The complete set of properties a cleared control holds. Note that val1 and val2 rest at -1
    // and not 0, that kind and id stay, and that lockBy and diyNameQ keep the values given above.
    const std::pair<const char*, juce::var> expected[] = {
        { "id", 40 }, { "kind", "button" }, { "valueType", "null" }, { "value", 0 }, { "name", "" },
        { "ctrl", 0 }, { "shift", 0 }, { "alt", 0 }, { "cmd", 0 }, { "key", 0 }, { "keyName", "" },
        { "type", "nil" }, { "chan", 0 }, { "rotate", 0 }, { "val1", -1 }, { "val2", -1 },
        { "lockBy", 2 }, { "diyNameQ", 1 },
    };
    for (auto& [property, value] : expected)
        EXPECT_TRUE (control[property] == value) << property;
    // The loop above can't notice a property that is not in the table; comparing the counts, 18 on
    // both sides, does.
    EXPECT_EQ (control.getNumProperties(), (int) std::size (expected));

    // An invalid handle is left alone.
    clearControlMapping (juce::ValueTree());
}

// The copy replaces the target's properties and does not merge them: diyNameQ, which only the
// target had, must be gone afterwards. The id is the exception, because it ties the control to its
// place in the document.
TEST (CopyControlMapping, TargetTakesEverythingButItsId)
{
    auto source = makeControl (50, "midi", "Send");
    source.setProperty (DocIds::chan, 3, nullptr);
    auto target = makeControl (60, "func", "Old");
    target.setProperty (DocIds::diyNameQ, 1, nullptr);

    copyControlMapping (source, target);

    EXPECT_EQ ((int) target[DocIds::id], 60);
    EXPECT_EQ (target[DocIds::name].toString(), "Send");
    EXPECT_EQ ((int) target[DocIds::chan], 3);
    EXPECT_FALSE (target.hasProperty (DocIds::diyNameQ));
    EXPECT_EQ ((int) source[DocIds::id], 50);

    // Nothing happens with an invalid source.
    copyControlMapping (juce::ValueTree(), target);
    EXPECT_EQ (target[DocIds::name].toString(), "Send");
}

// Adds nothing of its own; it gives these tests their suite name on top of the shared fixture.
class SwapControlMappings : public PlexaTest::EditorValuesTest {};

TEST_F (SwapControlMappings, ExchangesTwoControlsOfTheCurrentSlotAndSwappingBackRestoresThem)
{
    // An extender's slot 3 set to DAW 7, current.
    auto document = PlexaTest::makeDefaultStore();
    // The numbers stored in current count from 1 and getChild counts from 0, so model 2 is child 1
    // and slot 3 is child 2. All three levels are set before the controls are fetched, as
    // getControlTree is told the slot and the model but not the DAW.
    document.tree.setProperty (DocIds::current, 2, nullptr);
    auto model = document.tree.getChild (1);
    model.setProperty (DocIds::current, 3, nullptr);
    model.getChild (2).setProperty (DocIds::current, 7, nullptr);

    // Both are handles to nodes in the document, not copies, so the checks after the swap read the
    // swapped state through them.
    auto a = document.getControlTree (5, 3, 2);
    auto b = document.getControlTree (20, 3, 2);
    a.setProperty (DocIds::valueType, "func", nullptr);
    a.setProperty (DocIds::name, "Undo", nullptr);
    b.setProperty (DocIds::valueType, "midi", nullptr);
    b.setProperty (DocIds::chan, 5, nullptr);
    // createCopy is deep and detached; a plain ValueTree copy would share the node and change
    // along with the document.
    const auto before = document.tree.createCopy();

    EXPECT_TRUE (swapControlsInCurrentSlot (document, 5, 20));

    // The ids stay in place while the rest changes sides.
    EXPECT_EQ ((int) a[DocIds::id], 5);
    EXPECT_EQ ((int) b[DocIds::id], 20);
    EXPECT_EQ (a[DocIds::valueType].toString(), "midi");
    EXPECT_EQ ((int) a[DocIds::chan], 5);
    EXPECT_EQ (b[DocIds::name].toString(), "Undo");
    // Control 5 had no channel to give, so control 20 must end up without the property and not
    // with the old 5 left behind.
    EXPECT_FALSE (b.hasProperty (DocIds::chan));

    EXPECT_TRUE (swapControlsInCurrentSlot (document, 5, 20));
    // Compares the whole document, so the second swap must also put back which properties were
    // absent.
    EXPECT_TRUE (document.tree.isEquivalentTo (before));
}

TEST_F (SwapControlMappings, ChangesNothingWithoutACurrentSlot)
{
    auto document = PlexaTest::makeDefaultStore();
    // Without this property the model no longer says which of its slots is current, and the swap
    // has nothing to work on.
    document.tree.getChild (0).removeProperty (DocIds::current, nullptr);
    // Gives control 40 a name, so that a swap with 41 would change the tree and be noticed.
    document.getControlTree (40, 1, 1).setProperty (DocIds::name, "A", nullptr);
    const auto before = document.tree.createCopy();

    EXPECT_FALSE (swapControlsInCurrentSlot (document, 40, 41));
    EXPECT_TRUE (document.tree.isEquivalentTo (before));
}

// --- The door every edit of a control passes ----------------------------------------------------

namespace
{
    // The default store with slot 2 of model `model` (1 the Taldo-M, 2 the Taldo-X1) current and
    // set to `daw`, the model shown.
    NsTaldo::MappingDocument documentInSlotTwo (int daw, int model = 1)
    {
        // A daw of 0 leaves the slot without a DAW. The model and the slot are made current in the
        // tree because the edit functions under test are given control ids alone and take the rest
        // from the document.
        auto document = PlexaTest::makeDefaultStore();
        document.tree.setProperty (DocIds::current, model, nullptr);
        auto modelTree = document.tree.getChild (model - 1);
        modelTree.setProperty (DocIds::current, 2, nullptr);
        modelTree.getChild (1).setProperty (DocIds::current, daw, nullptr);
        return document;
    }

    constexpr int cubase = 2, proTools = 3, taldoM = 1, taldoX1 = 2, taldoX7 = 8;
    // Control 34 is fixed under DAW 3 and free under DAW 2, so the tables use it both ways.
    constexpr int fixedInProTools = 34, transportButton = 20;
    // An extender has the eighth fader but not the ninth or its button, which makes these ids the
    // two sides of that limit.
    constexpr int ninthFader = 189, ninthFaderButton = 180, eighthFader = 188;
    constexpr int hiddenKnob = 171, controlWithoutRecord = 200;
}

// Each row asks for one kind of action on one control. mayEditControl is asked first, then
// editControl is run with a write that leaves exactly that kind, so the question and the actual
// edit must give the same answer.
TEST (ControlEditDoor, RefusesAMissingDawAFixedControlAControlTheModelLacksAndAMappingThatDoesNotFit)
{
    using K = ActionKind;
    // Most refusals differ from an accepted row in one column. A hotkey is accepted on button 40
    // but not on transport button 20, and HUI is accepted under DAW 3 but not under DAW 2.
    // Clearing, K::null, is refused too when the slot has no DAW, the control is fixed or the
    // model lacks it.
    const struct { const char* name; int model; int daw; int id; int kind; bool allowed; } cases[] = {
        { "a function on a button",             taldoM,  cubase,   40,               K::func,   true },
        { "a function on a transport button",   taldoM,  cubase,   transportButton,  K::func,   true },
        { "a function on a knob",               taldoM,  cubase,   firstKnob,        K::func,   false },
        { "a function on a fader",              taldoM,  proTools, firstFader,       K::func,   false },
        { "a key on a programmable button",     taldoM,  cubase,   152,              K::hotkey, true },
        { "a key on a knob",                    taldoM,  cubase,   firstKnob,        K::hotkey, false },
        { "a key on a transport button",        taldoM,  cubase,   transportButton,  K::hotkey, false },
        { "a wheel step on a button",           taldoM,  cubase,   33,               K::mouse,  true },
        { "a wheel step on a fader",            taldoM,  cubase,   firstFader,       K::mouse,  false },
        { "MIDI on a knob",                     taldoM,  cubase,   firstKnob,        K::midi,   true },
        { "MIDI in Pro Tools",                  taldoM,  proTools, 40,               K::midi,   false },
        { "HUI in Pro Tools",                   taldoM,  proTools, firstFader,       K::hui,    true },
        { "HUI outside Pro Tools",              taldoM,  cubase,   40,               K::hui,    false },
        { "clearing a knob",                    taldoM,  cubase,   firstKnob,        K::null,   true },
        { "no DAW in the slot",                 taldoM,  0,        40,               K::null,   false },
        { "a fixed control",                    taldoM,  proTools, fixedInProTools,  K::null,   false },
        { "a fixed control's key",              taldoM,  proTools, fixedInProTools,  K::hotkey, false },
        { "the same id outside Pro Tools",      taldoM,  cubase,   fixedInProTools,  K::hotkey, true },
        { "no such control",                    taldoM,  cubase,   227,              K::null,   false },
        { "no control 0",                       taldoM,  cubase,   0,                K::null,   false },
        { "the main unit's ninth fader",        taldoM,  cubase,   ninthFader,       K::midi,   true },
        { "the main unit's assign fader",       taldoM,  cubase,   assignFader,      K::midi,   true },
        { "a knob no model shows",              taldoM,  cubase,   hiddenKnob,       K::midi,   false },
        { "a control without a record",         taldoM,  cubase,   controlWithoutRecord, K::null, false },
        { "an extender's grid button",          taldoX1, cubase,   transportButton,  K::func,   true },
        { "an extender's eighth fader",         taldoX1, proTools, eighthFader,      K::hui,    true },
        { "an extender has no programmable button", taldoX1, cubase, 33,             K::func,   false },
        { "nor its key",                        taldoX1, cubase,   40,               K::hotkey, false },
        { "nor a ninth fader",                  taldoX1, cubase,   ninthFader,       K::midi,   false },
        { "nor the button below it",            taldoX1, cubase,   ninthFaderButton, K::midi,   false },
        { "nor an assign fader",                taldoX1, cubase,   assignFader,      K::null,   false },
        { "the last model's grid button",       taldoX7, cubase,   transportButton,  K::func,   true },
        { "the last model's eighth fader",      taldoX7, proTools, eighthFader,      K::hui,    true },
        { "the last model's programmable button", taldoX7, cubase, 40,               K::func,   false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto document = documentInSlotTwo (c.daw, c.model);
        // Taken after the set-up, so that the comparison for refused rows sees the edit's effect
        // and nothing else.
        const auto before = document.tree.createCopy();
        int writes = 0;

        // A const document can still be edited here: the handle is const, but the tree nodes
        // behind it are shared.
        EXPECT_EQ (mayEditControl (document, c.id, ActionKind (c.kind)), c.allowed);
        EXPECT_EQ (editControl (document, c.id, [&] (juce::ValueTree ctl)
                   {
                       ++writes;
                       ctl.setProperty (DocIds::valueType, actionKindName (c.kind), nullptr);
                       ctl.setProperty (DocIds::name, "Edited", nullptr);
                   }), c.allowed);

        if (c.allowed)   // the write lands in slot 2's DAW of the shown model
            EXPECT_EQ (document.getControlTree (c.id, 2, c.model)[DocIds::name].toString(), "Edited");
        else
            EXPECT_TRUE (document.tree.isEquivalentTo (before));
    }
}

// The kind that counts is the one the control holds once the write has run. A write that leaves
// valueType alone is therefore judged by the old kind: on a transport button holding a hotkey,
// even a change of type alone is refused.
TEST (ControlEditDoor, JudgesTheControlAsTheWriteLeavesIt)
{
    using K = ActionKind;

    // `held` is what the control holds before; the write leaves `left` as its kind (nullptr: the
    // write does not touch it) and sets `newId` as its id when not 0. A page would announce
    // `announced`: the door must not go by it.
    const struct { const char* name; int daw; int id; const char* held; int announced; const char* left; int newId; bool written; } cases[] = {
        { "a MIDI type chosen on a transport button left holding a key", cubase, transportButton, "hotkey", K::midi, nullptr, 0, false },
        { "a MIDI type chosen on a knob left holding a function",        cubase, firstKnob,       "func",   K::midi, nullptr, 0, false },
        { "a MIDI type chosen on a button holding a key",                cubase, 40,              "hotkey", K::midi, nullptr, 0, true },
        { "a HUI pair begun on a button left holding MIDI",              proTools, 40,            "midi",   K::hui,  nullptr, 0, false },
        { "a HUI pair begun on a button never edited",                   proTools, 40,            "nil",    K::hui,  nullptr, 0, true },
        { "a MIDI type chosen on a knob never edited",                   cubase, firstKnob,       "nil",    K::midi, nullptr, 0, true },
        { "a name making a knob's mapping a hotkey",                     cubase, firstKnob,       "midi",   K::midi, "hotkey", 0, false },
        { "a write that leaves a kind no control knows, on a knob",      cubase, firstKnob,       "midi",   K::midi, "Midi", 0, false },
        { "HUI announced, MIDI left, outside Pro Tools",                 cubase, 40,              "null",   K::hui,  "midi", 0, true },
        { "a write that moves the mapping to another control",           cubase, 40,              "null",   K::midi, "midi", 41, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto document = documentInSlotTwo (c.daw);
        // Puts the starting kind straight into the tree and not through editControl, which lets
        // the test set up states that the door itself would refuse, such as a key on a transport
        // button.
        document.getControlTree (c.id, 2, 1).setProperty (DocIds::valueType, c.held, nullptr);
        const auto before = document.tree.createCopy();

        const bool written = editControl (document, c.id, [&] (juce::ValueTree ctl)
        {
            // This change is made in every row, so a refused write has something to leave behind
            // if it reached the document.
            ctl.setProperty (DocIds::type, "cc", nullptr);
            if (c.left != nullptr)
                ctl.setProperty (DocIds::valueType, c.left, nullptr);
            if (c.newId != 0)
                ctl.setProperty (DocIds::id, c.newId, nullptr);
        });

        EXPECT_EQ (written, c.written);
        if (c.written)
            EXPECT_EQ (document.getControlTree (c.id, 2, 1)[DocIds::type].toString(), "cc");
        else
            EXPECT_TRUE (document.tree.isEquivalentTo (before));
    }
}

// Only the edited control gets lockBy here, and the edit must still reach the others of its group,
// whose ids lie 24 apart: 34, 58, 82, 106, 130. A fixed member is passed over without stopping the
// rest.
TEST (ControlEditDoor, ATiedControlHandsItsEditToEveryTiedControlTheDoorLetsThrough)
{
    // Control 58 is tied to 34, 82, 106 and 130; in Pro Tools 34 is fixed.
    const struct { const char* name; int daw; int edited; std::vector<int> written; std::vector<int> untouched; } cases[] = {
        { "Cubase",                 cubase,   58, { 34, 58, 82, 106, 130 }, { 35, 57, 59, 154 } },
        { "Pro Tools, 34 is fixed", proTools, 58, { 58, 82, 106, 130 },     { 34, 35, 57, 59 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto document = documentInSlotTwo (c.daw);
        document.getControlTree (c.edited, 2, 1).setProperty (DocIds::lockBy, 1, nullptr);
        // Taken after lockBy is set. Being a deep copy, it keeps the old state of the neighbours
        // for the last loop.
        const auto slotBefore = document.getSlotTree (2, 1).createCopy();
        int heard = 0;
        // The observer holds a reference to heard, which lives for one round of the loop, so it
        // has to be removed before the round ends.
        setControlEditObserver ([&heard] { ++heard; });

        EXPECT_TRUE (editControl (document, c.edited, [] (juce::ValueTree ctl)
        {
            ctl.setProperty (DocIds::valueType, "null", nullptr);
            ctl.setProperty (DocIds::name, "Tied", nullptr);
        }));
        setControlEditObserver ({});

        // Four or five controls were written, but the edit is announced once.
        EXPECT_EQ (heard, 1);
        for (const int id : c.written)
        {
            const auto ctl = document.getControlTree (id, 2, 1);
            EXPECT_EQ (ctl[DocIds::name].toString(), "Tied") << id;
            // The tied controls take the mapping and keep their own ids.
            EXPECT_EQ ((int) ctl[DocIds::id], id);
        }
        // Slot children are DAWs and their children are controls, both in the order of their
        // numbers from 1, hence the two subtractions. In the second row control 34 is among the
        // untouched ones.
        for (const int id : c.untouched)
            EXPECT_TRUE (document.getControlTree (id, 2, 1).isEquivalentTo (slotBefore.getChild (c.daw - 1).getChild (id - 1))) << id;
    }
}

// Follows one counter through accepted and refused calls. It must rise by one for an accepted
// edit, an accepted swap or a direct controlsRewritten, and stay where it is after a refusal.
TEST (ControlEditDoor, EveryWriteAndOnlyAWriteReachesTheObserver)
{
    int heard = 0;
    setControlEditObserver ([&heard] { ++heard; });
    const auto document = documentInSlotTwo (proTools);

    // HUI suits DAW 3, so this write passes and the count becomes 1.
    editControl (document, 40, [] (juce::ValueTree ctl) { ctl.setProperty (DocIds::valueType, "hui", nullptr); });
    EXPECT_EQ (heard, 1);
    editControl (document, fixedInProTools, clearControlMapping);
    EXPECT_EQ (heard, 1);
    // MIDI does not fit under DAW 3. The callback may run, but nothing is kept and the count stays
    // at 1.
    editControl (document, 40, [] (juce::ValueTree ctl) { ctl.setProperty (DocIds::valueType, "midi", nullptr); });
    EXPECT_EQ (heard, 1);
    // A swap changes two controls and is still announced once, which takes the count to 2.
    swapControlsInCurrentSlot (document, 40, 41);
    EXPECT_EQ (heard, 2);
    swapControlsInCurrentSlot (document, 40, fixedInProTools);
    EXPECT_EQ (heard, 2);
    controlsRewritten();
    EXPECT_EQ (heard, 3);

    // An empty function removes the observer, which would otherwise outlive the counter it refers
    // to. The call after it shows that announcing without an observer does no harm.
    setControlEditObserver ({});
    controlsRewritten();
    EXPECT_EQ (heard, 3);
}

// A swap is two edits in one, so both controls must be free and each must be able to hold what the
// other has. If either half is refused, neither control changes.
TEST (ControlEditDoor, ASwapNeedsADawAndBothControlsFreeToTakeTheOthersMapping)
{
    // The first control holds a function, the second a key.
    const struct { const char* name; int model; int daw; int first; int second; int tied; bool swaps; } cases[] = {
        { "two buttons in Cubase",            taldoM,  cubase,   40, 41,              0,  true },
        { "no DAW in the slot",               taldoM,  0,        40, 41,              0,  false },
        { "a fixed control as the target",    taldoM,  proTools, 40, fixedInProTools, 0,  false },
        { "a fixed control as the source",    taldoM,  proTools, fixedInProTools, 40, 0,  false },
        { "a button and a knob",              taldoM,  cubase,   40, firstKnob,       0,  false },
        { "a transport button taking a key",  taldoM,  cubase,   transportButton, 40, 0,  false },
        { "buttons the extender lacks",       taldoX1, cubase,   40, 41,              0,  false },
        { "a tied control as the source",     taldoM,  cubase,   40, 41,              40, false },
        { "a tied control as the target",     taldoM,  cubase,   40, 41,              41, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto document = documentInSlotTwo (c.daw, c.model);
        // setProperty returns the tree, which allows the second call to be chained. The names let
        // the result show which mapping ended up where.
        document.getControlTree (c.first, 2, c.model).setProperty (DocIds::valueType, "func", nullptr).setProperty (DocIds::name, "First", nullptr);
        document.getControlTree (c.second, 2, c.model).setProperty (DocIds::valueType, "hotkey", nullptr).setProperty (DocIds::name, "Second", nullptr);
        if (c.tied != 0)
            document.getControlTree (c.tied, 2, c.model).setProperty (DocIds::lockBy, 1, nullptr);
        // Has to follow the set-up above, or the refused rows would differ from it by the test's
        // own changes.
        const auto before = document.tree.createCopy();

        EXPECT_EQ (swapControlsInCurrentSlot (document, c.first, c.second), c.swaps);

        if (c.swaps)
            EXPECT_EQ (document.getControlTree (c.first, 2, c.model)[DocIds::name].toString(), "Second");
        else
            EXPECT_TRUE (document.tree.isEquivalentTo (before));
    }
}
