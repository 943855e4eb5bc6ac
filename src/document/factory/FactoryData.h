/*
 * Declares the tables that separate sources define, so that the lists ordered by DAW number can
 * point to them. The extern here also gives the const arrays external linkage, which is why a
 * defining source includes this header before its table. The lengths are left open, so a reader
 * has to take its bounds from the shared constants.
 */
#pragma once

#include "document/FactoryTables.h"

// The per-DAW factory data, each table in a file of its own. Each file checks the size of its
// table where it is defined, so a table with a missing or extra entry does not compile.
namespace NsTaldo
{
// Nuendo has no record table of its own: dawFactoryRecords enters Cubase's at both position 2 and
// position 14, so a change to Cubase's records reaches both.
extern const ControlRecord bitwigFactoryRecords[];
extern const ControlRecord cubaseFactoryRecords[];
extern const ControlRecord proToolsFactoryRecords[];
extern const ControlRecord logicFactoryRecords[];
extern const ControlRecord liveFactoryRecords[];
extern const ControlRecord reaperFactoryRecords[];
extern const ControlRecord reasonFactoryRecords[];
extern const ControlRecord studioOneFactoryRecords[];
extern const ControlRecord flStudioFactoryRecords[];
extern const ControlRecord cakewalkFactoryRecords[];
extern const ControlRecord digitalPerformerFactoryRecords[];
extern const ControlRecord samplitudeFactoryRecords[];
extern const ControlRecord harrisonFactoryRecords[];
extern const ControlRecord auditionFactoryRecords[];
extern const ControlRecord tracktionFactoryRecords[];
extern const ControlRecord abilityFactoryRecords[];
extern const ControlRecord lunaFactoryRecords[];

// Pro Tools is absent because dawFunctionLabels uses huiSwitchNames for it, and Nuendo because it
// shares Cubase's labels.
extern const LabelCell bitwigFunctionLabels[];
extern const LabelCell cubaseFunctionLabels[];
extern const LabelCell logicFunctionLabels[];
extern const LabelCell liveFunctionLabels[];
extern const LabelCell reaperFunctionLabels[];
extern const LabelCell reasonFunctionLabels[];
extern const LabelCell studioOneFunctionLabels[];
extern const LabelCell flStudioFunctionLabels[];
extern const LabelCell cakewalkFunctionLabels[];
extern const LabelCell digitalPerformerFunctionLabels[];
extern const LabelCell samplitudeFunctionLabels[];
extern const LabelCell harrisonFunctionLabels[];
extern const LabelCell auditionFunctionLabels[];
extern const LabelCell tracktionFunctionLabels[];
extern const LabelCell abilityFunctionLabels[];
extern const LabelCell lunaFunctionLabels[];

// Nuendo does have its own names here, although it shares records and labels with Cubase.
// Samplitude, Audition, Tracktion and Luna have no table in this group.
extern const char* const bitwigDefaultNames[];
extern const char* const cubaseDefaultNames[];
extern const char* const proToolsDefaultNames[];
extern const char* const logicDefaultNames[];
extern const char* const liveDefaultNames[];
extern const char* const reaperDefaultNames[];
extern const char* const reasonDefaultNames[];
extern const char* const studioOneDefaultNames[];
extern const char* const flStudioDefaultNames[];
extern const char* const cakewalkDefaultNames[];
extern const char* const digitalPerformerDefaultNames[];
extern const char* const harrisonDefaultNames[];
extern const char* const nuendoDefaultNames[];
extern const char* const abilityDefaultNames[];
} // namespace NsTaldo
