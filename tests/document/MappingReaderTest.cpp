#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/DocumentConstants.h"
#include "document/HostState.h"
#include "document/MappingDocument.h"
#include "document/MappingFiles.h"
#include "document/MappingReader.h"
#include "document/TreeXmlWriter.h"
#include "support/DocumentFixtures.h"
#include "support/TempFolder.h"

#if ! JUCE_WINDOWS
 #include <sys/mman.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

// The mapping reader against JUCE's XML reader on real files, and against hostile input: the
// reader builds exactly the tree JUCE's reader builds, and refuses what no mapping file holds.

using namespace NsTaldo;
namespace ids = NsTaldo::DocIds;

namespace
{
    // JUCE's reader, as the program read mapping files and the user default before: text cut off
    // before its last '>' refused, then XmlDocument and ValueTree::fromXml.
    juce::ValueTree readWithJuce (const juce::String& text, const juce::Identifier& rootType)
    {
        if (! text.trimEnd().endsWithChar ('>'))
            return {};

        const auto xml = juce::XmlDocument::parse (text);

        if (xml == nullptr || ! xml->hasTagName (rootType.toString()))
            return {};

        return juce::ValueTree::fromXml (*xml);
    }

    const char* varKind (const juce::var& v)
    {
        if (v.isString())      return "string";
        if (v.isBinaryData())  return "binary";
        if (v.isInt())         return "int";
        return "other";
    }

    // How two nodes differ in type, property names and order, value types and values, or number
    // of children, as text after the node's path; empty when they do not.
    juce::String nodeDifference (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        if (a.getType() != b.getType())
            return ": type " + b.getType().toString();

        if (a.getNumProperties() != b.getNumProperties())
            return ": " + juce::String (a.getNumProperties()) + " properties against " + juce::String (b.getNumProperties());

        for (int i = 0; i < a.getNumProperties(); ++i)
        {
            const auto name = a.getPropertyName (i);

            if (name != b.getPropertyName (i))
                return ": property " + juce::String (i) + " is " + name.toString() + " against " + b.getPropertyName (i).toString();

            const auto& va = a.getProperty (name);
            const auto& vb = b.getProperty (name);

            if (std::strcmp (varKind (va), varKind (vb)) != 0 || ! va.equalsWithSameType (vb))
                return "@" + name.toString() + ": " + varKind (va) + " \"" + va.toString() + "\" against "
                       + varKind (vb) + " \"" + vb.toString() + "\"";
        }

        if (a.getNumChildren() != b.getNumChildren())
            return ": " + juce::String (a.getNumChildren()) + " children against " + juce::String (b.getNumChildren());

        return {};
    }

    // The path below `a` (its type first) and the first difference there; empty when the trees
    // are identical. The texts are made only along the difference: the trees compared hold about a
    // hundred thousand elements.
    juce::String differenceBelow (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        if (const auto here = nodeDifference (a, b); here.isNotEmpty())
            return a.getType().toString() + here;

        for (int i = 0; i < a.getNumChildren(); ++i)
            if (const auto below = differenceBelow (a.getChild (i), b.getChild (i)); below.isNotEmpty())
                return a.getType().toString() + "[" + juce::String (i) + "]/" + below;

        return {};
    }

    // The first difference of two trees, with its path from the root; empty when they are identical.
    juce::String firstDifference (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        const auto d = differenceBelow (a, b);
        return d.isEmpty() ? d : "/" + d;
    }

    // The factory document with the kinds of edits a user makes: every action kind, names with
    // characters that XML escapes, non-ASCII names, numbers of several types and a binary value.
    juce::ValueTree editedDocument()
    {
        auto tree = MappingDocument().tree;
        auto mode = tree.getChild (0).getChild (1).getChild (4);
        tree.getChild (0).getChild (1).setProperty (ids::current, 5, nullptr);

        const std::vector<std::pair<int, std::vector<std::pair<juce::Identifier, juce::var>>>> edits = {
            { 40, { { ids::valueType, "hotkey" }, { ids::ctrl, 1 }, { ids::shift, true }, { ids::key, 65 }, { ids::keyName, "A" }, { ids::name, "Vol & <Pan> \"q\" 'a'" } } },
            { 41, { { ids::valueType, "midi" }, { ids::type, "cc" }, { ids::chan, 16 }, { ids::val1, -3 }, { ids::val2, 1.5 }, { ids::name, juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\x9b")) } } },
            { 42, { { ids::valueType, "func" }, { ids::value, 123456789 }, { ids::name, "tab\there\nline\r\nend" } } },
            { 43, { { ids::valueType, "mouse" }, { ids::diyNameQ, juce::var (juce::MemoryBlock ("\x01\x02\xff", 3)) } } },
            { 44, { { ids::valueType, "null" }, { ids::name, "   spaces   " }, { "extra", "=;/?!#%*" } } },
        };

        for (const auto& [id, properties] : edits)
            for (const auto& [name, value] : properties)
                mode.getChild (id - 1).setProperty (name, value, nullptr);

        return tree;
    }

    using PlexaTest::singleLine;
}

class MappingReaderTest : public PlexaTest::EditorValuesTest
{
protected:
    PlexaTest::TempFolder folder;

    juce::File writeText (const juce::String& name, const juce::String& text)
    {
        auto f = folder.file (name);
        f.replaceWithText (text, false, false, nullptr);
        return f;
    }

    juce::File writeBytes (const juce::String& name, const std::string& bytes)
    {
        auto f = folder.file (name);
        f.replaceWithData (bytes.data(), bytes.size());
        return f;
    }

    void expectSameTreeAsJuce (const juce::File& file, const juce::Identifier& rootType)
    {
        const auto expected = readWithJuce (file.loadFileAsString(), rootType);
        ASSERT_TRUE (expected.isValid());
        const auto actual = MappingReader::readFile (file, rootType);
        ASSERT_TRUE (actual.isValid());
        EXPECT_EQ (firstDifference (expected, actual), "");
    }
};

TEST_F (MappingReaderTest, RealFilesGiveTheTreeOfJucesReader)
{
    HostState hs (editedDocument());
    hs.state.getChild (0).setProperty (ids::current, 2, nullptr);

    // The whole edited document and one of its DAWs, as the program saves them.
    const auto whole = folder.file ("edited.plexa");
    ASSERT_TRUE (saveMappingFile (hs, whole, false).wasOk());
    const auto single = folder.file ("live.taldom-daw");
    ASSERT_TRUE (saveMappingFile (hs, single, true).wasOk());

    struct Case { const char* what; juce::File file; juce::Identifier root; };
    const Case cases[] = {
        { "edited whole document", whole, ids::store },
        { "single DAW", single, ids::mode },
        { "odd ver values", writeText ("ver.plexa", "<store ver=\"\" current=\"1\"><model id=\"1\" ver=\"0.19\"/><model ver=\"1e3\"/><model ver=\"abc &amp; 9\"/></store>"), ids::store },
        { "by hand: single quotes, comments, declaration, CR LF, spaces around '='",
          writeBytes ("hand.taldom-daw", "\xef\xbb\xbf<?xml version='1.0' standalone='yes'?>\r\n<!-- mine -->\r\n<mode id = '3' mode='pt'>\r\n  <ctl id='1' name='a&#x41;&#66;&quot;&apos;'/>\r\n  text is dropped\r\n</mode >\r\n<!-- end -->\r\n"), ids::mode },
        { "numbers kept as written", writeText ("zeros.plexa", "<store a=\"007\" b=\"00\" c=\"01\" d=\"0\" e=\"999\" f=\"1000\" g=\"-1\"/>"), ids::store },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectSameTreeAsJuce (c.file, c.root);
    }

    // The user default: one line without a declaration, from the text of the settings file.
    const auto text = singleLine (hs.state);
    const auto expected = readWithJuce (text, ids::store);
    const auto actual = MappingReader::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), ids::store);
    EXPECT_EQ (firstDifference (expected, actual), "");
}

TEST_F (MappingReaderTest, TheFactoryDocumentGivesTheTreeOfJucesReader)
{
    HostState hs (MappingDocument().tree);
    const auto file = folder.file ("factory.plexa");
    ASSERT_TRUE (saveMappingFile (hs, file, false).wasOk());
    expectSameTreeAsJuce (file, ids::store);
}

TEST_F (MappingReaderTest, NonXmlAndForeignInputIsRefused)
{
    const char* const wholeCases[] = {
        "",
        "store current=1",
        "<store current=\"1\" ver",                           // cut off
        "<store current=\"1\"><model id=\"1\">",              // cut off after a tag
        "<model id=\"1\"/>",                                  // another root
        "<store/><store/>",
        "<store/>trailing",
        "<store></model>",
        "<store a=\"1\" a=\"2\"/>",                           // a name twice
        "<store a=1/>",
        "<store a=\"1\"b=\"2\"/>",
        "<store a=\"<\"/>",
        "<store a=\"&e;\"/>",                                 // an entity the file would define
        "<store a=\"&AMP;\"/>",
        "<store a=\"&amp\"/>",
        "<store a=\"&#0;\"/>",                                // references to no character
        "<store a=\"&#x110000;\"/>",
        "<store a=\"&#xD800;\"/>",
        "<store a=\"&#;\"/>",
        "<store a=\"&#x41\"/>",
        "<store a=\"&#12345678;\"/>",
        "<store><![CDATA[x]]></store>",
        "<!DOCTYPE store><store/>",
        "<!DOCTYPE store [<!ENTITY a \"&b;&b;&b;&b;&b;\">]><store name=\"&a;\"/>",
        "<store><!ENTITY a \"x\"></store>",
        "<store><!-- open </store>",
        "<store \xe2\x82\xac=\"1\"/>",                        // a name JUCE does not take
        "<base64:/>",
        "<store base64:=\"AA==\"/>",
        "<store><model><slot><mode><ctl><x/></ctl></mode></slot></model></store>",   // deeper than a document
        "<store><model><slot><mode><x/><ctl><x/></ctl></mode></slot></model></store>",   // a copy of a leaf read higher up
        "<store><model><slot><a><b/></a><mode><a><b/></a></mode></slot></model></store>",   // a copy of a tree read higher up
        "<store>&e;</store>",                                // references in text between elements
        "<store>&#0;</store>",
        "<store base64:x=\"-1.\"/>",                        // binary values stating sizes they cannot hold
        "<store base64:x=\"4294967295.\"/>",
        "<store base64:x=\"2147483647.AAAA\"/>",
        "<store base64:x=\"4.AAAA\"/>",
        "<store base64:x=\" 1.AAAA\"/>",
        "<store base64:x=\".AAAA\"/>",
    };

    for (const auto* text : wholeCases)
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (MappingReader::parse (text, std::strlen (text), ids::store).isValid());
    }

    const char* const singleCases[] = {
        "<mode id=\"1\"><ctl id=\"1\"><x/></ctl></mode>",
        "<store/>",
    };

    for (const auto* text : singleCases)
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (MappingReader::parse (text, std::strlen (text), ids::mode).isValid());
    }

    // What a document may hold: five levels, a BOM, UTF-16 as JUCE reads it, text up to a NUL.
    const char* deepest = "<store><model><slot><mode><ctl/></mode></slot></model></store>";
    EXPECT_TRUE (MappingReader::parse (deepest, std::strlen (deepest), ids::store).isValid());

    // A processing instruction among the children (on which JUCE's reader never returns).
    const char* instruction = "<mode id=\"4\"><?pi x?><ctl id=\"1\"/></mode>";
    EXPECT_EQ (MappingReader::parse (instruction, std::strlen (instruction), ids::mode).getNumChildren(), 1);

    const std::string withNul ("<mode id=\"2\"/>\0<garbage", 23);
    const auto afterNul = MappingReader::parse (withNul.data(), withNul.size(), ids::mode);
    EXPECT_EQ (afterNul[ids::id].toString(), "2");

    // A binary value whose text holds its stated size still decodes, as JUCE writes it.
    const char* binary = "<mode base64:x=\"3.AAAA\" base64:y=\"0.\"/>";
    const auto withBinary = MappingReader::parse (binary, std::strlen (binary), ids::mode);
    ASSERT_NE (withBinary["x"].getBinaryData(), nullptr);
    EXPECT_EQ (withBinary["x"].getBinaryData()->getSize(), 3u);
    ASSERT_NE (withBinary["y"].getBinaryData(), nullptr);
    EXPECT_EQ (withBinary["y"].getBinaryData()->getSize(), 0u);

    juce::MemoryOutputStream utf16;
    utf16.writeText (juce::String (juce::CharPointer_UTF8 ("<mode id=\"7\" mode=\"x\xc3\xa9\"/>")), true, true, nullptr);
    const auto fromUtf16 = MappingReader::parse (static_cast<const char*> (utf16.getData()), utf16.getDataSize(), ids::mode);
    EXPECT_EQ (fromUtf16[ids::mode].toString(), juce::String (juce::CharPointer_UTF8 ("x\xc3\xa9")));
}

TEST_F (MappingReaderTest, BinarySizesAreWrittenInDecimalDigitsOnly)
{
    // 200 characters after the '.' carry 150 bytes, so no size below is refused for its number:
    // only for how it is written.
    const std::string data (200, 'A');
    const auto parseBinary = [&] (const std::string& size)
    {
        const auto text = "<mode base64:x=\"" + size + "." + data + "\"/>";
        return MappingReader::parse (text.data(), text.size(), ids::mode);
    };

    for (const auto& [size, bytes] : { std::pair<std::string, size_t> { "0", 0 }, { "4", 4 }, { "04", 4 }, { "150", 150 } })
    {
        SCOPED_TRACE (size);
        const auto tree = parseBinary (size);
        ASSERT_TRUE (tree.isValid());
        ASSERT_NE (tree["x"].getBinaryData(), nullptr);
        EXPECT_EQ (tree["x"].getBinaryData()->getSize(), bytes);
    }

    const char* const refused[] = {
        "1a", "a1", "4 ", " 4", "+4", "-4", "0x4", "1e1", "1,0", "1_0", "\t4",
        "\xd9\xa4",               // ARABIC-INDIC DIGIT FOUR
        "1\xd9\xa4",
        "\xef\xbc\x94",           // FULLWIDTH DIGIT FOUR
        "\xc2\xb2",               // SUPERSCRIPT TWO
        "\xe0\xa5\xaa",           // DEVANAGARI DIGIT FOUR
        "4\xc2\xa0",
    };

    for (const auto* size : refused)
    {
        SCOPED_TRACE (size);
        EXPECT_FALSE (parseBinary (size).isValid());
    }
}

namespace
{
    // A copy of a text that ends where readable memory ends: the next page cannot be read, so a
    // read past the text's end stops the test in every build, not only under a sanitizer.
    class TextAtEndOfMemory
    {
    public:
        explicit TextAtEndOfMemory (const std::string& text)
        {
           #if ! JUCE_WINDOWS
            pageSize = (size_t) ::sysconf (_SC_PAGESIZE);
            pages = ::mmap (nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            EXPECT_NE (pages, MAP_FAILED);
            EXPECT_EQ (::mprotect (static_cast<char*> (pages) + pageSize, pageSize, PROT_NONE), 0);
            start = static_cast<char*> (pages) + pageSize - text.size();
           #else
            block = std::make_unique<char[]> (text.size());
            start = block.get();
           #endif
            std::memcpy (start, text.data(), text.size());
        }

        ~TextAtEndOfMemory()
        {
           #if ! JUCE_WINDOWS
            ::munmap (pages, 2 * pageSize);
           #endif
        }

        const char* get() const noexcept { return start; }

    private:
       #if ! JUCE_WINDOWS
        size_t pageSize = 0;
        void* pages = nullptr;
       #else
        std::unique_ptr<char[]> block;
       #endif
        char* start = nullptr;
    };
}

TEST_F (MappingReaderTest, TextEndingInsideACharacterIsRefusedWithoutReadingPastIt)
{
    const std::string cases[] = { "<\xF4", "<\xE2\x82", "<store\xF0\x9F", "<store \xC3", "<store a\xF4" };

    for (const auto& text : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (text.data(), (int) text.size()));
        const TextAtEndOfMemory block (text);
        EXPECT_FALSE (MappingReader::parse (block.get(), text.size(), ids::store).isValid());
    }
}

namespace
{
    // The bounds on what a file may hold, as numbers: a change of the reader's bounds must be a
    // change of these too.
    constexpr size_t textBytesBound = 48 * 1024 * 1024;
    constexpr size_t elementsBound = 400'000;
    constexpr size_t attributesBound = 1'800'000;
    constexpr size_t attributesPerElementBound = 32;
    constexpr size_t namesBound = 1024;

    // A file as the program saves one (the declaration first) holding `count` attributes, 32 to a
    // control, with '=' signs in values, text and a comment, none of them an attribute. The
    // controls differ from each other unless `alike`, in which case each is a copy of the first.
    std::string fileOfAttributes (size_t count, bool alike)
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<!-- a=\"1\" b=\"2\" -->\n<store>a = b\n";
        text.reserve (text.size() + count * 10);

        // Appended piece by piece: the files are tens of megabytes.
        std::vector<std::string> names;

        for (size_t k = 0; k < attributesPerElementBound; ++k)
            names.push_back (" a" + std::to_string (k) + "=\"");

        for (size_t i = 0, c = 0; i < count; ++c)
        {
            text += "<ctl";

            for (size_t k = 0; k < attributesPerElementBound && i < count; ++k, ++i)
            {
                text += names[k];

                if (k == 0)
                    text.append ("x=").append (std::to_string (alike ? 0 : c));
                else
                    text += '1';

                text += '"';
            }

            text += "/>";
        }

        return text + "</store>\n";
    }
}

TEST_F (MappingReaderTest, TextAboveTheSizeBoundIsRefused)
{
    // A root and blanks: text the bound alone refuses.
    std::string text (textBytesBound + 1, ' ');
    text.replace (0, 8, "<store/>");
    EXPECT_TRUE (MappingReader::parse (text.data(), text.size() - 1, ids::store).isValid());
    EXPECT_FALSE (MappingReader::parse (text.data(), text.size(), ids::store).isValid());

    // The same bound on a file's size, before anything is parsed.
    const auto file = writeBytes ("bound.plexa", text.substr (0, textBytesBound));
    EXPECT_TRUE (MappingReader::readFile (file, ids::store).isValid());
    file.appendData (" ", 1);
    EXPECT_FALSE (MappingReader::readFile (file, ids::store).isValid());
}

TEST_F (MappingReaderTest, AttributesAreCountedUpToTheBound)
{
    for (bool alike : { false, true })
    {
        SCOPED_TRACE (alike ? "controls alike" : "controls all different");

        const auto atTheBound = fileOfAttributes (attributesBound, alike);
        const auto tree = MappingReader::parse (atTheBound.data(), atTheBound.size(), ids::store);
        ASSERT_TRUE (tree.isValid());
        EXPECT_EQ (tree.getNumChildren(), (int) ((attributesBound + 31) / 32));
        EXPECT_EQ (tree.getChild (7)[juce::Identifier ("a0")].toString(), alike ? "x=0" : "x=7");

        const auto oneOver = fileOfAttributes (attributesBound + 1, alike);
        EXPECT_FALSE (MappingReader::parse (oneOver.data(), oneOver.size(), ids::store).isValid());
    }
}

TEST_F (MappingReaderTest, AttributesOfAnElementElementsAndDistinctNamesAreBounded)
{
    const auto attributes = [] (size_t count)
    {
        std::string text = "<store";
        for (size_t i = 0; i < count; ++i) text += " a" + std::to_string (i) + "=\"1\"";
        return text + "/>";
    };

    // `count` elements in all, the root among them, all of them named apart up to `names`.
    const auto elements = [] (size_t count, size_t names)
    {
        std::string text = "<store>";
        for (size_t i = 1; i < count; ++i) text += "<e" + std::to_string (i % (names - 1)) + "/>";
        return text + "</store>";
    };

    // `count` elements in all, each leaf unlike every other, so that each is read and none is a
    // copy of one read before (as the alike leaves above are).
    const auto differentElements = [] (size_t count)
    {
        std::string text = "<store>";
        for (size_t i = 1; i < count; ++i) text += "<e a=\"" + std::to_string (i) + "\"/>";
        return text + "</store>";
    };

    // `leaves` leaves, then `trees` alike elements of three (one with two leaves), the root among
    // them: each tree after the first is a copy of the first.
    const auto alikeTrees = [] (size_t leaves, size_t trees)
    {
        std::string text = "<store>";
        for (size_t i = 0; i < leaves; ++i) text += "<x/>";
        for (size_t i = 0; i < trees; ++i) text += "<m><c/><c/></m>";
        return text + "</store>";
    };

    // The same with 32 attributes on each element of a tree, and one on each leaf before them.
    const auto alikeTreesOfAttributes = [] (size_t leaves, size_t trees)
    {
        std::string element;
        for (size_t k = 0; k < attributesPerElementBound; ++k) element += " a" + std::to_string (k) + "=\"1\"";

        std::string text = "<store>";
        for (size_t i = 0; i < leaves; ++i) text += "<x a=\"1\"/>";
        for (size_t i = 0; i < trees; ++i) text += "<m" + element + "><c" + element + "/><c" + element + "/></m>";
        return text + "</store>";
    };

    struct Case { const char* what; std::string text; bool valid; };
    const Case cases[] = {
        { "attributes of an element at the bound", attributes (attributesPerElementBound), true },
        { "one over", attributes (attributesPerElementBound + 1), false },
        { "names at the bound", elements (namesBound, namesBound), true },
        { "one over", elements (namesBound + 1, namesBound + 1), false },
        { "elements at the bound", elements (elementsBound, 2), true },
        { "one over", elements (elementsBound + 1, 2), false },
        { "elements at the bound, each read", differentElements (elementsBound), true },
        { "one over, each read", differentElements (elementsBound + 1), false },
        { "elements at the bound in copied trees", alikeTrees (0, (elementsBound - 1) / 3), true },
        { "one over, in the last copy", alikeTrees (1, (elementsBound - 1) / 3), false },
        { "attributes at the bound in copied trees", alikeTreesOfAttributes (0, attributesBound / 96), true },
        { "one attribute over, in the last copy", alikeTreesOfAttributes (1, attributesBound / 96), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (MappingReader::parse (c.text.data(), c.text.size(), ids::store).isValid(), c.valid);
    }
}

TEST_F (MappingReaderTest, HostileFilesAreRefusedQuicklyAndChangeNothing)
{
    HostState hs (PlexaTest::skeletonDocument());
    const auto before = hs.state;
    const auto copy = hs.state.createCopy();
    currentSlotNumber = 2;

    std::vector<std::pair<juce::String, juce::File>> files;

    // The entity expansion that never ends in JUCE's reader.
    files.push_back ({ "entities", writeText ("laughs.plexa", "<!DOCTYPE store [<!ENTITY a \"&b;&b;&b;&b;&b;\">]><store name=\"&a;\"/>") });

    // 30,000 levels (a stack overflow in a recursive reader).
    {
        std::string deep;
        for (int i = 0; i < 30000; ++i) deep += "<model>";
        for (int i = 0; i < 30000; ++i) deep += "</model>";
        files.push_back ({ "deep", writeBytes ("deep.plexa", "<store>" + deep + "</store>") });
    }

    // More elements, or more attributes, than any document has.
    {
        std::string many = "<store>";
        for (size_t i = 0; i <= elementsBound; ++i) many += "<a/>";
        files.push_back ({ "elements", writeBytes ("elements.plexa", many + "</store>") });
        files.push_back ({ "attributes", writeBytes ("attributes.plexa", fileOfAttributes (attributesBound + 1, true)) });
    }

    // A file above the size bound (sparse, so nothing is written but its length).
    {
        auto big = folder.file ("big.plexa");
        juce::FileOutputStream out (big);
        out.write ("<store/>", 8);
        out.setPosition ((juce::int64) textBytesBound);
        out.write (" ", 1);
        files.push_back ({ "too large", big });
    }

    files.push_back ({ "folder", folder.get() });

   #if ! JUCE_WINDOWS
    // Endless devices behind a link, and a pipe with no writer (open would wait for one).
    for (const char* device : { "/dev/zero", "/dev/urandom" })
    {
        const auto link = folder.file (juce::String ("link-") + juce::File (device).getFileName() + ".plexa");
        ASSERT_EQ (symlink (device, link.getFullPathName().toRawUTF8()), 0);
        files.push_back ({ device, link });
    }

    const auto fifo = folder.file ("pipe.plexa");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    files.push_back ({ "fifo", fifo });
   #endif

    for (const auto& [what, file] : files)
    {
        SCOPED_TRACE (what);
        for (bool singleDaw : { false, true })
            EXPECT_EQ (loadMappingFile (hs, file, singleDaw).getErrorMessage(), "Could not load mapping data!");

        EXPECT_EQ (hs.state, before);
        EXPECT_TRUE (hs.state.isEquivalentTo (copy));
        EXPECT_EQ (currentSlotNumber, 2);
        EXPECT_EQ (slotChanged, (SlotBools { false, false, false }));
    }
}

#if ! JUCE_WINDOWS
TEST_F (MappingReaderTest, SavingOverAFileKeepsItsMode)
{
    HostState hs (PlexaTest::skeletonDocument());
    const auto file = folder.file ("private.plexa");
    ASSERT_TRUE (saveMappingFile (hs, file, false).wasOk());

    for (mode_t mode : { (mode_t) 0600, (mode_t) 0640 })
    {
        SCOPED_TRACE (mode);
        ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), mode), 0);
        ASSERT_TRUE (saveMappingFile (hs, file, false).wasOk());

        struct stat info {};
        ASSERT_EQ (stat (file.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, mode);
    }
}
#endif
