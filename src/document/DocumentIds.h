#pragma once

#include <juce_core/juce_core.h>

// The element types and property names of the mapping document. Each identifier is created once,
// so every lookup and write compares pooled names instead of building new strings.
namespace NsTaldo::DocIds
{
    // Element types
    inline const juce::Identifier store    { "store" };
    inline const juce::Identifier model    { "model" };
    inline const juce::Identifier slot     { "slot" };
    inline const juce::Identifier mode     { "mode" };
    inline const juce::Identifier ctl      { "ctl" };

    // Properties of the root, models, slots and modes
    inline const juce::Identifier current  { "current" };
    inline const juce::Identifier ver      { "ver" };
    inline const juce::Identifier id       { "id" };
    inline const juce::Identifier pid      { "pid" };
    inline const juce::Identifier daw1     { "daw1" };
    inline const juce::Identifier daw2     { "daw2" };
    inline const juce::Identifier daw3     { "daw3" };

    // Properties of a control (the mode's key shares the name "mode" with its element type)
    inline const juce::Identifier kind      { "kind" };
    inline const juce::Identifier valueType { "valueType" };
    inline const juce::Identifier value     { "value" };
    inline const juce::Identifier name      { "name" };
    inline const juce::Identifier lockBy    { "lockBy" };
    inline const juce::Identifier ctrl      { "ctrl" };
    inline const juce::Identifier shift     { "shift" };
    inline const juce::Identifier alt       { "alt" };
    inline const juce::Identifier cmd       { "cmd" };
    inline const juce::Identifier key       { "key" };
    inline const juce::Identifier keyName   { "keyName" };
    inline const juce::Identifier type      { "type" };
    inline const juce::Identifier chan      { "chan" };
    inline const juce::Identifier val1      { "val1" };
    inline const juce::Identifier val2      { "val2" };
    inline const juce::Identifier rotate    { "rotate" };
    inline const juce::Identifier diyNameQ  { "diyNameQ" };
    inline const juce::Identifier down      { "down" };
}
