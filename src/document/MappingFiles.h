#pragma once

#include <juce_core/juce_core.h>

namespace NsTaldo
{
    class HostState;

    // Mapping files: "*.plexa" holds the whole document (root element "store"), "*.taldom-daw" the
    // mode of one DAW (root element "mode"). NsTaldo::Host's saveMappingFile and loadMappingFile
    // forward here with its host state.

    // Writes the whole document, or the DAW of the current slot of the current model, as UTF-8 XML.
    // The file is replaced only once it has been written completely.
    juce::Result saveMappingFile (HostState& hostState, const juce::File& file, bool singleDaw);

    // Loads a whole document in place of the current one, or one DAW into the current slot of the
    // current model, and marks the slots it touches as changed. A file that is no mapping file of
    // that kind, or holds no control for what it would replace (the shown model's slots, or the
    // DAW), is refused and the document stays as it was.
    juce::Result loadMappingFile (HostState& hostState, const juce::File& file, bool singleDaw);
}
