/*
 * Holds TreeXmlWriter against JUCE: the same tree goes through createXml and writeTo for the
 * expected text and through the writer's string and UTF-8 outputs, and the results must be
 * identical. The factory document is also written to a file and read back. A second tree is built
 * from awkward values and long attribute lists.
 */
#include <gtest/gtest.h>

#include "document/MappingDocument.h"
#include "document/TreeXmlWriter.h"
#include "support/DocumentFixtures.h"

using namespace NsTaldo;

namespace
{
    juce::String juceText(const juce::ValueTree& tree, const juce::XmlElement::TextFormat& format)
    {
        juce::MemoryOutputStream out;
        tree.createXml()->writeTo(out, format);
        return out.toUTF8();
    }

    juce::XmlElement::TextFormat mappingFileFormat()
    {
        juce::XmlElement::TextFormat format;
        format.customEncoding = "UTF-8";
        format.lineWrapLength = 60;
        return format;
    }

    // The order counts: formatCount takes this many from the front, so 2 means the mapping file
    // and the single line without JUCE's default layout.
    const juce::XmlElement::TextFormat formats[] = {
        mappingFileFormat(),
        juce::XmlElement::TextFormat().singleLine().withoutHeader(),
        juce::XmlElement::TextFormat(),
    };

    void expectSameAsJuce(const juce::ValueTree& tree, int formatCount = 3)
    {
        for (int f = 0; f < formatCount; ++f)
        {
            const auto& format = formats[f];
            const auto expected = juceText(tree, format);
            EXPECT_EQ(TreeXmlWriter::toString(tree, format), expected);
            const auto bytes = TreeXmlWriter::toUtf8(tree, format);
            EXPECT_EQ(juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), (int) bytes.getSize()), expected);
        }
    }
}

TEST(TreeXmlWriter, WritesTheFactoryDocumentExactlyAsJuce)
{
    // As a mapping file and as the settings value.
    const auto tree = MappingDocument().tree;
    expectSameAsJuce(tree, 2);

    // Written to a file in blocks, the bytes are the same as well.
    juce::TemporaryFile file(".plexa");
    ASSERT_TRUE(TreeXmlWriter::writeToFile(tree, file.getFile(), mappingFileFormat()));
    EXPECT_EQ(file.getFile().loadFileAsString(), juceText(tree, mappingFileFormat()));
}

TEST(TreeXmlWriter, EscapesValuesAndWrapsLongAttributeListsAsJuce)
{
    juce::ValueTree root("store");
    juce::String every;
    // Starts at 1 because a zero character would end the string, and goes to 399 to include
    // control characters, markup signs and characters of two UTF-8 bytes.
    for (juce::juce_wchar c = 1; c < 400; ++c)
        every += juce::String::charToString(c);

    root.setProperty("all", every, nullptr);
    root.setProperty("quote", "a\"b<c>&d\r\ne\tf\xc3\xa9", nullptr);
    root.setProperty("flag", true, nullptr);
    root.setProperty("big", (juce::int64) 1 << 40, nullptr);
    root.setProperty("neg", -2147483647 - 1, nullptr);
    root.setProperty("real", 2.5, nullptr);
    root.setProperty("empty", juce::var(), nullptr);
    root.setProperty("blob", juce::var(juce::MemoryBlock("\x01\x02\x03", 3)), nullptr);

    juce::ValueTree child("ctl");
    // Values of 0 to 29 characters let the wrapping fall at different places in the line.
    for (int i = 0; i < 30; ++i)
        child.setProperty("attribute" + juce::String(i), juce::String::repeatedString("x", i), nullptr);
    root.appendChild(child, nullptr);
    root.appendChild(juce::ValueTree("mode"), nullptr);
    // child was appended already, but root shares its data, so the new grandchild shows up in root
    // as well.
    child.appendChild(juce::ValueTree("deep").setProperty("v", 1, nullptr), nullptr);

    expectSameAsJuce(root);
    expectSameAsJuce(juce::ValueTree("single"));
}
