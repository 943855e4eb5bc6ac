/*
 * Puts settings files of many shapes where HostState looks for them, starts a HostState on each
 * and compares the document tree, the slot values and the remaining keys with what is expected.
 * settingsBytes lays out a file by hand, and jucesOptions opens the same path through
 * juce::PropertiesFile, so reading and writing are both held against JUCE's own format. The slot
 * arrays outlive a single HostState, which is why some loops reset them between rounds.
 */
#include <gtest/gtest.h>

#include "document/DocumentConstants.h"
#include "document/HostState.h"
#include "document/MappingDocument.h"
#include "document/SettingsFileFormat.h"
#include "document/TreeXmlWriter.h"
#include "support/DocumentFixtures.h"
#include "support/TempFolder.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

// The settings file as the start reads it: in one block, within bounds, whatever is in it; and as
// saveState writes it: a stream JUCE's own reader reads, keeping the keys it does not own.

using namespace NsTaldo;
namespace ids = NsTaldo::DocIds;

namespace
{
    // makeInt puts its first letter in the lowest byte and writeInt writes the lowest byte first,
    // so the file starts with the letters in reading order.
    constexpr int compressedMagic = (int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P');
    constexpr int plainMagic = (int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P');

    using PlexaTest::singleLine;

    // A settings file's bytes: the magic, then the key list, compressed or plain.
    juce::MemoryBlock settingsBytes (const std::function<void (juce::OutputStream&)>& writeList, bool compressed = true, int level = 6)
    {
        juce::MemoryOutputStream out;
        out.writeInt (compressed ? compressedMagic : plainMagic);

        if (compressed)
        {
            // The compressor finishes its stream when it is destroyed at the end of this block.
            // That must happen before the bytes are read below, or the end of the compressed data
            // would be missing.
            juce::GZIPCompressorOutputStream zipped (out, level);
            writeList (zipped);
        }
        else
        {
            writeList (out);
        }

        return out.getMemoryBlock();
    }

    juce::PropertiesFile::Options jucesOptions (bool compressed)
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = compressed ? juce::PropertiesFile::storeAsCompressedBinary : juce::PropertiesFile::storeAsBinary;
        return options;
    }
}

class SettingsFileTest : public PlexaTest::EditorValuesTest
{
protected:
    PlexaTest::TempFolder folder;
    const juce::File location = folder.file ("Quorlax/TaldoM/TaldoM.conf");

    void SetUp() override
    {
        PlexaTest::EditorValuesTest::SetUp();
        location.getParentDirectory().createDirectory();
    }

    // A stored document whose main unit's slots hold DAWs 4, 0 and 9.
    static juce::ValueTree storedDocument()
    {
        auto tree = PlexaTest::skeletonDocument();
        const int daws[] = { 4, 0, 9 };

        for (int s = 0; s < 3; ++s)
            tree.getChild (0).getChild (s).setProperty (ids::current, daws[s], nullptr);

        tree.setProperty ("note", juce::String (juce::CharPointer_UTF8 ("stored \xc3\xa9")), nullptr);
        return tree;
    }

    static juce::ValueTree expectedAfterStart (juce::ValueTree stored)
    {
        // Copies of a ValueTree share one set of data, even when passed by value. The deep copy
        // keeps the reset below away from the caller's tree.
        stored = stored.createCopy();
        MappingDocument (stored).resetAllToFactory (true);
        return stored;
    }
};

TEST_F (SettingsFileTest, FilesWrittenByJucesOwnWriterStillLoad)
{
    // Older files: JUCE's writer at level 9, and its plain binary format, with a key of another owner.
    for (bool compressed : { true, false })
    {
        SCOPED_TRACE (compressed ? "compressed" : "plain");
        // The round before ended with a saved file and filled slots; either could hide a load that
        // failed in this round.
        location.deleteFile();
        resetEditorValues();
        {
            juce::PropertiesFile older (location, jucesOptions (compressed));
            older.setValue ("other", "kept");
            older.setValue ("state", singleLine (storedDocument()));
            ASSERT_TRUE (older.save());
        }

        const auto hs = HostState::createAtStartUp();
        EXPECT_TRUE (hs->state.isEquivalentTo (expectedAfterStart (storedDocument())));
        EXPECT_EQ (slotDawNumbers, (SlotInts { 4, 0, 9 }));
        // Follows the stored numbers 4, 0, 9: only the slots with a DAW other than 0 count as
        // changed.
        EXPECT_EQ (slotChanged, (SlotBools { true, false, true }));

        // After the restore the text is not kept beside the document; the other key is.
        EXPECT_FALSE (hs->getSettingsFile()->containsKey ("state"));
        EXPECT_EQ (hs->getSettingsFile()->getValue ("other"), "kept");

        // The file it writes is JUCE's compressed format, with both keys.
        hs->state.setProperty (ids::ver, "0.23", nullptr);
        ASSERT_TRUE (hs->saveState().wasOk());
        juce::PropertiesFile reread (location, jucesOptions (true));
        EXPECT_EQ (reread.getAllProperties().size(), 2);
        EXPECT_EQ (reread.getValue ("other"), "kept");
        EXPECT_EQ (reread.getValue ("state"), singleLine (hs->state));
        EXPECT_FALSE (hs->getSettingsFile()->containsKey ("state"));

        // "Reset to user default" reads the file again.
        const auto saved = hs->state.createCopy();
        // Replacing the tree first makes the restore do real work: without a read from the file
        // the skeleton would still be there.
        hs->state = PlexaTest::skeletonDocument();
        hs->restoreState (false);
        EXPECT_TRUE (hs->state.isEquivalentTo (saved));
    }
}

TEST_F (SettingsFileTest, StartWithoutAUsableUserDefaultBuildsTheFactoryDocument)
{
    // No settings file, then ones whose value is refused.
    const auto factory = MappingDocument().tree;

    // The first round has an empty string, writes nothing and so starts with no file. The later
    // two store a value in a well-formed file, so the refusal must come from the value itself.
    for (const char* refusedValue : { "", "<!DOCTYPE store><store/>", "<store base64:x=\"-1.\"/>" })
    {
        SCOPED_TRACE (refusedValue);

        // The temporary PropertiesFile saves in its destructor, at the end of this statement, so
        // the file is complete before the start below.
        if (*refusedValue != 0)
            juce::PropertiesFile (location, jucesOptions (true)).setValue ("state", refusedValue);

        const auto hs = HostState::createAtStartUp();
        EXPECT_TRUE (hs->state.isEquivalentTo (factory));
        EXPECT_EQ (slotChanged, (SlotBools { false, false, false }));
    }
}

TEST_F (SettingsFileTest, HostileSettingsFilesAreIgnoredLikeAMissingOne)
{
    const auto stored = singleLine (storedDocument());
    std::vector<std::pair<juce::String, std::function<void()>>> cases;

    const auto writeFile = [this] (const juce::MemoryBlock& bytes) { location.deleteFile(); location.replaceWithData (bytes.getData(), bytes.getSize()); };

    // A few hundred kilobytes that unpack beyond the bound.
    cases.push_back ({ "decompression bomb", [&] {
        writeFile (settingsBytes ([] (juce::OutputStream& out) {
            out.writeInt (1);
            out.writeString ("state");
            juce::MemoryBlock zeros (1 << 20, true);
            // Counts the bound in blocks of 1 MiB and writes one block more: a bound of 64 MiB
            // would give rounds 0 to 64, or 65 MiB.
            for (size_t i = 0; i <= SettingsFileFormat::maxDecodedBytes >> 20; ++i)
                out.write (zeros.getData(), zeros.getSize());
        }, true, 1));
    } });

    cases.push_back ({ "200,000 keys", [&] {
        writeFile (settingsBytes ([&] (juce::OutputStream& out) {
            out.writeInt (200000);
            out.writeString ("state");
            out.writeString (stored);
            for (int i = 1; i < 200000; ++i) { out.writeString ("k" + juce::String (i)); out.writeString ("v"); }
        }));
    } });

    // A valid user default beside another key that unpacks beyond the bound.
    cases.push_back ({ "a valid state beside 65 MB of text", [&] {
        writeFile (settingsBytes ([&] (juce::OutputStream& out) {
            out.writeInt (2);
            out.writeString ("state");
            out.writeString (stored);
            out.writeString ("other");
            const std::string text (1 << 20, 'x');
            // No zero byte is written inside the loop, so the blocks form one long string that
            // ends at the writeByte below. The state key before it is complete, yet the file must
            // be refused as a whole.
            for (size_t i = 0; i <= SettingsFileFormat::maxDecodedBytes >> 20; ++i)
                out.write (text.data(), text.size());
            out.writeByte (0);
        }, true, 1));
    } });

    cases.push_back ({ "one key over the bound, with a valid state", [&] {
        writeFile (settingsBytes ([&] (juce::OutputStream& out) {
            out.writeInt (SettingsFileFormat::maxKeys + 1);
            out.writeString ("state");
            out.writeString (stored);
            for (int i = 1; i <= SettingsFileFormat::maxKeys; ++i) { out.writeString ("k" + juce::String (i)); out.writeString ("v"); }
        }));
    } });

    cases.push_back ({ "a binary value asking for 2^64 bytes", [&] {
        writeFile (settingsBytes ([] (juce::OutputStream& out) {
            out.writeInt (1);
            out.writeString ("state");
            // JUCE's Base64 text begins with the byte count before the dot. Here that is -1, which
            // as an unsigned 64-bit size is 2^64 - 1.
            out.writeString ("<store base64:x=\"-1.\"/>");
        }));
    } });

    cases.push_back ({ "not a settings file", [&] { writeFile (juce::MemoryBlock (stored.toRawUTF8(), stored.getNumBytesAsUTF8())); } });
    cases.push_back ({ "cut-off stream", [&] {
        auto bytes = settingsBytes ([&] (juce::OutputStream& out) { out.writeInt (1); out.writeString ("state"); out.writeString (stored); });
        bytes.setSize (bytes.getSize() / 2);
        writeFile (bytes);
    } });
    cases.push_back ({ "a DOCTYPE in the value", [&] {
        writeFile (settingsBytes ([] (juce::OutputStream& out) {
            out.writeInt (1);
            out.writeString ("state");
            out.writeString ("<!DOCTYPE store [<!ENTITY a \"&b;&b;&b;&b;&b;\">]><store name=\"&a;\"/>");
        }));
    } });
    cases.push_back ({ "too large", [&] {
        location.deleteFile();
        juce::FileOutputStream out (location);
        out.writeInt (compressedMagic);
        // Seeking to the bound and writing one byte gives a length of maxFileBytes + 1, just over
        // the limit, with a right magic at the front.
        out.setPosition (SettingsFileFormat::maxFileBytes);
        out.write (" ", 1);
    } });
    cases.push_back ({ "a folder", [&] { location.deleteFile(); location.createDirectory(); } });

   #if ! JUCE_WINDOWS
    // Reading /dev/zero never reaches an end. The ASSERT leaves only this lambda, which is allowed
    // because it returns void.
    cases.push_back ({ "link to /dev/zero", [&] { location.deleteRecursively(); ASSERT_EQ (symlink ("/dev/zero", location.getFullPathName().toRawUTF8()), 0); } });
    // Opening a fifo for reading normally waits for a writer, and there is none here: a start that
    // did so would hang.
    cases.push_back ({ "fifo", [&] { location.deleteFile(); ASSERT_EQ (mkfifo (location.getFullPathName().toRawUTF8(), 0600), 0); } });
   #endif

    for (const auto& [what, write] : cases)
    {
        SCOPED_TRACE (what);
        resetEditorValues();
        write();

        HostState hs (PlexaTest::skeletonDocument());
        const auto before = hs.state;
        hs.restoreState (true);

        // ValueTree's == asks whether both refer to the same data, not whether the contents are
        // alike, so this shows that the tree was not replaced.
        EXPECT_EQ (hs.state, before);
        EXPECT_EQ (slotChanged, (SlotBools { false, false, false }));
        EXPECT_EQ (hs.getSettingsFile()->getAllProperties().size(), 0);
        location.deleteRecursively();
    }
}

TEST_F (SettingsFileTest, ARefusedStreamLeavesNoBlockBehind)
{
    const auto bomb = settingsBytes ([] (juce::OutputStream& out) {
        out.writeInt (1);
        out.writeString ("state");
        juce::MemoryBlock zeros (1 << 20, true);
        for (size_t i = 0; i <= SettingsFileFormat::maxDecodedBytes >> 20; ++i)
            out.write (zeros.getData(), zeros.getSize());
    }, true, 1);

    SettingsFileFormat::Contents contents;
    EXPECT_FALSE (SettingsFileFormat::decode (bomb, "state", contents));
    EXPECT_EQ (contents.block.getSize(), 0u);
    // A null pointer shows that the memory was given back, not just that the size reads as 0.
    EXPECT_EQ (contents.block.getData(), nullptr);
    EXPECT_FALSE (contents.hasValue);
}

#if ! JUCE_WINDOWS
// The first save creates the file, chmod then narrows it and the second save must leave that mode.
// A save that puts a new file in the place of the old one could otherwise bring back the default
// mode.
TEST_F (SettingsFileTest, SavingKeepsTheFileMode)
{
    HostState hs (PlexaTest::skeletonDocument());
    ASSERT_TRUE (hs.saveState().wasOk());
    ASSERT_EQ (chmod (location.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (hs.saveState().wasOk());

    struct stat info {};
    ASSERT_EQ (stat (location.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, (mode_t) 0600);
}
#endif
