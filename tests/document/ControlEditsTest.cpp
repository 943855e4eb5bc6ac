#include <gtest/gtest.h>

#include "document/ControlEdits.h"
#include "document/DocumentIds.h"
#include "support/DocumentFixtures.h"

using namespace NsTaldo;

namespace
{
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

TEST (ClearControlMapping, KeepsOnlyTheUsersOwnNameOfAMidiMessageAndTheLabelOfAnEmptyAction)
{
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
        EXPECT_TRUE ((bool) control[DocIds::diyNameQ] == c.ownName);
    }

    // Without the mark (as in files of other versions) a name counts as made from the message.
    auto unmarked = makeControl (40, "midi", "CC 7");
    clearControlMapping (unmarked);
    EXPECT_EQ (unmarked[DocIds::name].toString(), "");
}

TEST (ClearControlMapping, LeavesAControlThatDoesNothing)
{
    auto control = makeControl (40, "hotkey", "Undo");
    control.setProperty (DocIds::lockBy, 2, nullptr);
    control.setProperty (DocIds::diyNameQ, 1, nullptr);
    control.setProperty (DocIds::ctrl, 1, nullptr);
    control.setProperty (DocIds::key, 29, nullptr);
    control.setProperty (DocIds::keyName, "Z", nullptr);

    clearControlMapping (control);

    const std::pair<const char*, juce::var> expected[] = {
        { "id", 40 }, { "kind", "button" }, { "valueType", "null" }, { "value", 0 }, { "name", "" },
        { "ctrl", 0 }, { "shift", 0 }, { "alt", 0 }, { "cmd", 0 }, { "key", 0 }, { "keyName", "" },
        { "type", "nil" }, { "chan", 0 }, { "rotate", 0 }, { "val1", -1 }, { "val2", -1 },
        { "lockBy", 2 }, { "diyNameQ", 1 },
    };
    for (auto& [property, value] : expected)
        EXPECT_TRUE (control[property] == value) << property;
    EXPECT_EQ (control.getNumProperties(), (int) std::size (expected));

    // An invalid handle is left alone.
    clearControlMapping (juce::ValueTree());
}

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

class SwapControlMappings : public PlexaTest::EditorValuesTest {};

TEST_F (SwapControlMappings, ExchangesTwoControlsOfTheCurrentSlotAndSwappingBackRestoresThem)
{
    auto document = PlexaTest::makeDefaultStore();
    document.tree.setProperty (DocIds::current, 2, nullptr);
    auto model = document.tree.getChild (1);
    model.setProperty (DocIds::current, 3, nullptr);
    model.getChild (2).setProperty (DocIds::current, 7, nullptr);

    auto a = document.getControlTree (40, 3, 2);
    auto b = document.getControlTree (90, 3, 2);
    a.setProperty (DocIds::valueType, "hotkey", nullptr);
    a.setProperty (DocIds::name, "Undo", nullptr);
    b.setProperty (DocIds::valueType, "midi", nullptr);
    b.setProperty (DocIds::chan, 5, nullptr);
    const auto before = document.tree.createCopy();

    swapControlMappings (document, 40, 90);

    EXPECT_EQ ((int) a[DocIds::id], 40);
    EXPECT_EQ ((int) b[DocIds::id], 90);
    EXPECT_EQ (a[DocIds::valueType].toString(), "midi");
    EXPECT_EQ ((int) a[DocIds::chan], 5);
    EXPECT_EQ (b[DocIds::name].toString(), "Undo");
    EXPECT_FALSE (b.hasProperty (DocIds::chan));

    swapControlMappings (document, 40, 90);
    EXPECT_TRUE (document.tree.isEquivalentTo (before));
}

TEST_F (SwapControlMappings, ChangesNothingWithoutACurrentSlot)
{
    auto document = PlexaTest::makeDefaultStore();
    document.tree.getChild (0).removeProperty (DocIds::current, nullptr);
    document.getControlTree (40, 1, 1).setProperty (DocIds::name, "A", nullptr);
    const auto before = document.tree.createCopy();

    swapControlMappings (document, 40, 41);
    EXPECT_TRUE (document.tree.isEquivalentTo (before));
}

// --- The door every edit of a control passes ----------------------------------------------------

namespace
{
    // The default store with model 1's slot 2 current and set to `daw`.
    NsTaldo::MappingDocument documentInSlotTwo (int daw)
    {
        auto document = PlexaTest::makeDefaultStore();
        auto model = document.tree.getChild (0);
        model.setProperty (DocIds::current, 2, nullptr);
        model.getChild (1).setProperty (DocIds::current, daw, nullptr);
        return document;
    }

    constexpr int cubase = 2, proTools = 3;
    constexpr int firstKnob = 0xA3, firstFader = 181, fixedInProTools = 34, transportButton = 20;
}

TEST (ControlEditDoor, RefusesAMissingDawAFixedControlAndAMappingThatDoesNotFit)
{
    using K = ActionKind;
    const struct { const char* name; int daw; int id; int kind; bool allowed; } cases[] = {
        { "a function on a button",             cubase,   40,              K::func,   true },
        { "a function on a transport button",   cubase,   transportButton, K::func,   true },
        { "a function on a knob",               cubase,   firstKnob,       K::func,   false },
        { "a function on a fader",              proTools, firstFader,      K::func,   false },
        { "a key on a programmable button",     cubase,   152,             K::hotkey, true },
        { "a key on a knob",                    cubase,   firstKnob,       K::hotkey, false },
        { "a key on a transport button",        cubase,   transportButton, K::hotkey, false },
        { "a wheel step on a button",           cubase,   33,              K::mouse,  true },
        { "a wheel step on a fader",            cubase,   firstFader,      K::mouse,  false },
        { "MIDI on a knob",                     cubase,   firstKnob,       K::midi,   true },
        { "MIDI in Pro Tools",                  proTools, 40,              K::midi,   false },
        { "HUI in Pro Tools",                   proTools, firstFader,      K::hui,    true },
        { "HUI outside Pro Tools",              cubase,   40,              K::hui,    false },
        { "clearing a knob",                    cubase,   firstKnob,       K::null,   true },
        { "no DAW in the slot",                 0,        40,              K::null,   false },
        { "a fixed control",                    proTools, fixedInProTools, K::null,   false },
        { "a fixed control's key",              proTools, fixedInProTools, K::hotkey, false },
        { "the same id outside Pro Tools",      cubase,   fixedInProTools, K::hotkey, true },
        { "no such control",                    cubase,   227,             K::null,   false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto document = documentInSlotTwo (c.daw);
        const auto before = document.tree.createCopy();
        int writes = 0;

        EXPECT_EQ (mayEditControl (document, c.id, ActionKind (c.kind)), c.allowed);
        EXPECT_EQ (editControl (document, c.id, ActionKind (c.kind), [&] (juce::ValueTree ctl)
                   {
                       ++writes;
                       ctl.setProperty (DocIds::name, "Edited", nullptr);
                   }), c.allowed);

        EXPECT_EQ (writes, c.allowed ? 1 : 0);
        if (c.allowed)   // the write lands in slot 2's DAW
            EXPECT_EQ (document.getControlTree (c.id, 2, 1)[DocIds::name].toString(), "Edited");
        else
            EXPECT_TRUE (document.tree.isEquivalentTo (before));
    }
}

TEST (ControlEditDoor, EveryWriteAndOnlyAWriteReachesTheObserver)
{
    int heard = 0;
    setControlEditObserver ([&heard] { ++heard; });
    const auto document = documentInSlotTwo (proTools);

    editControl (document, 40, ActionKind (ActionKind::hui), [] (juce::ValueTree) {});
    EXPECT_EQ (heard, 1);
    editControl (document, fixedInProTools, ActionKind (ActionKind::null), clearControlMapping);
    EXPECT_EQ (heard, 1);
    swapControlsInCurrentSlot (document, 40, 41);
    EXPECT_EQ (heard, 2);
    swapControlsInCurrentSlot (document, 40, fixedInProTools);
    EXPECT_EQ (heard, 2);
    controlsRewritten();
    EXPECT_EQ (heard, 3);

    setControlEditObserver ({});
    controlsRewritten();
    EXPECT_EQ (heard, 3);
}

TEST (ControlEditDoor, ASwapNeedsADawAndBothControlsFreeToTakeTheOthersMapping)
{
    const struct { const char* name; int daw; int first; int second; bool swaps; } cases[] = {
        { "two buttons in Cubase",         cubase,   40, 41,              true },
        { "no DAW in the slot",            0,        40, 41,              false },
        { "a fixed control as the target", proTools, 40, fixedInProTools, false },
        { "a fixed control as the source", proTools, fixedInProTools, 40, false },
        { "a button and a knob",           cubase,   40, firstKnob,       false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto document = documentInSlotTwo (c.daw);
        document.getControlTree (c.first, 2, 1).setProperty (DocIds::valueType, "func", nullptr).setProperty (DocIds::name, "First", nullptr);
        document.getControlTree (c.second, 2, 1).setProperty (DocIds::valueType, "hotkey", nullptr).setProperty (DocIds::name, "Second", nullptr);
        const auto before = document.tree.createCopy();

        EXPECT_EQ (swapControlsInCurrentSlot (document, c.first, c.second), c.swaps);

        if (c.swaps)
            EXPECT_EQ (document.getControlTree (c.first, 2, 1)[DocIds::name].toString(), "Second");
        else
            EXPECT_TRUE (document.tree.isEquivalentTo (before));
    }
}
