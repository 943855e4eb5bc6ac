#include "document/MappingReader.h"
#include "document/DocumentIds.h"
#include "shell/Platform.h"

#include <pugixml.hpp>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace NsTaldo::MappingReader
{
    namespace
    {
        // Levels of a document from its root down: store > model > slot > mode > ctl.
        int depthOfDocument (const juce::Identifier& rootType)
        {
            if (rootType == DocIds::store)  return 5;
            if (rootType == DocIds::model)  return 4;
            if (rootType == DocIds::slot)   return 3;
            if (rootType == DocIds::mode)   return 2;
            return 1;
        }

        int digitValue (char c, bool hex) noexcept
        {
            if (c >= '0' && c <= '9')                   return c - '0';
            if (hex && c >= 'a' && c <= 'f')            return c - 'a' + 10;
            if (hex && c >= 'A' && c <= 'F')            return c - 'A' + 10;
            return -1;
        }

        // The length of the reference that starts at p ('&'): one of XML's five named references or
        // a character reference to a character other than NUL. 0 for anything else.
        size_t referenceLength (const char* p, const char* end) noexcept
        {
            static constexpr std::string_view named[] { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" };
            const auto left = (size_t) (end - p);

            for (auto n : named)
                if (left >= n.size() && std::memcmp (p, n.data(), n.size()) == 0)
                    return n.size();

            if (left < 4 || p[1] != '#')
                return 0;

            auto* q = p + 2;
            const bool hex = *q == 'x';
            q += hex ? 1 : 0;
            juce::uint32 code = 0;
            int digits = 0;

            for (; q < end && *q != ';'; ++q)
            {
                const auto d = digitValue (*q, hex);

                if (d < 0 || ++digits > 7)
                    return 0;

                code = code * (hex ? 16u : 10u) + (juce::uint32) d;
            }

            if (q == end || digits == 0 || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return 0;

            return (size_t) (q + 1 - p);
        }

        // One pass over the text before it is parsed: refuses declarations of any kind ("<!" other
        // than a comment: DOCTYPE, ENTITY, CDATA) and references that name no character, and counts
        // what bounds the number of elements and attributes.
        bool prescan (const char* p, const char* end, size_t& tags, size_t& equals) noexcept
        {
            tags = equals = 0;

            while (p < end)
            {
                switch (*p)
                {
                    case '<':
                        ++tags;

                        if (end - p >= 2 && p[1] == '!' && ! (end - p >= 4 && p[2] == '-' && p[3] == '-'))
                            return false;

                        ++p;
                        break;

                    case '=':
                        ++equals;
                        ++p;
                        break;

                    case '&':
                    {
                        const auto n = referenceLength (p, end);

                        if (n == 0)
                            return false;

                        p += n;
                        break;
                    }

                    default:
                        ++p;
                        break;
                }
            }

            return true;
        }

        // The characters JUCE's XML parser takes as part of a name.
        bool isNameChar (juce::juce_wchar c) noexcept
        {
            if (c < 128)
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                    || c == '_' || c == '-' || c == ':' || c == '.';

            return c >= 160 && juce::CharacterFunctions::isLetterOrDigit (c);
        }

        bool isName (const char* text)
        {
            juce::CharPointer_UTF8 p (text);

            if (p.isEmpty())
                return false;

            while (! p.isEmpty())
                if (! isNameChar (p.getAndAdvance()))
                    return false;

            return true;
        }

        // Builds the tree from the parsed elements. Names become Identifiers once each, and equal
        // short values share one string, so a document of a million properties makes only a few
        // thousand strings.
        class TreeBuilder
        {
        public:
            explicit TreeBuilder (int depth) : maxDepth (depth) {}

            juce::ValueTree build (const pugi::xml_node& node, int depth)
            {
                if (depth > maxDepth || ++elements > maxElements)
                    return fail();

                auto* type = nameFor (node.name(), elementHint);

                if (type == nullptr || type->base64)
                    return fail();

                juce::ValueTree tree (type->id);

                // Elements of one type repeat one sequence of attribute names: each name found is
                // followed by the one after it, and the sequence starts where the last one did.
                auto attributeHint = type->firstAttribute;
                bool first = true;

                for (auto a = node.first_attribute(); a; a = a.next_attribute())
                {
                    if (++attributes > maxAttributes || ! addProperty (tree, a, attributeHint))
                        return fail();

                    if (std::exchange (first, false))
                        type->firstAttribute = attributeHint - 1;
                }

                for (auto child = node.first_child(); child; child = child.next_sibling())
                {
                    // Text between elements has no place in the tree (JUCE's reader drops it too).
                    if (child.type() != pugi::node_element)
                        continue;

                    auto sub = build (child, depth + 1);

                    if (failed)
                        return {};

                    tree.appendChild (sub, nullptr);
                }

                return tree;
            }

            bool failed = false;

        private:
            struct Name
            {
                std::string text;
                juce::Identifier id;
                bool base64 = false;   // "base64:" and a name: a binary value when it decodes
                juce::Identifier binaryId;
                size_t firstAttribute = 0;   // for an element type: where its attribute names start
            };

            const int maxDepth;
            size_t elements = 0, attributes = 0;
            std::vector<std::unique_ptr<Name>> names;
            size_t elementHint = 0;
            std::array<juce::String, 1000> smallNumbers;
            std::unordered_map<std::string_view, juce::String> shortTexts;

            juce::ValueTree fail()
            {
                failed = true;
                return {};
            }

            // The name of this text, tried first at `hint`; afterwards hint is the position after it.
            Name* nameFor (const char* text, size_t& hint)
            {
                if (hint < names.size() && names[hint]->text == text)
                    return names[hint++].get();

                for (size_t i = 0; i < names.size(); ++i)
                {
                    if (names[i]->text == text)
                    {
                        hint = i + 1;
                        return names[i].get();
                    }
                }

                if (! isName (text))
                    return nullptr;

                auto name = std::make_unique<Name>();
                name->text = text;
                name->id = juce::Identifier (juce::String::fromUTF8 (text));

                if (name->text.rfind ("base64:", 0) == 0)
                {
                    if (name->text.size() == 7)
                        return nullptr;

                    name->base64 = true;
                    name->binaryId = juce::Identifier (juce::String::fromUTF8 (text + 7));
                }

                names.push_back (std::move (name));
                hint = names.size();
                return names.back().get();
            }

            juce::String stringFor (const char* text)
            {
                if (*text == 0)
                    return {};

                // Decimal numbers 0..999 written the usual way, the bulk of a document's values.
                if (text[0] >= '0' && text[0] <= '9' && ! (text[0] == '0' && text[1] != 0))
                {
                    int n = 0, v = 0;

                    while (n < 4 && text[n] >= '0' && text[n] <= '9')
                        v = v * 10 + (text[n++] - '0');

                    if (text[n] == 0 && n <= 3)
                    {
                        auto& s = smallNumbers[(size_t) v];

                        if (s.isEmpty())
                            s = juce::String (v);

                        return s;
                    }
                }

                const auto length = std::strlen (text);
                const auto make = [&] { return juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + length)); };

                if (length > 32)
                    return make();

                const std::string_view key (text, length);
                const auto found = shortTexts.find (key);

                if (found != shortTexts.end())
                    return found->second;

                return shortTexts.emplace (key, make()).first->second;
            }

            bool addProperty (juce::ValueTree& tree, const pugi::xml_attribute& attribute, size_t& hint)
            {
                const auto* name = nameFor (attribute.name(), hint);

                if (name == nullptr)
                    return false;

                const juce::Identifier* id = &name->id;
                juce::var value;

                // Binary values come back as JUCE writes them: the name marked "base64:", the value encoded.
                if (name->base64)
                {
                    juce::MemoryBlock block;

                    if (block.fromBase64Encoding (juce::String::fromUTF8 (attribute.value())))
                    {
                        id = &name->binaryId;
                        value = juce::var (block);
                    }
                }

                if (value.isVoid())
                    value = stringFor (attribute.value());

                // A name given twice is not XML.
                if (tree.hasProperty (*id))
                    return false;

                tree.setProperty (*id, std::move (value), nullptr);
                return true;
            }
        };

        juce::ValueTree parseUtf8 (char* text, size_t size, const juce::Identifier& rootType)
        {
            if (size >= 3 && std::memcmp (text, "\xEF\xBB\xBF", 3) == 0)
            {
                text += 3;
                size -= 3;
            }

            // The text ends at its first NUL, as a JUCE string does.
            if (auto* nul = std::memchr (text, 0, size))
                size = (size_t) (static_cast<char*> (nul) - text);

            size_t tags = 0, equals = 0;

            if (size == 0 || ! prescan (text, text + size, tags, equals)
                 || tags > 2 * maxElements || equals > maxAttributes)
                return {};

            pugi::xml_document document;

            if (! document.load_buffer_inplace (text, size, pugi::parse_escapes, pugi::encoding_utf8))
                return {};

            pugi::xml_node root;

            for (auto node = document.first_child(); node; node = node.next_sibling())
            {
                if (node.type() != pugi::node_element || root)
                    return {};

                root = node;
            }

            if (! root || rootType.toString() != root.name())
                return {};

            TreeBuilder builder (depthOfDocument (rootType));
            auto tree = builder.build (root, 1);
            return builder.failed ? juce::ValueTree() : tree;
        }
    }

    juce::ValueTree parse (char* text, size_t size, const juce::Identifier& rootType)
    {
        if (text == nullptr || size == 0 || (juce::int64) size > maxTextBytes)
            return {};

        // UTF-16 text (marked by its byte-order mark) is converted first, as JUCE reads such files.
        const auto* bytes = reinterpret_cast<const juce::uint8*> (text);

        if (size >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE)))
        {
            const auto converted = juce::String::createStringFromData (text, (int) size);
            juce::MemoryBlock utf8 (converted.toRawUTF8(), converted.getNumBytesAsUTF8());
            return parseUtf8 (static_cast<char*> (utf8.getData()), utf8.getSize(), rootType);
        }

        return parseUtf8 (text, size, rootType);
    }

    juce::ValueTree readFile (const juce::File& file, const juce::Identifier& rootType)
    {
        juce::MemoryBlock bytes;

        if (Platform::readRegularFile (file, maxTextBytes, bytes) != Platform::FileRead::ok)
            return {};

        return parse (static_cast<char*> (bytes.getData()), bytes.getSize(), rootType);
    }
}
