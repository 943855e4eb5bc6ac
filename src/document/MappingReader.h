#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The reader of mapping files and of the stored user default. Both come from outside the program:
// whatever the input, the reader ends in bounded time and memory and either gives the document's
// tree or refuses the input as a whole.
namespace NsTaldo::MappingReader
{
    // Bounds well above the largest real document (about 19 MB of text, 98,000 elements and
    // 1.3 million attributes), and low enough that the tree of no file within them takes more
    // than about twice the memory of the factory document's.
    inline constexpr juce::int64 maxTextBytes = 48 * 1024 * 1024;
    inline constexpr size_t maxElements = 400'000;
    inline constexpr size_t maxAttributes = 1'800'000;

    // A control carries fewer than 20 attributes and a document about 30 distinct element and
    // attribute names. These bounds leave room for other versions' extra ones while keeping each
    // property set cheap (JUCE sets a property by scanning the element's others) and the names
    // that JUCE pools for good few.
    inline constexpr size_t maxAttributesPerElement = 32;
    inline constexpr size_t maxNames = 1024;

    // Builds the tree of XML text whose root element is rootType, with every attribute as a string
    // property in file order, as JUCE's ValueTree::fromXml does. Gives an invalid tree for text that
    // is not well-formed XML, has a DOCTYPE, an entity of its own or a CDATA section, a reference to
    // no character, another root, nesting deeper than a document of that root has, more elements,
    // attributes or names than the bounds, or a binary value stating a size it cannot hold.
    juce::ValueTree parse (const char* text, size_t size, const juce::Identifier& rootType);

    // Reads a mapping file in one block and parses it; anything but a regular file of at most
    // maxTextBytes is refused.
    juce::ValueTree readFile (const juce::File& file, const juce::Identifier& rootType);
}
