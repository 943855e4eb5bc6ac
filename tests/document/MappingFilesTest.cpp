/*
 * Saves and loads mapping files through a HostState, then checks the document, the editor-wide
 * values and the files. The last argument of saveMappingFile and loadMappingFile chooses between
 * the whole document and the one DAW of the shown slot, so the tests set the current model and
 * slot first. A whole load puts a new tree in HostState but keeps the number of the shown model; a
 * single load changes only the current slot. An accepted load also updates currentSlotNumber,
 * slotDawNumbers and slotChanged, while a refused one gives a fixed message and leaves everything
 * as it was.
 */
#include <gtest/gtest.h>

#include "document/DocumentConstants.h"
#include "document/HostState.h"
#include "document/MappingDocument.h"
#include "document/MappingFiles.h"
#include "support/DocumentFixtures.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

using namespace NsTaldo;
namespace ids = NsTaldo::DocIds;

namespace
{
    const juce::String loadFailure = "Could not load mapping data!";

    using PlexaTest::slotAt;
}

class MappingFilesTest : public PlexaTest::EditorValuesTest
{
protected:
    PlexaTest::TempFolder folder;
    HostState hs { PlexaTest::makeDefaultStore().tree };

    // Shows model m with slot s current.
    void show(int model, int slot)
    {
        hs.state.setProperty(ids::current, model, nullptr);
        hs.state.getChild(model - 1).setProperty(ids::current, slot, nullptr);
    }

    juce::File writeText(const juce::String& name, const juce::String& text)
    {
        auto f = folder.file(name);
        f.replaceWithText(text);
        return f;
    }
};

TEST_F(MappingFilesTest, WholeDocumentRoundTripGivesAnIdenticalTreeAndFile)
{
    hs.state = MappingDocument().tree;   // the factory document
    // Must be a deep copy: a plain ValueTree copy would be one more handle on the same data.
    const auto original = hs.state.createCopy();
    const auto file = folder.file("all.plexa");
    ASSERT_TRUE(saveMappingFile(hs, file, false).wasOk());

    const auto text = file.loadFileAsString();
    // Two line ends follow the header, and the attributes come in the order of the tree's
    // properties.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<store current=\"1\" ver=\"0.23\">"));

    hs.state = MappingDocument(juce::ValueTree(ids::store)).tree;   // something else in memory
    // A whole load keeps the shown model's number from memory. It has to be 1, as in the factory
    // document, or the comparison below would fail on that property alone.
    hs.state.setProperty(ids::current, 1, nullptr);
    ASSERT_TRUE(loadMappingFile(hs, file, false).wasOk());

    EXPECT_TRUE(hs.state.isEquivalentTo(original));

    const auto again = folder.file("again.plexa");
    ASSERT_TRUE(saveMappingFile(hs, again, false).wasOk());
    EXPECT_EQ(again.loadFileAsString(), text);
}

TEST_F(MappingFilesTest, WholeLoadKeepsTheShownModelAndTakesSlotsFromTheFile)
{
    auto fileState = PlexaTest::skeletonDocument();
    // Differs from the model shown in memory, so the 3 found after the load cannot come from the
    // file.
    fileState.setProperty(ids::current, 6, nullptr);
    fileState.getChild(2).setProperty(ids::current, 2, nullptr);
    slotAt(fileState, 3, 1).setProperty(ids::current, 7, nullptr);
    slotAt(fileState, 3, 2).removeProperty(ids::current, nullptr);   // counts as DAW 1
    slotAt(fileState, 3, 3).setProperty(ids::current, 0, nullptr);
    // A whole document is accepted only if the shown model holds a control, and this mode brings
    // them.
    slotAt(fileState, 3, 1).appendChild(MappingDocument::createDefaultMode(7), nullptr);
    const auto file = folder.file("doc.plexa");
    ASSERT_TRUE(fileState.createXml()->writeTo(file));

    show(3, 1);
    // Keeps a handle on the old tree; the inequality below then shows that the load replaced the
    // object and did not edit it in place.
    const auto before = hs.state;
    ASSERT_TRUE(loadMappingFile(hs, file, false).wasOk());

    EXPECT_NE(hs.state, before);
    EXPECT_EQ(static_cast<int>(hs.state[ids::current]), 3);
    EXPECT_EQ(currentSlotNumber, 2);
    // 7 is read from the file, 1 stands in for the removed property, and an explicit 0 stays 0.
    EXPECT_EQ(slotDawNumbers, (SlotInts { 7, 1, 0 }));
    // A whole load marks every slot as changed, even slot 3, which has no DAW.
    EXPECT_EQ(slotChanged, (SlotBools { true, true, true }));
}

TEST_F(MappingFilesTest, SingleDawLoadsIntoAnotherSlotAndSwitchesItsDaw)
{
    show(1, 2);
    auto source = slotAt(hs.state, 1, 2);
    source.setProperty(ids::current, 5, nullptr);
    // Child 4 is the mode of DAW 5 and child 9 its control 10; the name marks the data so that it
    // can be recognised in the target slot.
    source.getChild(4).getChild(9).setProperty(ids::name, "Saved", nullptr);
    const auto file = folder.file("live.taldom-daw");
    ASSERT_TRUE(saveMappingFile(hs, file, true).wasOk());
    EXPECT_TRUE(file.loadFileAsString().contains("<mode id=\"5\" mode=\"live\">"));

    // The load goes to the slot that is current at that moment, not to the one the file was saved
    // from.
    show(1, 3);
    ASSERT_TRUE(loadMappingFile(hs, file, true).wasOk());

    const auto target = slotAt(hs.state, 1, 3);
    EXPECT_EQ(static_cast<int>(target[ids::current]), 5);
    // Still 18, because the loaded mode took the place of the mode with the same id instead of
    // being added.
    EXPECT_EQ(target.getNumChildren(), 18);
    EXPECT_EQ(target.getChild(4).getChild(9)[ids::name].toString(), "Saved");
    EXPECT_TRUE(target.getChild(4).isEquivalentTo(source.getChild(4)));
    EXPECT_EQ(currentSlotNumber, 3);
    // Slot 2 has DAW 5 in the document, yet its entry stays 0: a single load refreshes the entries
    // of the target slot alone.
    EXPECT_EQ(slotDawNumbers, (SlotInts { 0, 0, 5 }));
    EXPECT_EQ(slotChanged, (SlotBools { false, false, true }));
}

TEST_F(MappingFilesTest, SingleDawWithAnUnknownIdIsAppended)
{
    show(2, 1);
    // The factory ids end at 18, so no mode in the slot can be replaced by id 19.
    const auto file = writeText("odd.taldom-daw", "<mode id=\"19\" mode=\"other\"><ctl id=\"1\"/></mode>");
    ASSERT_TRUE(loadMappingFile(hs, file, true).wasOk());

    const auto slot = slotAt(hs.state, 2, 1);
    EXPECT_EQ(slot.getNumChildren(), 19);
    EXPECT_EQ(slot.getChild(18)[ids::mode].toString(), "other");
    // The document keeps the file's 19; only the values derived from it, checked below, are
    // brought into range.
    EXPECT_EQ(static_cast<int>(slot[ids::current]), 19);

    // DAW 19 names no factory table and no unit DAW: the slot counts as having none, but is changed.
    EXPECT_EQ(slotDawNumbers[0], 0);
    EXPECT_TRUE(slotChanged[0]);
    EXPECT_EQ(MappingDocument(hs.state).getCurrentDaw(), 0);
}

TEST_F(MappingFilesTest, SavingTheDawOfASlotWithoutOneFails)
{
    // A fresh document has DAW 0 in every slot, so there is no mode to save, and the refusal comes
    // before any file is created.
    show(1, 1);
    const auto file = folder.file("none.taldom-daw");
    const auto result = saveMappingFile(hs, file, true);
    EXPECT_EQ(result.getErrorMessage(), "The mapping data you saving is null!");
    EXPECT_FALSE(file.exists());
}

TEST_F(MappingFilesTest, FilesOfTheWrongKindAreRefusedAndChangeNothing)
{
    const auto whole = folder.file("whole.plexa");
    ASSERT_TRUE(saveMappingFile(hs, whole, false).wasOk());
    // A single save needs a DAW in the current slot, or it fails as in the test above.
    slotAt(hs.state, 1, 1).setProperty(ids::current, 2, nullptr);
    const auto single = folder.file("one.taldom-daw");
    ASSERT_TRUE(saveMappingFile(hs, single, true).wasOk());

    struct Case { const char* what; juce::File file; bool singleDaw; };
    // Several cases are well-formed XML and are refused for what they hold: a wrong root element,
    // no control in the shown model, or a mode without controls. Model 1 is shown here, so i.plexa
    // is refused although it does hold a control, in model 2.
    const Case cases[] = {
        { "single-DAW file as whole document", single, false },
        { "whole document as one DAW", whole, true },
        { "other XML as whole document", writeText("a.xml", "<settings current=\"2\"/>"), false },
        { "other XML as one DAW", writeText("b.xml", "<ctl id=\"3\"/>"), true },
        { "not XML", writeText("c.plexa", "store current=1"), false },
        { "empty file", writeText("d.plexa", ""), false },
        { "missing file", folder.file("missing.plexa"), true },
        { "text root", writeText("e.plexa", "<?xml version=\"1.0\"?>"), false },
        { "cut off in its start tag", writeText("f.plexa", "<store current=\"1\" ver"), false },
        { "a store with nothing in it", writeText("g.plexa", "<store current=\"1\" ver=\"0.23\"></store>"), false },
        { "the shown model without controls",
          writeText("h.plexa", "<store current=\"1\" ver=\"0.23\"><model id=\"1\" current=\"1\"><slot id=\"1\" current=\"2\">"
                               "<mode id=\"1\"/><mode id=\"2\"/></slot><slot id=\"2\"/></model></store>"), false },
        { "controls of another model only",
          writeText("i.plexa", "<store current=\"1\"><model id=\"2\"><slot id=\"1\"><mode id=\"1\"><ctl id=\"1\"/></mode>"
                               "</slot></model></store>"), false },
        { "a DAW with no controls", writeText("j.taldom-daw", "<mode id=\"2\" mode=\"cubase\"></mode>"), true },
    };

    // These values do not come from the document, so an update made from it during a refused load
    // would show.
    currentSlotNumber = 2;
    slotDawNumbers = { 3, 4, 5 };
    // The handle reveals a replaced tree and the deep copy an edit in place; neither would notice
    // the other's case.
    const auto before = hs.state;
    const auto snapshot = hs.state.createCopy();

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loadMappingFile(hs, c.file, c.singleDaw).getErrorMessage(), loadFailure);
        EXPECT_EQ(hs.state, before);
        EXPECT_EQ(currentSlotNumber, 2);
        EXPECT_EQ(slotDawNumbers, (SlotInts { 3, 4, 5 }));
        EXPECT_EQ(slotChanged, (SlotBools { false, false, false }));
    }

    EXPECT_TRUE(hs.state.isEquivalentTo(snapshot));
}

TEST_F(MappingFilesTest, AWholeDocumentLoadsWhereverTheShownModelHoldsAControl)
{
    // Models 1 and 2, three slots of two modes each, and one control in all, at model m, slot s, mode d.
    const auto oneControlAt = [](int m, int s, int d)
    {
        juce::String text = "<store current=\"1\">";

        for (int model = 1; model <= 2; ++model)
        {
            text << "<model id=\"" << model << "\">";

            for (int slot = 1; slot <= 3; ++slot)
            {
                text << "<slot id=\"" << slot << "\">";

                // Files differ only in where the one control sits, so the outcome depends on that
                // place alone.
                for (int mode = 1; mode <= 2; ++mode)
                    text << "<mode id=\"" << mode << "\">"
                         << (model == m && slot == s && mode == d ? "<ctl id=\"1\"/>" : "") << "</mode>";

                text << "</slot>";
            }

            text << "</model>";
        }

        return text + "</store>";
    };

    struct Case { const char* what; int shownModel; int m, s, d; bool loads; };
    // A control in any slot and any mode of the shown model is enough. In the last case the file
    // has a control, but in model 1 while model 2 is shown, so it is refused.
    const Case cases[] = {
        { "in the second mode of the first slot", 1, 1, 1, 2, true },
        { "in the first mode of the second slot", 1, 1, 2, 1, true },
        { "in the last mode of the last slot", 1, 1, 3, 2, true },
        { "in the last mode of the last slot of the second model, shown", 2, 2, 3, 2, true },
        { "in the first model while the second is shown", 2, 1, 1, 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets its own host, because an accepted load replaces the tree that the next
        // case would start from.
        HostState host { PlexaTest::skeletonDocument() };
        host.state.setProperty(ids::current, c.shownModel, nullptr);
        const auto before = host.state;
        const auto file = writeText("one-control.plexa", oneControlAt(c.m, c.s, c.d));

        EXPECT_EQ(loadMappingFile(host, file, false).wasOk(), c.loads);
        EXPECT_EQ(host.state != before, c.loads);
        // A lookup on an invalid tree gives an invalid tree, so the chain needs no checks between
        // its steps. After a refusal it ends invalid, since the skeleton's slots have no modes.
        EXPECT_EQ(host.state.getChildWithProperty(ids::id, c.m).getChildWithProperty(ids::id, c.s)
                      .getChildWithProperty(ids::id, c.d).getChild(0).isValid(), c.loads);
    }
}

TEST_F(MappingFilesTest, OtherVersionsStillLoad)
{
    const auto single = writeText("old.taldom-daw", "<mode id=\"4\" mode=\"logic\" ver=\"9\"><ctl id=\"1\"/></mode>");
    show(1, 1);
    ASSERT_TRUE(loadMappingFile(hs, single, true).wasOk());
    EXPECT_EQ(slotDawNumbers[0], 4);

    // The model, a slot and a control are enough; what the file leaves out counts as absent.
    const auto file = writeText("old.plexa", "<store current=\"2\" ver=\"0.19\"><model id=\"1\" current=\"2\">"
                                             "<slot id=\"1\"><mode id=\"1\"><ctl id=\"1\" extra=\"x\"/></mode></slot>"
                                             "</model></store>");
    // The file names model 2 as current but holds only model 1. It loads because the model shown
    // in memory, 1, is the one that must have a control.
    ASSERT_TRUE(loadMappingFile(hs, file, false).wasOk());
    EXPECT_EQ(hs.state[ids::ver].toString(), "0.19");
    EXPECT_EQ(currentSlotNumber, 2);
    // Slot 1 has no current and slots 2 and 3 are absent; in both situations the DAW counts as 1.
    EXPECT_EQ(slotDawNumbers, (SlotInts { 1, 1, 1 }));
}

TEST_F(MappingFilesTest, NumbersOutOfRangeLoadButNeverReachTheSlotArrays)
{
    struct Case { const char* slotCurrent; const char* daw; int expectedSlot; int expectedDaw; };
    // Slot numbers outside 1 to 3 become 1, and DAWs outside 0 to 18 become 0. The pair "19" and
    // "18" shows the two limits apart: 19 is no slot, so slot 1 is shown, while 18 is the last DAW
    // and stays. Text that is no number, such as "abc", counts as 0.
    const Case cases[] = {
        { "0", "19", 1, 0 }, { "4", "-2", 1, 0 }, { "-1", "0", 1, 0 }, { "19", "18", 1, 18 },
        { "3", "abc", 3, 0 }, { "2", "100000000000", 2, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.slotCurrent) + " / " + c.daw);
        resetEditorValues();
        show(1, 1);
        const auto text = juce::String("<store current=\"1\" ver=\"0.23\"><model id=\"1\" current=\"") + c.slotCurrent
                          + "\"><slot id=\"1\" current=\"" + c.daw + "\"><mode id=\"1\"><ctl id=\"1\"/></mode></slot>"
                          + "<slot id=\"2\" current=\"" + c.daw
                          + "\"/><slot id=\"3\" current=\"" + c.daw + "\"/></model></store>";
        ASSERT_TRUE(loadMappingFile(hs, writeText("range.plexa", text), false).wasOk());

        EXPECT_EQ(currentSlotNumber, c.expectedSlot);
        EXPECT_EQ(slotDawNumbers, (SlotInts { c.expectedDaw, c.expectedDaw, c.expectedDaw }));
        EXPECT_EQ(slotChanged, (SlotBools { true, true, true }));

        // The document keeps what the file says, and its own lookups stay safe.
        EXPECT_EQ(hs.state.getChild(0)[ids::current].toString(), c.slotCurrent);
        // The results are dropped on purpose: what counts is that these calls return with such
        // numbers in the document.
        MappingDocument doc(hs.state);
        doc.getCurrentDaw();
        doc.getControlTree(1);
        doc.resetCurrentToFactory();

        // A single DAW loaded on top of such a document goes only where the slot exists.
        const auto single = writeText("x.taldom-daw", "<mode id=\"2\" mode=\"cubase\"><ctl id=\"1\"/></mode>");
        const auto result = loadMappingFile(hs, single, true);
        // The document's own number decides, not currentSlotNumber. With "0" the editor shows slot
        // 1, yet the load is refused because the document has no slot 0.
        EXPECT_EQ(result.wasOk(), isValidSlot(juce::String(c.slotCurrent).getIntValue()));
        EXPECT_TRUE(isValidSlot(currentSlotNumber));
    }
}

TEST_F(MappingFilesTest, SingleDawIntoAMissingSlotIsRefused)
{
    // The store now names a model that does not exist, so the single DAW has no slot to go to.
    show(9, 1);   // no model 9
    const auto single = writeText("x.taldom-daw", "<mode id=\"2\" mode=\"cubase\"><ctl id=\"1\"/></mode>");
    const auto before = hs.state.createCopy();
    EXPECT_EQ(loadMappingFile(hs, single, true).getErrorMessage(), loadFailure);
    EXPECT_TRUE(hs.state.isEquivalentTo(before));
    EXPECT_EQ(slotChanged, (SlotBools { false, false, false }));
}

TEST_F(MappingFilesTest, AFailedWriteReportsAndKeepsThePreviousFile)
{
    const auto file = folder.file("keep.plexa");
    ASSERT_TRUE(saveMappingFile(hs, file, false).wasOk());
    const auto previous = file.loadFileAsString();

    // The target's folder is a plain file: nothing can be written there.
    const auto blocker = writeText("blocker", "x");
    EXPECT_EQ(saveMappingFile(hs, blocker.getChildFile("a.plexa"), false).getErrorMessage(),
              "Failed to write mapping file: a part of " + blocker.getFullPathName() + " is not a folder");

    // A skip leaves the test at once, but the checks above have already run by then.
    if (! PlexaTest::ScopedFileSizeLimit::available)
        GTEST_SKIP() << "no file-size limit on this system";

    // The first limit stops the write early. The second is one byte short of the same document's
    // file, so the write fails only at its very end.
    for (auto limit : { (juce::int64) 64 * 1024, file.getSize() - 1 })
    {
        SCOPED_TRACE(limit);
        // Declared outside the block so that the limit ends with the block, before the checks read
        // the file.
        juce::Result result = juce::Result::ok();
        {
            PlexaTest::ScopedFileSizeLimit diskFull (limit);
            result = saveMappingFile(hs, file, false);
        }

        EXPECT_TRUE(result.getErrorMessage().startsWith("Failed to write mapping file: the file is too large for the file system of "))
            << result.getErrorMessage();
        EXPECT_EQ(file.loadFileAsString(), previous);
    }

    // The two entries are keep.plexa and blocker. Together with the count of dot files below, this
    // shows that a failed save leaves no partial file behind.
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 2);
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFiles, ".*"), 0);
}
