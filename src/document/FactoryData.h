/*
 * Declares the constant tables behind the factory reset: control records, function labels and
 * default button names, one table of each sort per DAW where it has its own. The lookups do not
 * use these names directly but go through pointer arrays indexed by DAW number - 1, which lets two
 * DAWs share a table. Since const objects are private to their source file by default, the extern
 * declarations are what makes the tables visible to other files.
 */
#pragma once

#include "document/FactoryTables.h"

// The per-DAW factory data, each table in a file of its own. The sizes are part of the
// declarations, so a table with a missing or extra entry does not compile.
namespace NsTaldo
{
// Seventeen blocks serve the eighteen DAWs because Cubase and Nuendo share one. The position in a
// block is the row that controlRecordIndex computes from a control id, so the order of the records
// must not change.
extern const ControlRecord bitwigFactoryRecords[recordsPerSlot];
extern const ControlRecord cubaseFactoryRecords[recordsPerSlot];
extern const ControlRecord proToolsFactoryRecords[recordsPerSlot];
extern const ControlRecord logicFactoryRecords[recordsPerSlot];
extern const ControlRecord liveFactoryRecords[recordsPerSlot];
extern const ControlRecord reaperFactoryRecords[recordsPerSlot];
extern const ControlRecord reasonFactoryRecords[recordsPerSlot];
extern const ControlRecord studioOneFactoryRecords[recordsPerSlot];
extern const ControlRecord flStudioFactoryRecords[recordsPerSlot];
extern const ControlRecord cakewalkFactoryRecords[recordsPerSlot];
extern const ControlRecord digitalPerformerFactoryRecords[recordsPerSlot];
extern const ControlRecord samplitudeFactoryRecords[recordsPerSlot];
extern const ControlRecord harrisonFactoryRecords[recordsPerSlot];
extern const ControlRecord auditionFactoryRecords[recordsPerSlot];
extern const ControlRecord tracktionFactoryRecords[recordsPerSlot];
extern const ControlRecord abilityFactoryRecords[recordsPerSlot];
extern const ControlRecord lunaFactoryRecords[recordsPerSlot];

// The position in a table is the function value, which is the note number in byte 2 of a record.
// Pro Tools has no table here, as its labels come from the HUI names.
extern const LabelCell bitwigFunctionLabels[functionLabelCount];
extern const LabelCell cubaseFunctionLabels[functionLabelCount];
extern const LabelCell logicFunctionLabels[functionLabelCount];
extern const LabelCell liveFunctionLabels[functionLabelCount];
extern const LabelCell reaperFunctionLabels[functionLabelCount];
extern const LabelCell reasonFunctionLabels[functionLabelCount];
extern const LabelCell studioOneFunctionLabels[functionLabelCount];
extern const LabelCell flStudioFunctionLabels[functionLabelCount];
extern const LabelCell cakewalkFunctionLabels[functionLabelCount];
extern const LabelCell digitalPerformerFunctionLabels[functionLabelCount];
extern const LabelCell samplitudeFunctionLabels[functionLabelCount];
extern const LabelCell harrisonFunctionLabels[functionLabelCount];
extern const LabelCell auditionFunctionLabels[functionLabelCount];
extern const LabelCell tracktionFunctionLabels[functionLabelCount];
extern const LabelCell abilityFunctionLabels[functionLabelCount];
extern const LabelCell lunaFunctionLabels[functionLabelCount];

// Entry 0 belongs to button 57 and entry 95 to button 152. Unlike the records, Nuendo has names of
// its own here, and a DAW without a table is null in dawButtonDefaultNames.
extern const char* const bitwigDefaultNames[defaultNamesPerDaw];
extern const char* const cubaseDefaultNames[defaultNamesPerDaw];
extern const char* const proToolsDefaultNames[defaultNamesPerDaw];
extern const char* const logicDefaultNames[defaultNamesPerDaw];
extern const char* const liveDefaultNames[defaultNamesPerDaw];
extern const char* const reaperDefaultNames[defaultNamesPerDaw];
extern const char* const reasonDefaultNames[defaultNamesPerDaw];
extern const char* const studioOneDefaultNames[defaultNamesPerDaw];
extern const char* const flStudioDefaultNames[defaultNamesPerDaw];
extern const char* const cakewalkDefaultNames[defaultNamesPerDaw];
extern const char* const digitalPerformerDefaultNames[defaultNamesPerDaw];
extern const char* const harrisonDefaultNames[defaultNamesPerDaw];
extern const char* const nuendoDefaultNames[defaultNamesPerDaw];
extern const char* const abilityDefaultNames[defaultNamesPerDaw];
} // namespace NsTaldo
