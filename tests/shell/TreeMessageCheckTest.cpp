/*
 * Checks which byte blocks TreeMessageCheck::isSafeToRead accepts as a serialised juce::ValueTree.
 * Good blocks come from JUCE's own writer, while the odd ones are put together by hand in the same
 * layout: type name, property count, properties, child count, children. That allows counts and
 * nesting that the data does not back up. The accepted tree is also read back and compared.
 */
#include <gtest/gtest.h>

#include "shell/TreeMessageCheck.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace
{
    using Writer = std::function<void (juce::MemoryOutputStream&)>;

    juce::MemoryBlock bytes (const Writer& write)
    {
        juce::MemoryOutputStream out;
        write (out);
        return out.getMemoryBlock();
    }

    // Trees nested `depth` deep, each with no properties and one child; the innermost has none.
    juce::MemoryBlock nestedTrees (int depth)
    {
        // A depth of 2 writes T, 0, 1 and then T, 0, 0: each level announces one child except the
        // last.
        return bytes ([depth] (juce::MemoryOutputStream& out)
        {
            for (int i = 0; i < depth; ++i)
            {
                out.writeString ("T");
                out.writeCompressedInt (0);
                out.writeCompressedInt (i + 1 < depth ? 1 : 0);
            }
        });
    }

    // One tree whose only property holds arrays nested `depth` deep.
    juce::MemoryBlock nestedArrays (int depth)
    {
        // A value is a length, a type byte and its content, which for an array begins with the
        // element count. A depth of 2 writes 1000, 7, 1 and then 1000, 7, 0.
        return bytes ([depth] (juce::MemoryOutputStream& out)
        {
            out.writeString ("T");
            out.writeCompressedInt (1);
            out.writeString ("p");

            for (int i = 0; i < depth; ++i)
            {
                out.writeCompressedInt (1000);   // claimed size, not checked by the reader for arrays
                out.writeByte (7);
                out.writeCompressedInt (i + 1 < depth ? 1 : 0);
            }

            // The child count of the tree, which follows its properties.
            out.writeCompressedInt (0);
        });
    }

    juce::ValueTree everyKindOfTree()
    {
        // The number 2^40 does not fit in 32 bits and so needs the 64-bit kind. The list holds
        // another list, and the children include trees with and without content of their own.
        juce::ValueTree tree ("ASK");
        tree.setProperty ("count", 41, nullptr);
        tree.setProperty ("big", (juce::int64) 1 << 40, nullptr);
        tree.setProperty ("real", 2.5, nullptr);
        tree.setProperty ("yes", true, nullptr);
        tree.setProperty ("text", "hello", nullptr);
        tree.setProperty ("blob", juce::var (juce::MemoryBlock ("abc", 3)), nullptr);
        tree.setProperty ("list", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } }, nullptr);
        tree.appendChild (juce::ValueTree ("CHILD", { { "a", 1 } }, { juce::ValueTree ("LEAF") }), nullptr);
        tree.appendChild (juce::ValueTree ("EMPTY"), nullptr);
        return tree;
    }

    juce::MemoryBlock serialised (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }
}

TEST (TreeMessageCheck, TreesOfEveryKindOfValuePassAndReadBackWhole)
{
    const auto tree = everyKindOfTree();
    const auto block = serialised (tree);

    EXPECT_TRUE (TreeMessageCheck::isSafeToRead (block.getData(), block.getSize()));
    EXPECT_TRUE (juce::ValueTree::readFromData (block.getData(), block.getSize()).isEquivalentTo (tree));

    // An invalid tree can be written too, and its block has to pass.
    const auto empty = serialised (juce::ValueTree());
    EXPECT_TRUE (TreeMessageCheck::isSafeToRead (empty.getData(), empty.getSize()));
}

TEST (TreeMessageCheck, RefusesWhatWouldRecurseReserveOrLoopBeyondTheData)
{
    const auto whole = serialised (everyKindOfTree());
    constexpr int most = 0x7FFFFFFF;

    struct Case { const char* name; juce::MemoryBlock data; bool safe; };
    // The limit for trees lies between 32 and 33 levels. Cutting 3 bytes takes the end of the last
    // type name, EMPTY, and its two zero counts. "TYPE" with 4 bytes lacks the closing zero. A
    // property count below zero passes although no child count follows.
    const Case cases[] =
    {
        { "trees 32 deep",             nestedTrees (32),     true },
        { "trees 33 deep",             nestedTrees (33),     false },
        { "trees 300000 deep",         nestedTrees (300000), false },
        { "arrays 31 deep in a tree",  nestedArrays (31),    true },
        { "arrays 300000 deep",        nestedArrays (300000), false },
        { "2^31-1 properties",         bytes ([] (auto& o) { o.writeString ("T"); o.writeCompressedInt (most); }), false },
        { "2^31-1 children",           bytes ([] (auto& o) { o.writeString ("T"); o.writeCompressedInt (0); o.writeCompressedInt (most); }), false },
        { "array of 2^31-1 elements",  bytes ([] (auto& o) { o.writeString ("T"); o.writeCompressedInt (1); o.writeString ("p");
                                                             // The length 2 covers the type byte and the start of
                                                             // the count, so here only the element count goes
                                                             // beyond the data.
                                                             o.writeCompressedInt (2); o.writeByte (7); o.writeCompressedInt (most); }), false },
        { "binary of 2^31-2 bytes",    bytes ([] (auto& o) { o.writeString ("T"); o.writeCompressedInt (1); o.writeString ("p");
                                                             // The length includes the type byte, so 2^31-1
                                                             // leaves 2^31-2 bytes for the binary data itself.
                                                             o.writeCompressedInt (most); o.writeByte (8); o.writeCompressedInt (0); }), false },
        { "cut short",                 juce::MemoryBlock (whole.getData(), whole.getSize() - 3), false },
        { "type without its end",      juce::MemoryBlock ("TYPE", 4), false },
        { "negative property count",   bytes ([] (auto& o) { o.writeString ("T"); o.writeCompressedInt (-5); }), true },
    };

    for (const auto& c : cases)
    {
        // Names the failing row, since the expectation below is the same line for all of them.
        SCOPED_TRACE (c.name);
        EXPECT_EQ (TreeMessageCheck::isSafeToRead (c.data.getData(), c.data.getSize()), c.safe);
    }
}
