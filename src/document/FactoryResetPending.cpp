#include "document/MappingDocument.h"

// Stands in for the factory resets until the factory tables are built: the resets leave the
// document as it is. Remove this file when the real resets land.
namespace NsTaldo
{
    void MappingDocument::resetControlsToFactory (juce::ValueTree, int, int, bool) {}
    void MappingDocument::resetAllToFactory (bool) {}
    void MappingDocument::resetCurrentToFactory() {}
}
