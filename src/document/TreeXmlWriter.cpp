/*
 * Renders a ValueTree as XML text, either whole in memory or block by block into a stream. A
 * Writer carries out one run: writeDocument puts out the header parts, then writeElement walks the
 * tree depth first, appending to one shared string. With a stream, that string is emptied when it
 * has reached 64 KiB at the end of a parent element, and the caller must flush once more after
 * writeDocument to send the rest. A failed write does not stop the walk; it is remembered and
 * shows in the result of the last flush.
 */
#include "document/TreeXmlWriter.h"
#include "shell/FileReplacement.h"

namespace NsTaldo::TreeXmlWriter
{
    namespace
    {
        // The characters JUCE's XML writer leaves as they are; every other one is escaped.
        constexpr bool isPlainXmlChar (juce::uint32 c) noexcept
        {
            // Besides the four characters with named entities, the caret, the backtick, control
            // characters and everything beyond ASCII are absent here, so they go out as numeric
            // references.
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == ' ' || c == '.' || c == ',' || c == ';' || c == ':' || c == '-' || c == '('
                || c == ')' || c == '_' || c == '+' || c == '=' || c == '?' || c == '!' || c == '$'
                || c == '#' || c == '@' || c == '[' || c == ']' || c == '/' || c == '|' || c == '*'
                || c == '%' || c == '~' || c == '{' || c == '}' || c == '\'' || c == '\\';
        }

        class Writer
        {
        public:
            // With a sink the text goes out in blocks as it is made; without one it is kept whole.
            Writer (const juce::XmlElement::TextFormat& f, juce::OutputStream* out = nullptr)
                : format (f), sink (out)
            {
                // Blocks are handed over only at the end of an element, so the text can run past
                // blockSize; the extra 4096 bytes leave room for that before the string has to
                // grow.
                text.reserve (out != nullptr ? blockSize + 4096 : 1 << 20);
            }

            // Hands the text made so far to the sink; false once any write has failed.
            bool flush()
            {
                if (sink != nullptr && ! text.empty())
                {
                    // After a failure nothing more is sent, but the text is still counted and
                    // cleared, so it does not pile up while the walk goes on. bytesWritten is
                    // therefore the size of the text made, not of what arrived.
                    ok = ok && sink->write (text.data(), text.size());
                    bytesWritten += (juce::int64) text.size();
                    text.clear();
                }

                return ok;
            }

            juce::int64 bytesWritten = 0;

            void writeDocument (const juce::ValueTree& tree)
            {
                const bool lines = format.newLineChars != nullptr;

                if (format.customHeader.isNotEmpty())
                {
                    append (format.customHeader);
                    endHeaderLine (lines, true);
                }
                else if (format.addDefaultHeader)
                {
                    append ("<?xml version=\"1.0\" encoding=\"");
                    append (format.customEncoding.isNotEmpty() ? format.customEncoding : juce::String ("UTF-8"));
                    append ("\"?>");
                    endHeaderLine (lines, true);
                }

                if (format.dtd.isNotEmpty())
                {
                    append (format.dtd);
                    endHeaderLine (lines, false);
                }

                // An indent of -1 means everything on one line. It is passed down unchanged to the
                // children, and the checks for indent >= 0 keep a null newLineChars from being
                // appended.
                writeElement (tree, lines ? 0 : -1);

                if (lines)
                    append (format.newLineChars);
            }

            std::string text;

        private:
            static constexpr size_t blockSize = 1 << 16;
            // Held by reference, so the format must outlive the Writer.
            const juce::XmlElement::TextFormat& format;
            juce::OutputStream* sink = nullptr;
            bool ok = true;

            void append (const char* s)                { text.append (s); }
            void append (const juce::String& s)        { text.append (s.toRawUTF8(), s.getNumBytesAsUTF8()); }
            void spaces (int n)                        { text.append ((size_t) juce::jmax (0, n), ' '); }

            void endHeaderLine (bool lines, bool twice)
            {
                if (! lines)
                {
                    text.push_back (' ');
                    return;
                }

                append (format.newLineChars);

                if (twice)
                    append (format.newLineChars);
            }

            void appendEscaped (const juce::String& s)
            {
                for (auto p = s.getCharPointer();;)
                {
                    // Reads a whole code point, not a byte, so a character outside ASCII becomes
                    // one reference: code point 233 gives &#233; and a line feed gives &#10;.
                    const auto c = (juce::uint32) p.getAndAdvance();

                    if (c == 0)
                        return;

                    if (isPlainXmlChar (c))
                    {
                        text.push_back ((char) c);
                        continue;
                    }

                    switch (c)
                    {
                        case '&': append ("&amp;"); break;
                        case '"': append ("&quot;"); break;
                        case '>': append ("&gt;"); break;
                        case '<': append ("&lt;"); break;
                        default:
                            append ("&#");
                            append (juce::String ((int) c));
                            text.push_back (';');
                            break;
                    }
                }
            }

            void appendValue (const juce::var& v)
            {
                if (v.isInt())
                {
                    // Decimal digits written by hand: the document holds over a million numbers.
                    const auto n = static_cast<int> (v);
                    // Negated as unsigned, because negating the lowest int would overflow:
                    // -2147483648 gives the magnitude 2147483648.
                    auto magnitude = n < 0 ? 0u - (juce::uint32) n : (juce::uint32) n;
                    // The longest number takes ten digits and a sign, 11 of the 12 places. The
                    // buffer is filled from its end, as the lowest digit comes out first.
                    char digits[12];
                    auto* end = digits + sizeof (digits);
                    auto* p = end;

                    // The body runs at least once, so 0 still gives one digit; 205 puts down 5,
                    // then 0, then 2, moving left.
                    do { *--p = (char) ('0' + magnitude % 10); magnitude /= 10; } while (magnitude != 0);

                    if (n < 0)
                        *--p = '-';

                    text.append (p, (size_t) (end - p));
                }
                else
                {
                    appendEscaped (v.toString());
                }
            }

            void appendAttribute (const juce::Identifier& name, const juce::var& v)
            {
                text.push_back (' ');

                // Binary values go out as JUCE writes them: the name marked "base64:", the value encoded.
                if (auto* block = v.getBinaryData())
                {
                    append ("base64:");
                    append (name.toString());
                    append ("=\"");
                    appendEscaped (block->toBase64Encoding());
                }
                else
                {
                    append (name.toString());
                    append ("=\"");
                    appendValue (v);
                }

                text.push_back ('"');
            }

            void writeElement (const juce::ValueTree& tree, int indent)
            {
                spaces (indent);
                text.push_back ('<');
                const auto tag = tree.getType().toString();
                append (tag);

                // Lines wrapped attributes up under the first one. With indent 2 and a four-letter
                // tag this is 7, and the space that appendAttribute puts first brings the name to
                // column 8, just as after the tag.
                const auto attributeIndent = indent + tag.length() + 1;
                int lineLength = 0;

                for (int i = 0; i < tree.getNumProperties(); ++i)
                {
                    // Tested before an attribute is added, so a line may pass the limit by its
                    // last attribute. With a limit of 60 and attributes of 25 characters, three
                    // fit (75) and the fourth starts a new line. The indent and the tag are not
                    // counted.
                    if (lineLength > format.lineWrapLength && indent >= 0)
                    {
                        append (format.newLineChars);
                        spaces (attributeIndent);
                        lineLength = 0;
                    }

                    // The difference of sizes is valid only because nothing flushes the text
                    // between here and the end of the attribute; a flush in appendAttribute would
                    // break it.
                    const auto start = text.size();
                    const auto name = tree.getPropertyName (i);
                    appendAttribute (name, tree.getProperty (name));
                    lineLength += (int) (text.size() - start);
                }

                // Childless elements leave here and never reach the flush below, so their text
                // waits until an enclosing element ends.
                if (tree.getNumChildren() == 0)
                {
                    append ("/>");
                    return;
                }

                text.push_back ('>');

                for (const auto& child : tree)
                {
                    if (indent >= 0)
                        append (format.newLineChars);

                    writeElement (child, indent >= 0 ? indent + 2 : -1);
                }

                if (indent >= 0)
                {
                    append (format.newLineChars);
                    spaces (indent);
                }

                append ("</");
                append (tag);
                text.push_back ('>');

                // The result can be ignored, since ok stays false after a failure and the final
                // flush returns it.
                if (sink != nullptr && text.size() >= blockSize)
                    flush();
            }
        };

        std::string render (const juce::ValueTree& tree, const juce::XmlElement::TextFormat& format)
        {
            Writer writer (format);
            writer.writeDocument (tree);
            // The move is needed because text is a member, which a return statement would
            // otherwise copy.
            return std::move (writer.text);
        }
    }

    juce::MemoryBlock toUtf8 (const juce::ValueTree& tree, const juce::XmlElement::TextFormat& format)
    {
        const auto text = render (tree, format);
        return { text.data(), text.size() };
    }

    juce::String toString (const juce::ValueTree& tree, const juce::XmlElement::TextFormat& format)
    {
        const auto text = render (tree, format);
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    bool writeTo (const juce::ValueTree& tree, juce::OutputStream& out, const juce::XmlElement::TextFormat& format)
    {
        Writer writer (format, &out);
        writer.writeDocument (tree);
        // Sends what is left below a full block, and reports a failure of this or any earlier
        // write.
        return writer.flush();
    }

    bool writeToFile (const juce::ValueTree& tree, const juce::File& file, const juce::XmlElement::TextFormat& format,
                      juce::String* failure)
    {
        Platform::FileReplacement replacement (file);
        bool written = false;

        if (auto* out = replacement.getStream())
        {
            // The commit refuses a stream that failed or a size short of what was written, and
            // then holds the cause.
            Writer writer (format, out);
            writer.writeDocument (tree);
            // Must come before the commit: it sends the last block and brings bytesWritten up to
            // the full size that the commit is given.
            writer.flush();
            written = replacement.commit (writer.bytesWritten);
        }

        // Also covers the case where no stream could be had and nothing was written.
        if (! written && failure != nullptr)
            *failure = replacement.getFailure();

        return written;
    }
}
