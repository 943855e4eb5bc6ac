/*
 * Runs altered bytes through loadMappingFile, restoreState and reloadSettings, and checks what
 * remains in memory. A round starts from a fresh copy of a small document and reset editor values,
 * since an accepted input changes both. Where refusals are checked, a Snapshot is taken after that
 * reset and before the load; a refused input is compared with it, and an accepted one goes through
 * the range checks and lookups. The random seeds are fixed, so a failing iteration number leads to
 * the same input in the next run.
 */
#include <gtest/gtest.h>

#include "document/DocumentConstants.h"
#include "document/HostState.h"
#include "document/MappingDocument.h"
#include "document/MappingFiles.h"
#include "document/StateByPosition.h"
#include "support/DocumentFixtures.h"
#include "support/TempFolder.h"

// Mapping files and the stored user default come from outside: mutated real inputs must never
// crash or hang the loaders, and an input they refuse must leave the document as it was.

using namespace NsTaldo;
namespace ids = NsTaldo::DocIds;

namespace
{
    // Byte-level mutations of a real input: flips, cuts, copies, truncation and XML fragments that
    // carry out-of-range numbers or the wrong element names.
    class Mutator
    {
    public:
        explicit Mutator (juce::int64 seed) : rng (seed) {}

        juce::MemoryBlock mutate (const juce::MemoryBlock& seedBytes)
        {
            // A std::string can hold zero bytes and offers insert, erase and replace by position,
            // which the mutations rely on.
            std::string bytes (static_cast<const char*> (seedBytes.getData()), seedBytes.getSize());

            // Applies one to three mutations and stops early once nothing is left, because
            // mutateOnce needs at least one byte to work on.
            for (int n = 1 + rng.nextInt (3); --n >= 0 && ! bytes.empty();)
                mutateOnce (bytes);

            return { bytes.data(), bytes.size() };
        }

    private:
        juce::Random rng;

        // Gives a position below size. Random::nextInt needs a limit above 0, so a size of 0 is
        // raised to 1 and gives position 0.
        size_t pick (size_t size) { return (size_t) rng.nextInt ((int) juce::jmax ((size_t) 1, size)); }

        void mutateOnce (std::string& b)
        {
            // Besides tags and numbers there are bytes that are not valid UTF-8, and a character
            // reference one past the last Unicode code point, 0x10FFFF.
            static const char* const fragments[] = {
                "\"", "<", ">", "/>", "</mode>", "<store>", "</store>", "<mode id=\"19\">", "<ctl/>",
                " current=\"0\"", " current=\"-1\"", " current=\"4\"", " current=\"19\"", " id=\"-7\"",
                " id=\"99999999999\"", "&amp;", "&#0;", "&#x110000;", "\xff\xfe", "<!--", "-->", "<![CDATA[",
                "<!DOCTYPE store [<!ENTITY e \"x\">]>", "&e;", "<?xml version=\"1.0\"?>", "\0",
            };

            switch (rng.nextInt (6))
            {
                case 0:  b[pick (b.size())] = (char) rng.nextInt (256); break;
                // Removes 1 to 64 bytes; erase stops at the end of the string, so the length needs
                // no check.
                case 1:  { auto at = pick (b.size()); b.erase (at, 1 + pick (64)); break; }
                // Copies up to 256 bytes to another place, which can double elements or
                // attributes. Near the end, substr returns fewer bytes.
                case 2:  { auto at = pick (b.size()); auto len = 1 + pick (256); b.insert (pick (b.size()), b.substr (at, len)); break; }
                // The new size is below the old one and may be 0, which ends the loop in mutate.
                case 3:  b.resize (pick (b.size())); break;
                case 4:
                {
                    const auto& f = fragments[rng.nextInt ((int) std::size (fragments))];
                    // strlen gives 0 for the fragment that is a single zero byte; the minimum of 1
                    // makes sure that this byte is inserted too.
                    b.insert (pick (b.size()), f, juce::jmax ((size_t) 1, std::strlen (f)));
                    break;
                }
                default:
                {
                    // Replace the value of a numeric attribute with a number outside its range.
                    static const char* const numbers[] = { "0", "4", "19", "-1", "-2147483648", "2147483648", "", "1e9", " 2" };
                    // The search starts at a random place, so a later attribute is as likely to be
                    // hit as an early one. If none follows, the bytes stay as they are.
                    auto at = b.find ("=\"", pick (b.size()));
                    if (at == std::string::npos)
                        break;
                    auto end = b.find ('"', at + 2);
                    if (end == std::string::npos)
                        break;
                    // Only the text between the quotes goes. With the equals sign at 0 and a value
                    // of two characters, the closing quote is at 4, and 4 - 0 - 2 = 2 characters
                    // are replaced.
                    b.replace (at + 2, end - at - 2, numbers[rng.nextInt ((int) std::size (numbers))]);
                    break;
                }
            }
        }
    };

    // A small but real document: model 1 with the factory modes of Bitwig, Cubase and Pro Tools
    // in slots 1 and 2 (DAWs 1 and 2), and no modes in slot 3.
    juce::ValueTree smallDocument()
    {
        auto tree = PlexaTest::skeletonDocument();

        // Removes child 1 again and again, as later models move down into its place, until only
        // model 1 is left.
        while (tree.getNumChildren() > 1)
            tree.removeChild (1, nullptr);

        MappingDocument doc (tree);
        const auto model = tree.getChild (0);

        for (int s = 1; s <= 2; ++s)
        {
            model.getChild (s - 1).setProperty (ids::current, s, nullptr);

            for (int d = 1; d <= 3; ++d)
            {
                // The mode is added before the reset, which addresses it by slot and DAW number.
                model.getChild (s - 1).appendChild (MappingDocument::createDefaultMode (d), nullptr);
                doc.resetControlsToFactory (model, s, d, false);
            }
        }

        return tree;
    }

    // The editor-wide values never leave their ranges, whatever was loaded.
    void expectUsableEditorValues()
    {
        EXPECT_TRUE (isValidSlot (currentSlotNumber));

        // 0 is allowed and means a slot without a DAW.
        for (auto daw : slotDawNumbers)
            EXPECT_TRUE (daw >= 0 && daw <= dawCount) << daw;
    }

    // Runs the reads that the editor and the link make on whatever document is in memory.
    void exerciseLookups (HostState& hs)
    {
        // The return values do not matter here; the calls only have to get through whatever was
        // loaded.
        MappingDocument doc (hs.state);
        doc.getCurrentDaw();
        doc.getCurrentSlot();
        doc.getDawOfSlot (currentSlotNumber);
        doc.getControlTree (40);
        // Asks for the last control in slot 3 of model 1, a slot that has no modes in the small
        // document, so the path for missing modes runs too.
        doc.getControlTree (226, 3, 1);
        StateByPosition::getCurrentSlotNumber (hs.state);
        StateByPosition::getDawOfSlot (hs.state, currentSlotNumber);
        hs.getSlotOfCurrentUnit (currentSlotNumber);
    }

    // What a refused input must leave as it was. `equalCopy` is a copy of the document equal to
    // it and apart from it (the fuzz loops keep one, so no copy is made per input).
    struct Snapshot
    {
        Snapshot (const HostState& hs, const juce::ValueTree& equalCopy)
            : tree (hs.state), copy (equalCopy), slot (currentSlotNumber),
              daws (slotDawNumbers), changed (slotChanged) {}

        void expectUnchanged (const HostState& hs) const
        {
            EXPECT_EQ (hs.state, tree);
            EXPECT_TRUE (hs.state.isEquivalentTo (copy));
            EXPECT_EQ (currentSlotNumber, slot);
            EXPECT_EQ (slotDawNumbers, daws);
            EXPECT_EQ (slotChanged, changed);
        }

        // tree is a handle that reveals a replaced document, and copy reveals a change made inside
        // the same one.
        juce::ValueTree tree, copy;
        int slot;
        SlotInts daws;
        SlotBools changed;
    };
}

class MappingInputFuzz : public PlexaTest::EditorValuesTest
{
protected:
    PlexaTest::TempFolder folder;
    // Stays untouched as the reference. It is declared before hs because members are initialised
    // in that order and hs is made from a copy of it.
    juce::ValueTree small = smallDocument();
    HostState hs { small.createCopy() };

    juce::MemoryBlock savedFile (const juce::String& name, bool singleDaw)
    {
        const auto file = folder.file (name);
        // The ASSERT macros work only in functions that return nothing, so this helper uses
        // EXPECT.
        EXPECT_TRUE (saveMappingFile (hs, file, singleDaw).wasOk());
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    void fuzzLoad (const juce::MemoryBlock& seedBytes, bool singleDaw, int iterations, juce::int64 seed)
    {
        Mutator mutator (seed);
        const auto input = folder.file ("fuzz.input");
        const auto start = small.createCopy();
        int loaded = 0, refused = 0;

        for (int i = 0; i < iterations; ++i)
        {
            SCOPED_TRACE (juce::String (singleDaw ? "single DAW, " : "whole, ") + "iteration " + juce::String (i));
            hs.state = start.createCopy();
            resetEditorValues();

            const auto bytes = mutator.mutate (seedBytes);
            // A mutation can leave no bytes at all, and then the result of the write does not
            // count.
            ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()) || bytes.isEmpty());

            // Taken after the reset and before the load, so a difference found later can only come
            // from the load.
            const Snapshot before (hs, start);
            const auto result = loadMappingFile (hs, input, singleDaw);

            if (result.failed())
            {
                ++refused;
                EXPECT_EQ (result.getErrorMessage(), "Could not load mapping data!");
                before.expectUnchanged (hs);
            }
            else
            {
                ++loaded;
                EXPECT_EQ (hs.state.getType(), ids::store);
                expectUsableEditorValues();
                exerciseLookups (hs);
                // The result is ignored: a strange document may fail to save, but the attempt has
                // to return.
                saveMappingFile (hs, folder.file ("fuzz.out"), singleDaw);
            }
        }

        // The mutations reach both outcomes, so both paths are checked.
        if (iterations >= 50)
        {
            // With 200 iterations, more than 10 must load and more than 10 must be refused; with
            // 120 the limit is 6.
            EXPECT_GT (loaded, iterations / 20);
            EXPECT_GT (refused, iterations / 20);
        }
    }
};

TEST_F (MappingInputFuzz, MutatedSingleDawFilesNeverCrashAndRefusalsChangeNothing)
{
    hs.state = small.createCopy();
    const auto seedBytes = savedFile ("seed.taldom-daw", true);
    // Makes sure that the seed holds a real mode with its controls; mutations of a nearly empty
    // file would test little.
    ASSERT_GT (seedBytes.getSize(), 1000u);

    fuzzLoad (seedBytes, true, 200, 20261217);
}

TEST_F (MappingInputFuzz, MutatedWholeDocumentsNeverCrashAndRefusalsChangeNothing)
{
    hs.state = small.createCopy();
    const auto seedBytes = savedFile ("seed.plexa", false);
    fuzzLoad (seedBytes, false, 120, 1217);
}

TEST_F (MappingInputFuzz, MutatedUserDefaultsNeverCrashAndRefusalsChangeNothing)
{
    Mutator mutator (4242);
    const auto text = small.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    // The mutations work on bytes, so the text becomes UTF-8 here and is turned back into a String
    // before it is stored.
    const juce::MemoryBlock seedBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    auto* settings = hs.getSettingsFile();

    for (int i = 0; i < 150; ++i)
    {
        SCOPED_TRACE ("iteration " + juce::String (i));
        hs.state = small.createCopy();
        resetEditorValues();

        const auto bytes = mutator.mutate (seedBytes);
        settings->setValue ("state", juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()));

        const Snapshot before (hs, small);
        // Even rounds restore as at start-up and odd rounds do not, so both ways meet mutated
        // input.
        const bool atStartUp = (i % 2) == 0;
        hs.restoreState (atStartUp);

        // The tree object tells the outcome: the same object means that the stored text was
        // refused, a new one that it was taken.
        if (hs.state == before.tree)
        {
            before.expectUnchanged (hs);
        }
        else
        {
            EXPECT_EQ (hs.state.getType(), ids::store);
            expectUsableEditorValues();
            exerciseLookups (hs);
        }
    }
}

TEST_F (MappingInputFuzz, MutatedSettingsFilesNeverCrash)
{
    hs.state = small.createCopy();
    // Writes a real settings file to use as the seed. This test damages that file itself, not just
    // the document text stored in it.
    ASSERT_TRUE (hs.saveState().wasOk());
    const auto file = hs.getSettingsLocation();
    juce::MemoryBlock seedBytes;
    ASSERT_TRUE (file.loadFileAsData (seedBytes));

    Mutator mutator (99);

    for (int i = 0; i < 100; ++i)
    {
        SCOPED_TRACE ("iteration " + juce::String (i));
        const auto bytes = mutator.mutate (seedBytes);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        // Makes hs read the damaged file; without this, restoreState would go on with the settings
        // already in memory.
        hs.reloadSettings();

        hs.state = small.createCopy();
        resetEditorValues();
        hs.restoreState (true);
        // Damage to the file may or may not reach the stored document, so this test does not ask
        // which outcome came about, only that the values and lookups stay usable.
        expectUsableEditorValues();
        exerciseLookups (hs);
    }
}
