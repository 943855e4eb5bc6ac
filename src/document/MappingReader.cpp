#include "document/MappingReader.h"
#include "document/DocumentIds.h"
#include "shell/Platform.h"

#include <algorithm>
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

        // Checks of the text before anything is built: declarations of any kind ("<!" other than a
        // comment: DOCTYPE, ENTITY, CDATA) and references that name no character are refused.
        // Elements and attributes are counted as they are read, so that no '<' or '=' of a
        // comment, an instruction, a value or text counts as one.
        bool prescan (const char* text, const char* end) noexcept
        {
            for (auto* p = text; (p = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)))) != nullptr; ++p)
                if (end - p >= 2 && p[1] == '!' && ! (end - p >= 4 && p[2] == '-' && p[3] == '-'))
                    return false;

            for (auto* p = text; (p = static_cast<const char*> (std::memchr (p, '&', (size_t) (end - p)))) != nullptr; ++p)
                if (referenceLength (p, end) == 0)
                    return false;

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

        // The character of the UTF-8 sequence at p, moving p past it; -1 for a sequence that is
        // malformed or runs past end (JUCE's own decoder would read on beyond it).
        juce::int64 nextCharacter (const char*& p, const char* end) noexcept
        {
            const auto lead = (juce::uint8) *p++;

            if (lead < 0x80)
                return lead;

            const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;

            if (extra < 0 || lead > 0xF4 || end - p < extra)
                return -1;

            juce::uint32 c = lead & (0x3Fu >> extra);

            for (int i = 0; i < extra; ++i)
            {
                const auto b = (juce::uint8) *p++;

                if ((b & 0xC0) != 0x80)
                    return -1;

                c = (c << 6) | (b & 0x3Fu);
            }

            return c;
        }

        bool isName (const char* start, const char* end)
        {
            if (start == end)
                return false;

            for (auto* p = start; p < end;)
            {
                const auto c = nextCharacter (p, end);

                if (c < 0 || ! isNameChar ((juce::juce_wchar) c))
                    return false;
            }

            return true;
        }

        // The block size that a binary value states before its '.', as JUCE writes it (decimal
        // digits); -1 for any other text or a size beyond what the text after the '.' can carry (six
        // bits a character), so that a short value can never ask JUCE's decoder for gigabytes.
        juce::int64 statedBinarySize (const char* start, const char* dot, const char* end) noexcept
        {
            const auto capacity = (juce::int64) (end - dot - 1) * 6 / 8;
            juce::int64 size = 0;

            if (start == dot)
                return -1;

            for (auto* p = start; p < dot; ++p)
            {
                if (*p < '0' || *p > '9')
                    return -1;

                size = size * 10 + (*p - '0');

                if (size > capacity)
                    return -1;
            }

            return size;
        }

        // The bytes a name is made of; which of them form a valid name is checked once per name.
        bool isNameByte (char c) noexcept
        {
            const auto b = (juce::uint8) c;
            return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')
                || b == '_' || b == '-' || b == ':' || b == '.' || b >= 0x80;
        }

        bool isSpace (char c) noexcept  { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

        void appendUtf8 (std::string& out, juce::uint32 c)
        {
            char bytes[4];
            const auto n = juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) c);
            juce::CharPointer_UTF8 (bytes).write ((juce::juce_wchar) c);
            out.append (bytes, n);
        }

        // Reads the text and builds the tree as it goes, without a parsed copy of the whole text in
        // between: elements become ValueTrees and attributes string properties in file order, as
        // JUCE's ValueTree::fromXml makes them. Text between elements is dropped as JUCE drops it.
        // Strict where XML is: end tags must match, attributes need quotes and a space before them.
        class TreeParser
        {
        public:
            TreeParser (const char* text, const char* textEnd, int depth)
                : p (text), end (textEnd), maxDepth (depth) {}

            juce::ValueTree parseDocument (const juce::Identifier& rootType)
            {
                skipMisc();

                if (p >= end || *p != '<')
                    return {};

                juce::ValueTree root;
                parseElement (1, root);
                skipMisc();

                if (failed || p != end || root.getType() != rootType)
                    return {};

                return root;
            }

        private:
            struct Name
            {
                std::string text;
                juce::Identifier id;
                bool base64 = false;   // "base64:" and a name: a binary value when it decodes
                juce::Identifier binaryId;
                size_t firstAttribute = 0;   // for an element type: where its attribute names start
            };

            struct CachedText
            {
                std::string key;
                juce::var value;
            };

            const char* p;
            const char* const end;
            const int maxDepth;
            bool failed = false;
            size_t elements = 0, attributes = 0;
            std::vector<std::unique_ptr<Name>> names;
            std::unordered_map<std::string_view, size_t> nameIndex;   // views of the names' own texts
            size_t elementHint = 0;
            std::array<juce::var, 1000> smallNumbers;
            juce::var emptyText { juce::String() };
            std::vector<CachedText> shortTexts = std::vector<CachedText> (16384);
            std::string decoded, binaryText;
            juce::var unsharedText;
            size_t textHits = 0, textMisses = 0;

            bool skipSpace()
            {
                const auto* start = p;

                while (p < end && isSpace (*p))
                    ++p;

                return p != start;
            }

            bool startsWith (const char* text, size_t length) const noexcept
            {
                return (size_t) (end - p) >= length && std::memcmp (p, text, length) == 0;
            }

            // Moves past the next `closing`; false when there is none.
            bool skipPast (const char* closing, size_t length)
            {
                for (auto* q = p; (size_t) (end - q) >= length; ++q)
                {
                    q = static_cast<const char*> (std::memchr (q, closing[0], (size_t) (end - q)));

                    if (q == nullptr || (size_t) (end - q) < length)
                        return false;

                    if (std::memcmp (q, closing, length) == 0)
                    {
                        p = q + length;
                        return true;
                    }
                }

                return false;
            }

            // Whitespace, comments and processing instructions (the XML declaration among them).
            void skipMisc()
            {
                for (;;)
                {
                    skipSpace();

                    if (startsWith ("<!--", 4))
                    {
                        p += 4;

                        if (! skipPast ("-->", 3))
                            failed = true;
                    }
                    else if (startsWith ("<?", 2))
                    {
                        p += 2;

                        if (! skipPast ("?>", 2))
                            failed = true;
                    }
                    else
                    {
                        return;
                    }

                    if (failed)
                        return;
                }
            }

            // The name at p, tried first at `hint`; afterwards hint is the position after it.
            Name* scanName (size_t& hint)
            {
                const auto* start = p;

                while (p < end && isNameByte (*p))
                    ++p;

                const auto length = (size_t) (p - start);

                if (length == 0)
                    return nullptr;

                const std::string_view text (start, length);

                if (hint < names.size() && names[hint]->text == text)
                    return names[hint++].get();

                if (const auto known = nameIndex.find (text); known != nameIndex.end())
                {
                    hint = known->second + 1;
                    return names[known->second].get();
                }

                if (names.size() >= maxNames || ! isName (start, p))
                    return nullptr;

                auto name = std::make_unique<Name>();
                name->text.assign (start, length);
                name->id = juce::Identifier (juce::String::fromUTF8 (start, (int) length));

                if (name->text.rfind ("base64:", 0) == 0)
                {
                    if (length == 7)
                        return nullptr;

                    name->base64 = true;
                    name->binaryId = juce::Identifier (juce::String::fromUTF8 (start + 7, (int) length - 7));
                }

                names.push_back (std::move (name));
                nameIndex.emplace (names.back()->text, names.size() - 1);
                hint = names.size();
                return names.back().get();
            }

            // Parses the element at p into `tree` (the root) or, when `tree` is valid, into a new
            // child of it. The element joins its parent once its attributes are set and before its
            // children are added, so JUCE never walks a finished subtree to announce it.
            void parseElement (int depth, juce::ValueTree& parent)
            {
                ++p;   // '<'
                auto* type = scanName (elementHint);

                if (type == nullptr || type->base64 || depth > maxDepth || ++elements > maxElements)
                {
                    failed = true;
                    return;
                }

                deepest = std::max (deepest, depth);

                juce::ValueTree tree (type->id);

                // Elements of one type repeat one sequence of attribute names: each name found is
                // followed by the one after it, and the sequence starts where the last one did.
                auto attributeHint = type->firstAttribute;
                bool first = true;
                size_t count = 0;

                for (;;)
                {
                    const auto spaced = skipSpace();

                    if (p >= end)
                        break;

                    if (*p == '/' || *p == '>')
                    {
                        const bool empty = *p == '/';

                        if (empty && (end - p < 2 || p[1] != '>'))
                            break;

                        p += empty ? 2 : 1;

                        if (parent.isValid())
                            parent.appendChild (tree, nullptr);
                        else
                            parent = tree;

                        if (! empty)
                            parseContent (tree, *type, depth);

                        return;
                    }

                    if (! spaced || ++attributes > maxAttributes || ++count > maxAttributesPerElement
                         || ! parseAttribute (tree, attributeHint))
                        break;

                    if (std::exchange (first, false))
                        type->firstAttribute = attributeHint - 1;
                }

                failed = true;
            }

            void parseContent (juce::ValueTree& tree, const Name& type, int depth)
            {
                for (;;)
                {
                    // Text up to the next tag; its references were checked before parsing.
                    const auto* lt = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)));

                    if (lt == nullptr || end - lt < 2)
                    {
                        failed = true;
                        return;
                    }

                    p = lt;

                    if (p[1] == '/')
                    {
                        p += 2;
                        const auto length = type.text.size();

                        if ((size_t) (end - p) < length || std::memcmp (p, type.text.data(), length) != 0)
                        {
                            failed = true;
                            return;
                        }

                        p += length;
                        skipSpace();

                        if (p >= end || *p != '>')
                        {
                            failed = true;
                            return;
                        }

                        ++p;
                        return;
                    }

                    if (p[1] == '!' || p[1] == '?')
                    {
                        const auto comment = startsWith ("<!--", 4);
                        const auto instruction = p[1] == '?';
                        p += comment ? 4 : 2;

                        if (! (comment || instruction) || ! skipPast (comment ? "-->" : "?>", comment ? 3 : 2))
                        {
                            failed = true;
                            return;
                        }

                        continue;
                    }

                    if (copyKnownLeaf (tree, depth + 1) || copyKnownTree (tree, depth + 1))
                    {
                        if (failed)
                            return;

                        continue;
                    }

                    const auto* start = p;
                    const auto elementsBefore = elements, attributesBefore = attributes;
                    const auto outerDeepest = std::exchange (deepest, 0);
                    parseElement (depth + 1, tree);

                    if (failed)
                        return;

                    const auto levels = deepest - depth;
                    deepest = std::max (outerDeepest, deepest);
                    rememberLeaf (tree, start);
                    rememberTree (tree, start, elements - elementsBefore, attributes - attributesBefore, levels);
                }
            }

            // A document repeats whole modes too (every slot of the factory document holds the same
            // eighteen), and slots and models of them: an element with children whose text equals
            // the last one read with the same start tag is a copy of that one's tree, made without
            // reading its children one by one. Copies count against the bounds like what they copy.
            struct KnownTree
            {
                std::string_view text;
                juce::ValueTree tree;
                size_t elements = 0, attributes = 0;
                int levels = 0;   // the element's own level and those below it
            };

            std::unordered_map<std::string_view, KnownTree> knownTrees;   // by start tag
            size_t treeHits = 0, treeMisses = 0;
            int deepest = 0;   // the deepest level reached in the element being read

            // Text whose elements rarely repeat is not worth keeping.
            bool treesRepeat() const noexcept
            {
                return treeMisses < 1024 || treeHits >= treeMisses / 4;
            }

            std::string_view startTagAt (const char* at) const
            {
                const auto* gt = static_cast<const char*> (std::memchr (at, '>', (size_t) (end - at)));
                return gt == nullptr ? std::string_view() : std::string_view (at, (size_t) (gt + 1 - at));
            }

            bool copyKnownTree (juce::ValueTree& parent, int depth)
            {
                if (knownTrees.empty() || ! treesRepeat())
                    return false;

                // An empty element has no children to copy.
                const auto tag = startTagAt (p);

                if (tag.size() < 2 || tag[tag.size() - 2] == '/')
                    return false;

                const auto known = knownTrees.find (tag);

                if (known == knownTrees.end())
                    return false;

                const auto& k = known->second;

                if ((size_t) (end - p) < k.text.size() || std::memcmp (p, k.text.data(), k.text.size()) != 0)
                    return false;

                ++treeHits;
                elements += k.elements;
                attributes += k.attributes;
                deepest = std::max (deepest, depth + k.levels - 1);

                if (depth + k.levels - 1 > maxDepth || elements > maxElements || attributes > maxAttributes)
                {
                    failed = true;
                    return true;
                }

                parent.appendChild (k.tree.createCopy(), nullptr);
                p += k.text.size();
                return true;
            }

            // Remembers the element just read from `start` when it has children.
            void rememberTree (const juce::ValueTree& parent, const char* start, size_t elementCount, size_t attributeCount, int levels)
            {
                if (! treesRepeat())
                    return;

                const auto tree = parent.getChild (parent.getNumChildren() - 1);

                if (tree.getNumChildren() == 0)
                    return;

                ++treeMisses;
                const auto tag = startTagAt (start);
                knownTrees[tag] = KnownTree { std::string_view (start, (size_t) (p - start)), tree, elementCount, attributeCount, levels };
            }

            // A document repeats its controls: every slot of every model starts with the same
            // modes. An empty element whose text equals one read before is a copy of that one's tree.
            std::unordered_map<std::string_view, juce::ValueTree> knownLeaves;
            size_t leafHits = 0, leafMisses = 0;

            // Text that rarely repeats (after the first slot's worth of controls) is not worth
            // hashing and keeping.
            bool leavesRepeat() const noexcept
            {
                return leafMisses < 16384 || leafHits >= leafMisses / 4;
            }

            bool copyKnownLeaf (juce::ValueTree& parent, int depth)
            {
                if (! leavesRepeat())
                    return false;

                const auto* gt = static_cast<const char*> (std::memchr (p, '>', (size_t) (end - p)));

                if (gt == nullptr || gt[-1] != '/')
                    return false;

                const auto known = knownLeaves.find (std::string_view (p, (size_t) (gt + 1 - p)));

                if (known == knownLeaves.end())
                    return false;

                ++leafHits;
                attributes += (size_t) known->second.getNumProperties();

                if (depth > maxDepth || ++elements > maxElements || attributes > maxAttributes)
                {
                    failed = true;
                    return true;
                }

                deepest = std::max (deepest, depth);
                parent.appendChild (known->second.createCopy(), nullptr);
                p = gt + 1;
                return true;
            }

            // Remembers the element just read from `start` when it is empty and ends at its first '>'.
            void rememberLeaf (const juce::ValueTree& parent, const char* start)
            {
                if (! leavesRepeat() || p - start < 2 || p[-2] != '/' || std::memchr (start, '>', (size_t) (p - start)) != p - 1)
                    return;

                const auto leaf = parent.getChild (parent.getNumChildren() - 1);

                if (leaf.getNumChildren() == 0)
                {
                    ++leafMisses;
                    knownLeaves.emplace (std::string_view (start, (size_t) (p - start)), leaf);
                }
            }

            bool parseAttribute (juce::ValueTree& tree, size_t& hint)
            {
                const auto* name = scanName (hint);

                if (name == nullptr)
                    return false;

                skipSpace();

                if (p >= end || *p != '=')
                    return false;

                ++p;
                skipSpace();

                if (p >= end || (*p != '"' && *p != '\''))
                    return false;

                const auto quote = *p++;
                const auto* start = p;
                bool hasReferences = false;

                for (;; ++p)
                {
                    if (p >= end || *p == '<')
                        return false;

                    if (*p == quote)
                        break;

                    hasReferences = hasReferences || *p == '&';
                }

                const auto* valueEnd = p++;

                if (hasReferences)
                {
                    if (! decode (start, valueEnd))
                        return false;

                    start = decoded.data();
                    valueEnd = start + decoded.size();
                }

                const auto count = tree.getNumProperties();

                // Binary values come back as JUCE writes them: the name marked "base64:", the value
                // encoded after its size and a '.'. A size the value cannot hold refuses the input.
                juce::MemoryBlock block;
                const auto* dot = name->base64 ? static_cast<const char*> (std::memchr (start, '.', (size_t) (valueEnd - start))) : nullptr;

                if (dot != nullptr && statedBinarySize (start, dot, valueEnd) < 0)
                    return false;

                if (dot != nullptr)
                    binaryText.assign (start, valueEnd);

                if (dot != nullptr && block.fromBase64Encoding (juce::StringRef (juce::CharPointer_UTF8 (binaryText.c_str()))))
                    tree.setProperty (name->binaryId, juce::var (std::move (block)), nullptr);
                else
                    tree.setProperty (name->id, stringFor (start, (size_t) (valueEnd - start)), nullptr);

                // A name given twice is not XML.
                return tree.getNumProperties() > count;
            }

            // Replaces the references of a value by their characters.
            bool decode (const char* start, const char* valueEnd)
            {
                decoded.clear();

                for (auto* q = start; q < valueEnd;)
                {
                    if (*q != '&')
                    {
                        decoded.push_back (*q++);
                        continue;
                    }

                    const auto length = referenceLength (q, valueEnd);

                    if (length == 0)
                        return false;

                    switch (q[1])
                    {
                        case 'a':  decoded.push_back (q[2] == 'm' ? '&' : '\''); break;
                        case 'l':  decoded.push_back ('<'); break;
                        case 'g':  decoded.push_back ('>'); break;
                        case 'q':  decoded.push_back ('"'); break;
                        default:
                        {
                            const bool hex = q[2] == 'x';
                            juce::uint32 code = 0;

                            for (auto* d = q + (hex ? 3 : 2); *d != ';'; ++d)
                                code = code * (hex ? 16u : 10u) + (juce::uint32) digitValue (*d, hex);

                            appendUtf8 (decoded, code);
                            break;
                        }
                    }

                    q += length;
                }

                return true;
            }

            const juce::var& stringFor (const char* text, size_t length)
            {
                if (length == 0)
                    return emptyText;

                // Decimal numbers 0..999 written the usual way, the bulk of a document's values.
                if (length <= 3 && ! (text[0] == '0' && length > 1))
                {
                    int v = 0;
                    size_t n = 0;

                    while (n < length && text[n] >= '0' && text[n] <= '9')
                        v = v * 10 + (text[n++] - '0');

                    if (n == length)
                    {
                        auto& s = smallNumbers[(size_t) v];

                        if (s.isVoid())
                            s = juce::String (v);

                        return s;
                    }
                }

                const auto make = [&] { return juce::var (juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + length))); };

                // Other short texts (kinds, action kinds, names) through a small cache, so equal
                // values share one string, as long as it finds them often enough to be worth it.
                if (length > 32 || ! textsRepeat())
                {
                    unsharedText = make();
                    return unsharedText;
                }

                juce::uint32 hash = 2166136261u;

                for (size_t i = 0; i < length; ++i)
                    hash = (hash ^ (juce::uint8) text[i]) * 16777619u;

                auto& entry = shortTexts[(hash ^ (hash >> 12)) & (shortTexts.size() - 1)];

                if (entry.key.size() != length || std::memcmp (entry.key.data(), text, length) != 0)
                {
                    ++textMisses;
                    entry.key.assign (text, length);
                    entry.value = make();
                }
                else
                {
                    ++textHits;
                }

                return entry.value;
            }

            bool textsRepeat() const noexcept
            {
                return textMisses < 16384 || textHits >= textMisses / 4;
            }
        };

        juce::ValueTree parseUtf8 (const char* text, size_t size, const juce::Identifier& rootType)
        {
            if (size >= 3 && std::memcmp (text, "\xEF\xBB\xBF", 3) == 0)
            {
                text += 3;
                size -= 3;
            }

            // The text ends at its first NUL, as a JUCE string does.
            if (auto* nul = std::memchr (text, 0, size))
                size = (size_t) (static_cast<const char*> (nul) - text);

            if (size == 0 || ! prescan (text, text + size))
                return {};

            return TreeParser (text, text + size, depthOfDocument (rootType)).parseDocument (rootType);
        }
    }

    juce::ValueTree parse (const char* text, size_t size, const juce::Identifier& rootType)
    {
        if (text == nullptr || size == 0 || (juce::int64) size > maxTextBytes)
            return {};

        // UTF-16 text (marked by its byte-order mark) is converted first, as JUCE reads such files.
        const auto* bytes = reinterpret_cast<const juce::uint8*> (text);

        if (size >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE)))
        {
            const auto converted = juce::String::createStringFromData (text, (int) size);
            juce::MemoryBlock utf8 (converted.toRawUTF8(), converted.getNumBytesAsUTF8());
            return parseUtf8 (static_cast<const char*> (utf8.getData()), utf8.getSize(), rootType);
        }

        return parseUtf8 (text, size, rootType);
    }

    juce::ValueTree readFile (const juce::File& file, const juce::Identifier& rootType)
    {
        juce::MemoryBlock bytes;

        if (Platform::readRegularFile (file, maxTextBytes, bytes) != Platform::FileRead::ok)
            return {};

        return parse (static_cast<const char*> (bytes.getData()), bytes.getSize(), rootType);
    }
}
