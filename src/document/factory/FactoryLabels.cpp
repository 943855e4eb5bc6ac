#include "document/factory/FactoryData.h"

namespace NsTaldo
{
// The function labels of each DAW, by DAW number - 1. Pro Tools is labelled by its HUI switch
// names; Nuendo uses Cubase's labels.
const LabelCell* const dawFunctionLabels[dawCount] = {
    bitwigFunctionLabels,        //  1
    cubaseFunctionLabels,        //  2
    huiSwitchNames,              //  3
    logicFunctionLabels,         //  4
    liveFunctionLabels,          //  5
    reaperFunctionLabels,        //  6
    reasonFunctionLabels,        //  7
    studioOneFunctionLabels,     //  8
    flStudioFunctionLabels,      //  9
    cakewalkFunctionLabels,      // 10
    digitalPerformerFunctionLabels, // 11
    samplitudeFunctionLabels,    // 12
    harrisonFunctionLabels,      // 13
    cubaseFunctionLabels,        // 14
    auditionFunctionLabels,      // 15
    tracktionFunctionLabels,     // 16
    abilityFunctionLabels,       // 17
    lunaFunctionLabels,          // 18
};
} // namespace NsTaldo
