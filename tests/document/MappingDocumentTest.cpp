/*
 * Checks the tree of the mapping document (store, models, slots, modes, controls) and two ways to
 * read it. The property current leads down that tree: the store's names a model, the model's a
 * slot, the slot's a DAW, which is the id of a mode. MappingDocument finds a model by its id,
 * while the StateByPosition functions take the child at that place, and the lookup tests move
 * models or remove properties to tell the two apart. Further tests cover numbers out of range,
 * numbers held as text, and the editor-wide start values.
 */
#include <gtest/gtest.h>

#include "document/DocumentConstants.h"
#include "document/HostState.h"
#include "document/StateByPosition.h"
#include "document/Vocabularies.h"
#include "support/DocumentFixtures.h"

using namespace NsTaldo;
namespace ids = NsTaldo::DocIds;

namespace
{
    // Keeps the stored order, so one comparison of the joined names covers missing, extra and
    // misplaced properties.
    juce::StringArray propertyNames(const juce::ValueTree& t)
    {
        juce::StringArray names;
        for (int i = 0; i < t.getNumProperties(); ++i)
            names.add(t.getPropertyName(i).toString());
        return names;
    }

    // The fallback lies outside the values expected here, so a missing property fails the
    // comparison instead of passing as 0.
    int intOf(const juce::ValueTree& t, const juce::Identifier& name, int fallback = -99)
    {
        return static_cast<int>(t.getProperty(name, fallback));
    }
}

TEST(DefaultStore, HasTheFullShapeInIdOrder)
{
    const auto doc = PlexaTest::makeDefaultStore();
    const auto& root = doc.tree;

    EXPECT_EQ(propertyNames(root).joinIntoString(","), "current,ver");
    EXPECT_EQ(intOf(root, ids::current), 1);
    EXPECT_EQ(root[ids::ver].toString(), "0.23");
    ASSERT_EQ(root.getNumChildren(), 8);

    int controls = 0, modes = 0, slots = 0;

    for (int m = 0; m < 8; ++m)
    {
        const auto model = root.getChild(m);
        ASSERT_EQ(model.getType(), ids::model);
        EXPECT_EQ(propertyNames(model).joinIntoString(","), "id,current,pid");
        EXPECT_EQ(intOf(model, ids::id), m + 1);
        // The product id table counts from 0, so the model with id m + 1 takes entry m.
        EXPECT_EQ(intOf(model, ids::pid), unitProductIds[(size_t) m]);
        ASSERT_EQ(model.getNumChildren(), 3);

        for (int s = 0; s < 3; ++s, ++slots)
        {
            const auto slot = model.getChild(s);
            EXPECT_EQ(propertyNames(slot).joinIntoString(","), "id,current,daw1,daw2,daw3");
            EXPECT_EQ(intOf(slot, ids::id), s + 1);
            // 0 means that the slot has no DAW yet.
            EXPECT_EQ(intOf(slot, ids::current), 0);
            ASSERT_EQ(slot.getNumChildren(), 18);

            for (int d = 0; d < 18; ++d, ++modes)
            {
                const auto mode = slot.getChild(d);
                ASSERT_EQ(mode.getType(), ids::mode);
                EXPECT_EQ(intOf(mode, ids::id), d + 1);
                EXPECT_EQ(mode[ids::mode].toString(), dawId(d + 1));
                // Stops the test at a wrong count; otherwise the loop below would run over missing
                // children and fail on invalid trees.
                ASSERT_EQ(mode.getNumChildren(), 226);
                controls += mode.getNumChildren();

                for (int c = 0; c < 226; ++c)
                    ASSERT_EQ(intOf(mode.getChild(c), ids::id), c + 1);
            }
        }
    }

    // 8 models with 3 slots give 24, times 18 modes 432, times 226 controls 97632. The counters
    // also prove that the loops above ran to their ends.
    EXPECT_EQ(slots, 24);
    EXPECT_EQ(modes, 432);
    EXPECT_EQ(controls, 97632);
}

TEST(DefaultStore, ControlsCarryTheirPropertiesInOrderAndKindsByDaw)
{
    const auto doc = PlexaTest::makeDefaultStore();
    // Both modes are in slot 1 of model 1; child 0 is DAW 1 and child 2 is DAW 3.
    const auto bitwig = doc.tree.getChild(0).getChild(0).getChild(0);
    const auto proTools = doc.tree.getChild(0).getChild(0).getChild(2);

    EXPECT_EQ(propertyNames(bitwig.getChild(0)).joinIntoString(","), "id,kind,valueType,value,name");
    // Positions are one below ids: controls 33 and 152 have lockBy, while controls 1 and 153 do
    // without it.
    EXPECT_EQ(propertyNames(bitwig.getChild(32)).joinIntoString(","), "id,kind,valueType,value,name,lockBy");
    EXPECT_EQ(propertyNames(bitwig.getChild(151)).joinIntoString(","), "id,kind,valueType,value,name,lockBy");
    EXPECT_EQ(propertyNames(bitwig.getChild(152)).joinIntoString(","), "id,kind,valueType,value,name");

    const auto c1 = bitwig.getChild(0);
    EXPECT_EQ(c1[ids::valueType].toString(), "nil");
    EXPECT_EQ(intOf(c1, ids::value), 0);
    // The list above shows that name is present, so this finds an empty text and not a missing
    // property.
    EXPECT_TRUE(c1[ids::name].toString().isEmpty());

    auto countKind = [](const juce::ValueTree& mode, const char* kind)
    {
        int n = 0;
        for (const auto& c : mode)
            n += c[ids::kind].toString() == kind ? 1 : 0;
        return n;
    };

    // The counts differ by one knob because control 171, at position 170 below, is a knob for DAW
    // 1 and a button for DAW 3.
    EXPECT_EQ(countKind(bitwig, "knob"), 9);
    EXPECT_EQ(countKind(proTools, "knob"), 8);
    EXPECT_EQ(countKind(bitwig, "fader"), 9);
    EXPECT_EQ(countKind(proTools, "fader"), 9);
    EXPECT_EQ(proTools.getChild(170)[ids::kind].toString(), "button");
    EXPECT_EQ(bitwig.getChild(170)[ids::kind].toString(), "knob");
}

TEST(DefaultStore, RebuildKeepsTheTreeObjectAndOtherRootProperties)
{
    auto doc = PlexaTest::makeDefaultStore();
    // A ValueTree is a handle on shared data. This second handle sees the rebuild only if
    // buildDefaultStore refills the same object instead of putting a new one in doc.tree.
    const juce::ValueTree sharedHandle = doc.tree;
    doc.tree.setProperty("extra", 5, nullptr);
    doc.tree.setProperty(ids::current, 4, nullptr);
    doc.tree.getChild(0).getChild(0).setProperty(ids::current, 7, nullptr);

    doc.buildDefaultStore();

    // Equality of two ValueTrees means the same object, not equal content.
    EXPECT_EQ(sharedHandle, doc.tree);
    EXPECT_EQ(intOf(sharedHandle, ids::current), 1);
    EXPECT_EQ(intOf(sharedHandle, "extra"), 5);
    EXPECT_EQ(intOf(sharedHandle.getChild(0).getChild(0), ids::current), 0);
    EXPECT_EQ(sharedHandle.getNumChildren(), 8);
}

TEST(MappingDocumentHandle, SharesTheTreeItIsMadeOn)
{
    const auto doc = PlexaTest::makeDefaultStore();
    MappingDocument other(doc.tree);
    // The arguments are control, slot and model, so 5, 2, 3 leads to children 2, 1 and 4 of their
    // parents. The slot has no DAW, so the control comes from the first mode.
    other.getControlTree(5, 2, 3).setProperty(ids::name, "shared", nullptr);

    EXPECT_EQ(other.type, ids::store);
    EXPECT_EQ(doc.tree.getChild(2).getChild(1).getChild(0).getChild(4)[ids::name].toString(), "shared");
}

class DocumentLookups : public PlexaTest::EditorValuesTest
{
protected:
    MappingDocument doc = PlexaTest::makeDefaultStore();

    // Takes a position from 0, not an id: model(7) is the model with id 8 until a test moves it.
    juce::ValueTree model(int position) { return doc.tree.getChild(position); }
};

TEST_F(DocumentLookups, ModelIsFoundByIdEvenWhenModelsAreReordered)
{
    // Put model 8 first: the lookup by id still finds it, the position-based accessor does not.
    auto last = model(7);
    doc.tree.moveChild(7, 0, nullptr);
    last.getChild(0).setProperty(ids::current, 5, nullptr);

    EXPECT_EQ(doc.getModelTree(8), last);
    // The second argument is the slot and the third the model number. Number 1 is now the moved
    // model with DAW 5, and number 8 is the last place, now held by model 7, whose slots have no
    // DAW.
    EXPECT_EQ(StateByPosition::getDawOfSlot(doc.tree, 1, 1), 5);
    EXPECT_EQ(StateByPosition::getDawOfSlot(doc.tree, 1, 8), 0);
    EXPECT_FALSE(doc.getModelTree(9).isValid());
    EXPECT_FALSE(doc.getModelTree(0).isValid());
}

TEST_F(DocumentLookups, CurrentModelDefaultsDifferBetweenDocumentAndHost)
{
    doc.tree.removeProperty(ids::current, nullptr);
    model(0).getChild(0).setProperty(ids::current, 6, nullptr);

    // Without the store's current, -1 leads MappingDocument to model 1 and so to DAW 6, while
    // StateByPosition finds no model and answers 0. Its slot number falls back to 1.
    EXPECT_EQ(doc.getModelTree(-1), model(0));
    EXPECT_EQ(doc.getDawOfSlot(1), 6);
    EXPECT_EQ(StateByPosition::getDawOfSlot(doc.tree, 1, -1), 0);
    EXPECT_EQ(StateByPosition::getCurrentSlotNumber(doc.tree), 1);
}

TEST_F(DocumentLookups, SlotAndControlFollowCurrentValues)
{
    doc.tree.setProperty(ids::current, 2, nullptr);
    model(1).setProperty(ids::current, 3, nullptr);
    model(1).getChild(2).setProperty(ids::current, 5, nullptr);

    EXPECT_EQ(doc.getSlotTree(), model(1).getChild(2));
    EXPECT_EQ(doc.getSlotTree(1), model(1).getChild(0));
    // The slot comes first and the model second: slot 2 of model 4.
    EXPECT_EQ(doc.getSlotTree(2, 4), model(3).getChild(1));
    // DAW 5 is the mode at child 4 and control 7 is at child 6.
    EXPECT_EQ(doc.getControlTree(7), model(1).getChild(2).getChild(4).getChild(6));
    EXPECT_EQ(doc.getCurrentDaw(), 5);
    EXPECT_EQ(doc.getCurrentSlot(), 3);

    // A slot without a DAW gives the control of DAW 1.
    EXPECT_EQ(doc.getControlTree(9, 1), model(1).getChild(0).getChild(0).getChild(8));

    // Missing pieces give invalid trees, never a crash.
    EXPECT_FALSE(doc.getControlTree(227).isValid());
    EXPECT_FALSE(doc.getControlTree(0).isValid());
    EXPECT_FALSE(doc.getSlotTree(4).isValid());
    EXPECT_FALSE(doc.getControlTree(1, 0, 9).isValid());
}

TEST_F(DocumentLookups, ModelWithoutCurrentSlot)
{
    model(0).removeProperty(ids::current, nullptr);

    // The number says 0 for a missing current slot, yet getSlotTree still falls back to the first
    // slot, and the function by position reports 1.
    EXPECT_EQ(doc.getCurrentSlot(), 0);
    EXPECT_EQ(StateByPosition::getCurrentSlotNumber(doc.tree), 1);
    EXPECT_EQ(doc.getSlotTree(), model(0).getChild(0));
}

TEST_F(DocumentLookups, CurrentDawIsZeroOutsideItsRanges)
{
    struct Case { int modelCurrent; int slotDaw; int expected; };
    // A slot number outside 1 to 3 gives 0 even with a usable DAW, as in { 4, 4, 0 }; a DAW
    // outside 1 to 18 gives 0 even in a valid slot, as in { 2, 19, 0 }.
    const Case cases[] = { { 1, 18, 18 }, { 0, 4, 0 }, { 4, 4, 0 }, { -1, 4, 0 }, { 2, 19, 0 }, { 2, -3, 0 }, { 3, 0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.modelCurrent) + " " + juce::String(c.slotDaw));
        model(0).setProperty(ids::current, c.modelCurrent, nullptr);
        // The same DAW goes into all three slots, so a bad slot number wrongly turned into a real
        // slot would show as 4 instead of 0.
        for (int s = 0; s < 3; ++s)
            model(0).getChild(s).setProperty(ids::current, c.slotDaw, nullptr);

        EXPECT_EQ(doc.getCurrentDaw(), c.expected);
    }
}

TEST_F(DocumentLookups, LookupsReadTextNumbersAsLoadedFilesHoldThem)
{
    // A tree read from XML holds every number as text.
    MappingDocument loaded(juce::ValueTree::fromXml(*doc.tree.createXml()));
    loaded.tree.setProperty(ids::current, "3", nullptr);
    loaded.tree.getChild(2).setProperty(ids::current, "2", nullptr);
    loaded.tree.getChild(2).getChild(1).setProperty(ids::current, "9", nullptr);

    EXPECT_EQ(loaded.getModelTree(), loaded.tree.getChild(2));
    EXPECT_EQ(loaded.getCurrentDaw(), 9);
    EXPECT_EQ(loaded.getControlTree(4), loaded.tree.getChild(2).getChild(1).getChild(8).getChild(3));
}

TEST_F(DocumentLookups, HostSetCurrentSlotWritesTheModelAtPosition)
{
    doc.tree.setProperty(ids::current, 3, nullptr);
    // Without a model number the write goes to the store's current model, 3; the next call names
    // model 5 and leaves model 3 alone.
    StateByPosition::setCurrentSlot(doc.tree, 2);
    StateByPosition::setCurrentSlot(doc.tree, 3, 5);
    StateByPosition::setCurrentSlot(doc.tree, 3, 12);   // no such model: nothing happens

    EXPECT_EQ(intOf(model(2), ids::current), 2);
    EXPECT_EQ(intOf(model(4), ids::current), 3);
    EXPECT_EQ(StateByPosition::getCurrentSlotNumber(doc.tree), 2);

    model(2).getChild(1).setProperty(ids::current, 14, nullptr);
    EXPECT_EQ(StateByPosition::getDawOfSlot(doc.tree, 2, -1), 14);
    // There is no slot 4, and a missing slot reads as no DAW.
    EXPECT_EQ(StateByPosition::getDawOfSlot(doc.tree, 4, -1), 0);
}

TEST(SlotNumbers, ValidOnlyFromOneToThree)
{
    EXPECT_FALSE(isValidSlot(0));
    EXPECT_TRUE(isValidSlot(1));
    EXPECT_TRUE(isValidSlot(3));
    EXPECT_FALSE(isValidSlot(4));
    EXPECT_FALSE(isValidSlot(-1));
}

TEST(EditorValues, StartValues)
{
    resetEditorValues();
    EXPECT_EQ(currentProductId, 2057);
    EXPECT_EQ(currentSlotNumber, 1);
    EXPECT_EQ(slotDawNumbers, (SlotInts { 0, 0, 0 }));
    EXPECT_EQ(slotChanged, (SlotBools { false, false, false }));
    EXPECT_EQ(slotDawFlags[1], (SlotInts { 0, 1, 0 }));
    // The index counts from 0, and a product id that is not in the table gives -1.
    EXPECT_EQ(unitModelIndex(2073), 2);
    EXPECT_EQ(unitModelIndex(2000), -1);
}
