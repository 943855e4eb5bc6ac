/*
 * Checks which document a host state starts with, where it keeps the user default and what a
 * restore brings back. The document is stored as XML under one key of a settings file, through
 * saveState or directly by a helper, and is then read again by the same or a second host state.
 * restoreState(true) is the start-up path: it accepts any version and then brings back the fixed
 * rows. restoreState(false) takes the document as stored, but gives the factory document when the
 * version differs. Both work with global editor values, so tests set the shown product before they
 * restore.
 */
#include <gtest/gtest.h>

#include "document/DocumentConstants.h"
#include "document/HostState.h"
#include "document/MappingDocument.h"
#include "support/DocumentFixtures.h"
#include "support/FileSizeLimit.h"
#include "support/OtherAccount.h"
#include "support/TempFolder.h"
#include "shell/Platform.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

using namespace NsTaldo;
namespace ids = NsTaldo::DocIds;

class HostStateTest : public PlexaTest::EditorValuesTest
{
protected:
    // A fixture member is made anew for each test, so a user default stored by one test is not
    // found by the next.
    PlexaTest::TempFolder folder;
};

TEST_F(HostStateTest, StartsWithTheFactoryDocumentAndNoDevice)
{
    HostState hs;
    EXPECT_EQ(hs.state.getType(), ids::store);
    EXPECT_EQ(hs.state.getNumChildren(), 8);
    EXPECT_TRUE(hs.deviceName.isEmpty());
    EXPECT_TRUE(hs.deviceIdentifier.isEmpty());
}

TEST_F(HostStateTest, SlotOfCurrentUnitFollowsTheShownProduct)
{
    HostState hs(PlexaTest::skeletonDocument());
    // Product 2074 is the fourth model, so its slot 2 is child 1 of child 3. Slot numbers 0 and 4
    // lie just outside the range and give an invalid tree, not the nearest slot.
    currentProductId = 2074;

    EXPECT_EQ(hs.getSlotOfCurrentUnit(2), hs.state.getChild(3).getChild(1));
    EXPECT_FALSE(hs.getSlotOfCurrentUnit(0).isValid());
    EXPECT_FALSE(hs.getSlotOfCurrentUnit(4).isValid());

    // With a product that matches no model there is no slot to return, even for a valid slot
    // number.
    currentProductId = 2000;
    EXPECT_FALSE(hs.getSlotOfCurrentUnit(1).isValid());
}

TEST_F(HostStateTest, SettingsFileLiesInTheCommonFolder)
{
    HostState hs(PlexaTest::skeletonDocument());
    ASSERT_NE(hs.getSettingsFile(), nullptr);
    EXPECT_EQ(hs.getSettingsLocation(), folder.file("Quorlax/TaldoM/TaldoM.conf"));
}

TEST_F(HostStateTest, UnwritableCommonFolderStoresTheUserDefaultInTheUsersOwnFolder)
{
    // A common folder that cannot be made stops even root, as a read-only one stops other users.
    const auto blocker = folder.file("common");
    ASSERT_TRUE(blocker.replaceWithText("not a folder"));
    Platform::setFolderOverrideForTests(blocker.getChildFile("ProgramData"));
    const auto userFile = folder.file("user/Quorlax/TaldoM/TaldoM.conf");

    {
        // This scope ends the first host state before the next one is made, so the name can only
        // come back from the file. The edit is in model 1, slot 2, DAW 6, control 41, which is not
        // a fixed row and so survives the start-up pass.
        HostState hs;
        hs.state.getChild(0).getChild(1).getChild(5).getChild(40).setProperty(ids::name, "Mine", nullptr);
        ASSERT_EQ(hs.getSettingsLocation(), userFile);
        ASSERT_TRUE(hs.saveState().wasOk());
    }

    EXPECT_TRUE(userFile.existsAsFile());
    EXPECT_FALSE(blocker.getChildFile("ProgramData").exists());

    HostState next;
    next.restoreState(true);
    EXPECT_EQ(next.state.getChild(0).getChild(1).getChild(5).getChild(40)[ids::name].toString(), "Mine");
}

#if ! JUCE_WINDOWS
TEST_F(HostStateTest, AReadOnlyCommonSettingsFileIsLeftAsItIsAndTheUsersOwnIsUsed)
{
    const auto common = folder.file("Quorlax/TaldoM/TaldoM.conf");
    const auto userFile = folder.file("user/Quorlax/TaldoM/TaldoM.conf");

    {
        HostState first(PlexaTest::skeletonDocument());
        ASSERT_TRUE(first.saveState().wasOk());
    }

    ASSERT_EQ(::chmod(common.getFullPathName().toRawUTF8(), 0444), 0);
    juce::MemoryBlock before;
    ASSERT_TRUE(common.loadFileAsData(before));

    // Kept as a lambda because the same steps run either directly or under another account.
    const auto storeAsThisUser = [&]
    {
        HostState hs;
        // This text marks the user's own document: reading it back at the end proves that the
        // restore chose that file over the common one, which is still readable. Start-up does not
        // compare versions, so the odd value is accepted.
        hs.state.setProperty(ids::ver, "mine", nullptr);
        ASSERT_EQ(hs.getSettingsLocation(), userFile);
        ASSERT_TRUE(hs.saveState().wasOk());

        juce::MemoryBlock after;
        ASSERT_TRUE(common.loadFileAsData(after));
        EXPECT_EQ(after, before);
        EXPECT_TRUE(userFile.existsAsFile());

        HostState next(PlexaTest::skeletonDocument());
        next.restoreState(true);
        EXPECT_EQ(next.state[ids::ver].toString(), "mine");
    };

    if (::geteuid() != 0)
    {
        storeAsThisUser();
        return;
    }

    // Root can write any file: the steps run as another account, for whom the common folder is
    // writable (so only the file's own mode stops it) and the user's own folder is its own.
    const auto account = PlexaTest::otherAccount();

    if (! account)
        GTEST_SKIP() << "no unprivileged account to run as";

    // Made while still root, because chown below needs an existing folder to hand over.
    ASSERT_TRUE(folder.file("user").createDirectory());

    for (const auto& owned : { common.getParentDirectory(), folder.file("user") })
        ASSERT_EQ(::chown(owned.getFullPathName().toRawUTF8(), account->uid, account->gid), 0);

    PlexaTest::runAs(*account, storeAsThisUser);
}
#endif

namespace
{
    using PlexaTest::slotAt;

    // Sets the chosen DAW of each slot of a model counted from 1; daws[0] belongs to slot 1. The
    // numbers are not checked, which lets tests store values such as 19 or -1.
    void setSlotDaws(const juce::ValueTree& state, int model, SlotInts daws)
    {
        for (int s = 1; s <= 3; ++s)
            slotAt(state, model, s).setProperty(ids::current, daws[(size_t) s - 1], nullptr);
    }

    // Goes past saveState so that a test can store a document the host state does not hold, such
    // as one of another version. The temporary XML lives until the call ends, and setValue keeps
    // its text.
    void storeUserDefault(HostState& hs, const juce::ValueTree& tree)
    {
        hs.getSettingsFile()->setValue("state", tree.createXml().get());
    }
}

TEST_F(HostStateTest, UserDefaultRoundTripThroughTheSettingsFile)
{
    juce::ValueTree expected;
    {
        HostState first;
        setSlotDaws(first.state, 1, { 2, 6, 0 });
        first.state.getChild(0).getChild(1).getChild(5).getChild(40).setProperty(ids::name, "Stored", nullptr);
        ASSERT_TRUE(first.saveState().wasOk());

        // The start-up restore runs the fixed-row pass on what it loads, so the expected document
        // needs the same pass. The copy keeps this from changing the first host state.
        expected = first.state.createCopy();
        MappingDocument(expected).resetAllToFactory(true);
    }

    const auto file = folder.file("Quorlax/TaldoM/TaldoM.conf");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    ASSERT_GT(bytes.getSize(), 4u);
    // The text is built from exactly four bytes with no terminator, which is why the size is
    // checked first.
    EXPECT_EQ(juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), 4), "CPRP");

    HostState second(PlexaTest::skeletonDocument());
    second.restoreState(true);
    EXPECT_TRUE(second.state.isEquivalentTo(expected));
    EXPECT_EQ(slotDawNumbers, (SlotInts { 2, 6, 0 }));
    // Slots 1 and 2 have a DAW and are marked; slot 3 holds 0 and is not.
    EXPECT_EQ(slotChanged, (SlotBools { true, true, false }));

    // JUCE's own reader sees one key holding the document on one line without a declaration.
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    juce::PropertiesFile reread(file, options);
    EXPECT_EQ(reread.getAllProperties().size(), 1);
    const auto text = reread.getValue("state");
    EXPECT_TRUE(text.startsWith("<store current=\"1\" ver=\"0.23\">"));
    EXPECT_FALSE(text.containsChar('\n'));
}

TEST_F(HostStateTest, StartUpRestoreMarksShownSlotsWithADawAndTakesDawsFromTheMainUnit)
{
    // The shown unit decides the marks and the main unit the numbers. For 2074 the shown { 0, 7,
    // 18 } marks slots 2 and 3, while the numbers are the main unit's { 2, 3, 4 }. A DAW outside 1
    // to 18 counts as none: 19 gives no mark and the number 0, and so does -1 for the number.
    // Product 2000 matches no model, so nothing is marked, yet the 9 of the main unit is still
    // taken.
    struct Case { int productId; SlotInts shownDaws; SlotInts mainDaws; SlotBools changed; SlotInts numbers; };
    const Case cases[] = {
        { 2057, { 5, 0, 19 }, { 5, 0, 19 }, { true, false, false }, { 5, 0, 0 } },
        { 2074, { 0, 7, 18 }, { 2, 3, 4 }, { false, true, true }, { 2, 3, 4 } },
        { 2000, { 1, 1, 1 }, { 9, -1, 0 }, { false, false, false }, { 9, 0, 0 } },
    };

    HostState hs(PlexaTest::skeletonDocument());

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.productId);
        // The cases share one host state and the global editor values, so each puts those values
        // back before it starts.
        resetEditorValues();
        auto stored = PlexaTest::skeletonDocument();
        setSlotDaws(stored, 1, c.mainDaws);
        // An unknown product gives no positive model number and has no slots to fill. If the shown
        // model is model 1, the second call overwrites the first, so such a row must list the same
        // DAWs twice.
        const auto shownModel = unitModelIndex(c.productId) + 1;
        if (shownModel > 0)
            setSlotDaws(stored, shownModel, c.shownDaws);
        stored.setProperty(ids::ver, "0.01", nullptr);   // restored at start whatever its version
        storeUserDefault(hs, stored);

        currentProductId = c.productId;
        hs.restoreState(true);

        EXPECT_EQ(hs.state[ids::ver].toString(), "0.01");
        EXPECT_EQ(slotChanged, c.changed);
        EXPECT_EQ(slotDawNumbers, c.numbers);
    }
}

TEST_F(HostStateTest, ResetToUserDefaultWithAnExtenderShown)
{
    HostState hs(PlexaTest::skeletonDocument());
    auto stored = PlexaTest::skeletonDocument();
    setSlotDaws(stored, 1, { 2, 3, 4 });
    setSlotDaws(stored, 4, { 0, 7, 0 });
    stored.getChild(3).getChild(1).setProperty("user", 1, nullptr);
    storeUserDefault(hs, stored);

    currentProductId = 2074;
    // This is a handle, not a copy, and == on ValueTrees asks whether both refer to the same node.
    // The check after the restore therefore shows that the state was replaced by another tree.
    const auto before = hs.state;
    hs.restoreState(false);

    EXPECT_NE(hs.state, before);
    EXPECT_TRUE(hs.state.isEquivalentTo(stored));   // no factory pass on this path
    EXPECT_EQ(slotDawNumbers, (SlotInts { 2, 3, 4 }));
    // Only slot 2 of the shown model 4 has a DAW, so only it is marked, although the main unit has
    // one in all three slots.
    EXPECT_EQ(slotChanged, (SlotBools { false, true, false }));
}

TEST_F(HostStateTest, ResetToUserDefaultOfAnotherVersionGivesTheFactoryDocument)
{
    HostState hs(PlexaTest::skeletonDocument());
    auto stored = PlexaTest::skeletonDocument();
    stored.setProperty(ids::ver, "0.22", nullptr);
    setSlotDaws(stored, 1, { 2, 3, 4 });
    storeUserDefault(hs, stored);

    setSlotDaws(hs.state, 1, { 8, 8, 8 });
    // Values the restore would not produce by itself: the document has to be replaced, but the
    // numbers and marks must come through as they were.
    slotDawNumbers = { 8, 8, 8 };
    slotChanged = { false, true, false };
    hs.restoreState(false);

    EXPECT_TRUE(hs.state.isEquivalentTo(MappingDocument().tree));
    EXPECT_EQ(slotDawNumbers, (SlotInts { 8, 8, 8 }));
    EXPECT_EQ(slotChanged, (SlotBools { false, true, false }));
}

TEST_F(HostStateTest, MissingUnreadableOrForeignUserDefaultChangesNothing)
{
    HostState hs(PlexaTest::skeletonDocument());
    // Since handles compare by identity, the checks below demand the very same tree, not merely an
    // equal one.
    const auto before = hs.state;

    hs.restoreState(true);
    EXPECT_EQ(hs.state, before);

    // In turn: empty text, text that is no XML, XML with another root, a tag cut short and a
    // declaration with no element. Unlike a document of another version, these do not lead to the
    // factory document on either path.
    for (const char* value : { "", "not xml", "<mode id=\"1\"/>", "<store", "<?xml version=\"1.0\"?>" })
    {
        SCOPED_TRACE(value);
        hs.getSettingsFile()->setValue("state", value);

        for (bool atStartUp : { true, false })
        {
            hs.restoreState(atStartUp);
            EXPECT_EQ(hs.state, before);
            EXPECT_EQ(slotChanged, (SlotBools { false, false, false }));
            EXPECT_EQ(slotDawNumbers, (SlotInts { 0, 0, 0 }));
        }
    }
}

TEST_F(HostStateTest, AFailedSettingsWriteKeepsThePreviousFile)
{
    HostState hs(PlexaTest::skeletonDocument());
    ASSERT_TRUE(hs.saveState().wasOk());
    const auto file = hs.getSettingsLocation();
    juce::MemoryBlock previous;
    ASSERT_TRUE(file.loadFileAsData(previous));

    if (! PlexaTest::ScopedFileSizeLimit::available)
        GTEST_SKIP() << "no file-size limit on this system";

    // Gives the next save content that differs from the file, so finding the previous bytes
    // afterwards means something.
    hs.state.setProperty("changed", 1, nullptr);

    // Cut short early, and cut short near the end (the last write on a full disk).
    for (auto limit : { (juce::int64) 16, file.getSize() - 10 })
    {
        SCOPED_TRACE(limit);
        // Declared outside the inner scope so that the limit covers the save alone and is lifted
        // before the checks read files. Result has no default constructor, hence the starting
        // value.
        juce::Result result = juce::Result::ok();
        {
            PlexaTest::ScopedFileSizeLimit diskFull (limit);
            result = hs.saveState();
        }

        EXPECT_TRUE(result.getErrorMessage().startsWith("Failed to write settings file: the file is too large for the file system of "))
            << result.getErrorMessage();
        juce::MemoryBlock now;
        ASSERT_TRUE(file.loadFileAsData(now));
        EXPECT_EQ(now, previous);
        // A count of one means the failed save left no temporary file beside the settings file.
        EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*"), 1);
    }

    // Nothing is left for JUCE to write over the file later.
    EXPECT_FALSE(hs.getSettingsFile()->needsToBeSaved());
}

TEST_F(HostStateTest, StartUpRestoreBringsBackTheFixedRowsOnly)
{
    // A stored document whose Bitwig mode of model 1, slot 1 had its jog wheel (171), control 191
    // and an ordinary control (1) changed by hand.
    auto stored = PlexaTest::skeletonDocument();
    auto slot = stored.getChild(0).getChild(0);
    slot.appendChild(MappingDocument::createDefaultMode(1), nullptr);
    MappingDocument(stored).resetControlsToFactory(stored.getChild(0), 1, 1, false);
    // Taken after the reset and before the edits, so it holds the values the fixed rows must
    // return to. A plain handle would change along with the edits.
    const auto factory = slot.getChild(0).createCopy();

    for (int id : { 1, 171, 191 })
        slot.getChild(0).getChild(id - 1).setProperty(ids::name, "Edited", nullptr);
    stored.setProperty(ids::current, 5, nullptr);

    HostState hs(PlexaTest::skeletonDocument());
    hs.getSettingsFile()->setValue("state", stored.createXml().get());
    slotDawFlags = { { { 0, 1, 1 }, { 1, 0, 0 }, { 1, 1, 1 } } };
    currentProductId = 2073;

    hs.restoreState(false);   // reset to user default: taken as stored
    auto mode = hs.state.getChild(0).getChild(0).getChild(0);
    EXPECT_EQ(mode.getChild(170)[ids::name].toString(), "Edited");

    hs.restoreState(true);    // start-up: the fixed rows come back from the factory tables
    // Fetched again because the restore replaces the whole tree; the earlier handle would still
    // show the previous one.
    mode = hs.state.getChild(0).getChild(0).getChild(0);
    EXPECT_EQ(mode.getChild(0)[ids::name].toString(), "Edited");
    EXPECT_TRUE(mode.getChild(170).isEquivalentTo(factory.getChild(170)));
    EXPECT_TRUE(mode.getChild(190).isEquivalentTo(factory.getChild(190)));
    // The stored document said 5; the start-up pass replaces it with the model of the shown
    // product 2073.
    EXPECT_EQ(static_cast<int>(hs.state[ids::current]), 3);
    // Read from model 6 to show that the flags reach models other than the shown one. Slot 2 takes
    // daw1 from { 1, 0, 0 } and slot 1 takes daw3 from { 0, 1, 1 }.
    EXPECT_EQ(static_cast<int>(hs.state.getChild(5).getChild(1)[ids::daw1]), 1);
    EXPECT_EQ(static_cast<int>(hs.state.getChild(5).getChild(0)[ids::daw3]), 1);
}
