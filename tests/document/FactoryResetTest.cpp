/*
 * Checks how a document is filled from the factory tables and how the different resets put it
 * back. Tests that only read share one factory document; tests that write build their own store
 * and often compare it with an untouched twin. Records are decoded into control trees, checked
 * property by property and encoded back to bytes, so both directions are held to the same tables.
 * Models, slots, DAWs and controls are numbered from 1 and turned into child indexes by small
 * helpers. The pass over the fixed rows also reads global editor values, which have to be set
 * before it runs.
 */
#include <gtest/gtest.h>

#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/FactoryTables.h"
#include "document/HidKeyDescriptions.h"
#include "document/MappingDocument.h"
#include "support/DocumentFixtures.h"
#include "unitlink/SlotEncoder.h"

#include <vector>

using namespace NsTaldo;

namespace
{
    // One factory document shared by the tests that only read it: building one decodes every
    // record of every model, slot and DAW.
    const MappingDocument& factoryDocument()
    {
        // Const protects only the document object: a ValueTree is a handle to shared data, so
        // setProperty on a child taken from here would still change what later tests read. Tests
        // that write must start from createCopy or from a fresh default store.
        static const MappingDocument document;
        return document;
    }

    // The result is a handle into the store, not a copy, so writing to it edits the store. A
    // number out of range ends in an invalid tree, because getChild gives one for a bad index.
    juce::ValueTree modeOf (const juce::ValueTree& store, int model, int slot, int daw)
    {
        return store.getChild (model - 1).getChild (slot - 1).getChild (daw - 1);
    }

    // Controls lie under a mode in id order, so id 171 is child 170. The defaults of model 1 and
    // slot 1 suit the factory document, whose models and slots are shown to be alike by a test
    // below.
    juce::ValueTree controlOf (const juce::ValueTree& store, int daw, int id, int model = 1, int slot = 1)
    {
        return modeOf (store, model, slot, daw).getChild (id - 1);
    }

    using Properties = std::vector<std::pair<const char*, juce::var>>;

    // The controls of every mode that differ from the same mode of a reference document.
    std::vector<int> changedControls (const juce::ValueTree& mode, const juce::ValueTree& reference)
    {
        // Compares position by position and reports ids from 1, so a difference at child 170 comes
        // back as 171. Properties of the mode itself, such as its key, are not compared.
        std::vector<int> ids;
        for (int i = 0; i < mode.getNumChildren(); ++i)
            if (! mode.getChild (i).isEquivalentTo (reference.getChild (i)))
                ids.push_back (i + 1);
        return ids;
    }

    class FactoryResetTest : public PlexaTest::EditorValuesTest {};
}

TEST_F (FactoryResetTest, DecodesTheFactoryRecordsIntoControls)
{
    // A row lists just the properties it wants checked; the rest of the control is not looked at.
    // The same id can decode to different kinds: control 171 is a MIDI knob on DAW 1 and a
    // function button with no name on DAW 3.
    const struct { int daw, id; Properties expected; } cases[] = {
        { 1, 1,   { { "valueType", "func" }, { "value", 0 }, { "name", "REC 1" }, { "type", "nil" }, { "chan", 0 },
                    { "kind", "button" } } },
        { 1, 61,  { { "valueType", "midi" }, { "type", "note" }, { "chan", 2 }, { "value", 54 },
                    { "name", "Dupli- cate" }, { "lockBy", 0 } } },
        { 1, 163, { { "valueType", "midi" }, { "type", "cc" }, { "chan", 1 }, { "value", 16 }, { "rotate", 2 },
                    { "down", 1 }, { "name", "" }, { "kind", "knob" } } },
        { 1, 171, { { "valueType", "midi" }, { "type", "cc" }, { "value", 0x3C }, { "down", 0x41 }, { "kind", "knob" } } },
        { 1, 181, { { "valueType", "midi" }, { "type", "pitch" }, { "chan", 1 }, { "value", 0 }, { "kind", "fader" } } },
        { 1, 189, { { "valueType", "midi" }, { "type", "pitch" }, { "chan", 9 } } },
        { 1, 105, { { "valueType", "hotkey" }, { "value", 30 }, { "key", 30 }, { "keyName", "1" }, { "ctrl", false },
                    { "shift", false }, { "alt", false }, { "cmd", false }, { "name", "Pointer" } } },
        { 1, 118, { { "valueType", "hotkey" }, { "key", 10 }, { "keyName", "G" }, { "ctrl", true }, { "shift", true },
                    { "name", "Ungroup" } } },
        { 1, 63,  { { "valueType", "null" }, { "value", 0 }, { "name", "" }, { "val1", -1 } } },
        { 14, 1,  { { "valueType", "func" }, { "name", "REC 1" } } },
        { 3, 1,   { { "valueType", "func" }, { "value", 97 }, { "name", "REC 1" }, { "val1", 0 }, { "val2", 71 },
                    { "diyNameQ", 0 } } },
        { 3, 105, { { "valueType", "hotkey" }, { "key", 58 }, { "keyName", "F1" }, { "value", 64 }, { "name", "Shuffle" } } },
        { 3, 34,  { { "valueType", "func" }, { "value", 0 }, { "name", "Plug-in*" }, { "val1", -1 }, { "val2", -1 } } },
        { 3, 35,  { { "valueType", "func" }, { "value", 59 }, { "name", "Plug-in Assign*" }, { "val1", 28 }, { "val2", 65 } } },
        { 3, 161, { { "valueType", "func" }, { "value", 62 }, { "name", "User A" }, { "val1", 29 }, { "val2", 0 } } },
        { 3, 180, { { "valueType", "func" }, { "value", 64 }, { "name", "touchM" } } },
        { 3, 181, { { "valueType", "hui" }, { "value", 0 }, { "name", "Volume 1" }, { "val1", 32 }, { "val2", 0 },
                    { "kind", "fader" } } },
        { 3, 189, { { "valueType", "hui" }, { "value", 8 }, { "name", "volumeM" } } },
        { 3, 163, { { "valueType", "hui" }, { "value", 0 }, { "name", "Pan 1" }, { "val1", 64 }, { "val2", 0 },
                    { "kind", "knob" } } },
        { 3, 171, { { "kind", "button" }, { "valueType", "func" }, { "value", 0 }, { "name", "" } } },
        { 3, 140, { { "valueType", "null" }, { "value", 0 }, { "name", "" } } },
    };

    for (auto& c : cases)
    {
        const auto control = controlOf (factoryDocument().tree, c.daw, c.id);
        for (auto& [property, value] : c.expected)
        {
            SCOPED_TRACE ("DAW " + juce::String (c.daw) + " control " + juce::String (c.id) + " " + property);
            // Asserted first so that a missing property is told apart from a wrong value. A gap
            // ends the test, while a wrong value is reported and the loop goes on.
            ASSERT_TRUE (control.hasProperty (property));
            EXPECT_EQ (control[property], value);
        }
    }
}

TEST_F (FactoryResetTest, NewDocumentHoldsTheSameFactoryMappingInEveryModelAndSlot)
{
    const auto& store = factoryDocument().tree;
    EXPECT_EQ ((int) store["current"], 1);

    for (int daw = 1; daw <= dawCount; ++daw)
    {
        // Model 1, slot 1 is the yardstick for its DAW; the mode key is checked against dawId
        // separately, since equal modes could all carry the same wrong key.
        const auto reference = modeOf (store, 1, 1, daw);
        EXPECT_EQ (reference["mode"].toString(), dawId (daw));

        for (int model = 1; model <= modelCount; ++model)
            for (int slot = 1; slot <= 3; ++slot)
                ASSERT_TRUE (modeOf (store, model, slot, daw).isEquivalentTo (reference))
                    << "model " << model << " slot " << slot << " DAW " << daw;
    }

    for (int slot = 1; slot <= 3; ++slot)
    {
        // In a new document the flags form a diagonal: slot 1 has only daw1 set, slot 2 only daw2,
        // slot 3 only daw3. They are read here from model 5. A current of 0 means that no DAW is
        // chosen yet.
        const auto slotTree = store.getChild (4).getChild (slot - 1);
        EXPECT_EQ ((int) slotTree["daw1"], slot == 1 ? 1 : 0);
        EXPECT_EQ ((int) slotTree["daw2"], slot == 2 ? 1 : 0);
        EXPECT_EQ ((int) slotTree["daw3"], slot == 3 ? 1 : 0);
        EXPECT_EQ ((int) slotTree["current"], 0);
    }

    // Controls without a record stay untouched; every other control is decoded.
    for (int daw = 1; daw <= dawCount; ++daw)
        for (int id = 1; id <= controlCount; ++id)
            ASSERT_EQ (controlOf (store, daw, id)["valueType"].toString() == "nil", id >= 192) << daw << "/" << id;
}

TEST_F (FactoryResetTest, NewDocumentEqualsTheDefaultStoreAfterAFullReset)
{
    // A new document decodes each DAW once and copies it; it must be exactly what the full reset
    // of the default store gives, properties in the same order.
    MappingDocument reset (juce::ValueTree { "store" });
    // The reset decodes into controls that already exist, so the bare tree needs its structure
    // first. Passing false asks for every record, where true would limit the pass to the fixed
    // rows.
    reset.buildDefaultStore();
    reset.resetAllToFactory (false);

    EXPECT_TRUE (factoryDocument().tree.isEquivalentTo (reset.tree));
    // isEquivalentTo does not mind the order of properties, but the XML text does, so this second
    // check is the one that holds the order.
    EXPECT_EQ (factoryDocument().tree.toXmlString(), reset.tree.toXmlString());
}

TEST_F (FactoryResetTest, FactoryControlsEncodeBackToTheirRecords)
{
    // What the document says must be what the unit gets: encoding the factory controls gives the
    // factory records again (with the slot index written into the MIDI and none records).
    for (int daw = 1; daw <= dawCount; ++daw)
    {
        const auto* factory = factoryRecordsOf (daw);
        // Stops at 191 because controls from 192 on have no record. The id is not the row in the
        // table, so controlRecordIndex has to translate it.
        for (int id = 1; id <= 191; ++id)
        {
            const auto row = controlRecordIndex (id);
            auto expected = factory[row];
            const int slotIndex = 2;
            // Bits 4 to 6 of the first byte decide whether the slot index goes into the upper
            // half. With slot index 2, a byte of 0x1B becomes 0x2B, keeping its lower half, while
            // 0x40 is above the limit and stays as it is.
            if ((expected.bytes[0] & 0x70) <= 0x30)
                expected.bytes[0] = (juce::uint8) ((slotIndex << 4) | (expected.bytes[0] & 0x0F));

            // Encoding starts from the expected record, so a byte the encoder leaves alone
            // compares equal and the test is about the bytes it writes. The copy is taken before
            // the two exceptions below, so their values are not handed to the encoder in advance.
            auto encoded = expected;
            encodeControlRecord (encoded, controlOf (factoryDocument().tree, daw, id), id, slotIndex, daw);

            // The all-zero Pro Tools records are functions without a HUI switch: only their kind
            // bytes are written.
            if (daw == proToolsDaw && (id == 34 || id == 46 || id == 74))
            {
                // With slot index 2 this is 0x2B. The bytes after the second keep the zeros of the
                // record.
                expected.bytes[0] = (juce::uint8) ((slotIndex << 4) | 0x0B);
                expected.bytes[1] = 0xB0;
            }

            // Control 190 is a button: its controller goes out with the value 0x7F once encoded.
            if (daw != proToolsDaw && id == 190)
                expected.bytes[3] = 0x7F;

            EXPECT_TRUE (encoded == expected) << "DAW " << daw << " control " << id;
        }
    }
}

TEST_F (FactoryResetTest, FixedRowsPassRewritesOnlyTheFixedControlsAndTheSlotFlags)
{
    auto document = PlexaTest::makeDefaultStore();
    const auto untouched = PlexaTest::makeDefaultStore();

    // Both globals are inputs of the pass and must be set before it: the shown product decides the
    // current model, here 4, and the flags are copied into the slots.
    currentProductId = 2074;
    slotDawFlags = { { { 0, 1, 1 }, { 1, 0, 0 }, { 1, 1, 1 } } };
    document.resetAllToFactory (true);

    EXPECT_EQ ((int) document.tree["current"], 4);
    for (int model = 1; model <= modelCount; ++model)
    {
        for (int slot = 1; slot <= 3; ++slot)
        {
            const auto slotTree = document.tree.getChild (model - 1).getChild (slot - 1);
            // The flags go to every model, not just the shown one. Slot 2 has { 1, 0, 0 }, so its
            // daw1 must be 1 and its daw3 0 in each of them.
            EXPECT_EQ ((int) slotTree["daw1"], slotDawFlags[(size_t) slot - 1][0]);
            EXPECT_EQ ((int) slotTree["daw3"], slotDawFlags[(size_t) slot - 1][2]);

            // An exact list catches both mistakes: a fixed row that was missed and an ordinary
            // control that was touched.
            for (int daw = 1; daw <= dawCount; ++daw)
                ASSERT_EQ (changedControls (modeOf (document.tree, model, slot, daw), modeOf (untouched.tree, model, slot, daw)),
                           (std::vector<int> { 171, 191 })) << model << "/" << slot << "/" << daw;
        }
    }

    // The fixed controls now say what a full reset says.
    for (int daw : { 1, 3, 18 })
        for (int id : { 171, 191 })
            EXPECT_TRUE (controlOf (document.tree, daw, id, 6, 2).isEquivalentTo (controlOf (factoryDocument().tree, daw, id)));
}

TEST_F (FactoryResetTest, FixedRowsPassKeepsTheUsersEdits)
{
    // The copy is needed because wrapping the shared tree would carry the edits below into the
    // factory document that other tests read.
    auto document = MappingDocument (factoryDocument().tree.createCopy());
    auto edited = controlOf (document.tree, 5, 40, 1, 2);
    edited.setProperty ("name", "Mine", nullptr);
    edited.setProperty ("valueType", "midi", nullptr);
    auto jog = controlOf (document.tree, 5, 171, 1, 2);
    jog.setProperty ("name", "Mine", nullptr);

    document.resetAllToFactory (true);

    // These handles were taken before the reset and see its result only because it rewrites
    // controls in place. Control 40 is ordinary and keeps its edits; control 171 is a fixed row
    // and loses its name.
    EXPECT_EQ (edited["name"].toString(), "Mine");
    EXPECT_EQ (edited["valueType"].toString(), "midi");
    EXPECT_EQ (jog["name"].toString(), "");
}

TEST_F (FactoryResetTest, AnUnknownShownProductMakesTheMainUnitCurrent)
{
    auto document = PlexaTest::makeDefaultStore();
    // Starting from 7 shows that the pass really writes the 1; a value that was 1 already would
    // prove nothing.
    document.tree.setProperty ("current", 7, nullptr);
    currentProductId = 2000;
    document.resetAllToFactory (true);
    EXPECT_EQ ((int) document.tree["current"], 1);
}

TEST_F (FactoryResetTest, ResetOfTheCurrentDawTouchesOnlyThatMode)
{
    auto document = PlexaTest::makeDefaultStore();
    const auto untouched = PlexaTest::makeDefaultStore();
    // The target is found through three levels of current: the root names model 2, that model
    // names slot 3, and that slot names DAW 6. The child indexes are one lower than these numbers.
    document.tree.setProperty ("current", 2, nullptr);
    document.tree.getChild (1).setProperty ("current", 3, nullptr);
    document.tree.getChild (1).getChild (2).setProperty ("current", 6, nullptr);

    document.resetCurrentToFactory();

    for (int model = 1; model <= modelCount; ++model)
        for (int slot = 1; slot <= 3; ++slot)
            for (int daw = 1; daw <= dawCount; ++daw)
            {
                const auto changed = changedControls (modeOf (document.tree, model, slot, daw),
                                                      modeOf (untouched.tree, model, slot, daw));
                // A default store holds controls that are not decoded, so a full reset of one mode
                // shows up as 191 changes, one for each control with a record. Every other mode
                // must show none.
                ASSERT_EQ (changed.size(), (model == 2 && slot == 3 && daw == 6) ? 191u : 0u)
                    << model << "/" << slot << "/" << daw;
            }

    EXPECT_TRUE (modeOf (document.tree, 2, 3, 6).isEquivalentTo (modeOf (factoryDocument().tree, 1, 1, 6)));
    // Slot flags and the shown model stay as they were.
    EXPECT_EQ ((int) document.tree["current"], 2);
    EXPECT_EQ ((int) document.tree.getChild (1).getChild (2)["daw3"], 0);
}

TEST_F (FactoryResetTest, ResetOfTheCurrentDawDoesNothingWithoutAValidSlotAndDaw)
{
    const auto untouched = PlexaTest::makeDefaultStore();
    // Each row breaks one link of the chain: no DAW, no slot, a fourth slot, a model past the
    // last, and DAW 19 where 18 is the highest.
    const struct { int rootCurrent, modelCurrent, slotDaw; } cases[] = {
        { 1, 1, 0 }, { 1, 0, 5 }, { 1, 4, 5 }, { 9, 1, 5 }, { 1, 1, 19 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rootCurrent) + " " + juce::String (c.modelCurrent) + " " + juce::String (c.slotDaw));
        auto document = PlexaTest::makeDefaultStore();
        document.tree.setProperty ("current", c.rootCurrent, nullptr);
        document.tree.getChild (0).setProperty ("current", c.modelCurrent, nullptr);
        document.tree.getChild (0).getChild (0).setProperty ("current", c.slotDaw, nullptr);
        // The bad numbers go into the expected copy too, so equality shows that the reset neither
        // fills a control nor corrects the numbers.
        auto expected = untouched.tree.createCopy();
        expected.setProperty ("current", c.rootCurrent, nullptr);
        expected.getChild (0).setProperty ("current", c.modelCurrent, nullptr);
        expected.getChild (0).getChild (0).setProperty ("current", c.slotDaw, nullptr);

        document.resetCurrentToFactory();
        EXPECT_TRUE (document.tree.isEquivalentTo (expected));
    }
}

TEST_F (FactoryResetTest, OneDawOfOneSlotIgnoresSlotsAndDawsOutOfRange)
{
    auto document = PlexaTest::makeDefaultStore();
    const auto untouched = PlexaTest::makeDefaultStore();
    const auto model = document.tree.getChild (0);

    // Tries 0 and one past the end for slot and DAW in turn. The calls share one document, so a
    // single comparison after the loop covers all four.
    for (auto [slot, daw] : { std::pair { 0, 1 }, { 4, 1 }, { 1, 0 }, { 1, 19 } })
        document.resetControlsToFactory (model, slot, daw, false);
    EXPECT_TRUE (document.tree.isEquivalentTo (untouched.tree));

    // A mode without its key gets it back.
    auto mode = modeOf (document.tree, 1, 2, 9);
    // The handle refers to the node inside the document, so it sees the key come back. The last
    // check shows that the controls were decoded as well.
    mode.removeProperty ("mode", nullptr);
    document.resetControlsToFactory (model, 2, 9, false);
    EXPECT_EQ (mode["mode"].toString(), "fl-studio");
    EXPECT_EQ (controlOf (document.tree, 9, 1, 1, 2)["valueType"].toString(), "func");
}

TEST_F (FactoryResetTest, HotkeysCarryTheirKeyTextAndButtonsTheirDefaultNames)
{
    const auto& store = factoryDocument().tree;
    for (int daw = 1; daw <= dawCount; ++daw)
    {
        for (int id = 33; id <= 152; ++id)
        {
            SCOPED_TRACE ("DAW " + juce::String (daw) + " control " + juce::String (id));
            const auto control = controlOf (store, daw, id);
            EXPECT_EQ ((int) control["lockBy"], 0);

            if (control["valueType"].toString() == "hotkey")
            {
                // The text follows key, not value, and the two can differ: control 105 of DAW 3
                // has key 58, shown as F1, and value 64.
                EXPECT_EQ (control["keyName"].toString(), hidKeyDescription (control["key"]));
            }

            if (id >= 57)
            {
                // Default names come in blocks of 96 for each DAW, covering ids 57 to 152. Control
                // 61 of DAW 1 is index 4 and control 57 of DAW 2 is index 96; ids below 57 would
                // reach into the previous block. An empty default makes no claim about the
                // control's name.
                const auto defaultName = dawButtonDefaultName ((daw - 1) * 96 + id - 57);
                if (defaultName.isNotEmpty())
                {
                    EXPECT_EQ (control["name"].toString(), defaultName);
                }
            }
        }
    }
}
