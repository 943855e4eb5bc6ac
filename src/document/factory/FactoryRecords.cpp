#include "document/factory/FactoryData.h"

namespace NsTaldo
{
// The factory record block of each DAW, by DAW number - 1. Nuendo uses Cubase's block.
const ControlRecord* const dawFactoryRecords[dawCount] = {
    bitwigFactoryRecords,        //  1
    cubaseFactoryRecords,        //  2
    proToolsFactoryRecords,      //  3
    logicFactoryRecords,         //  4
    liveFactoryRecords,          //  5
    reaperFactoryRecords,        //  6
    reasonFactoryRecords,        //  7
    studioOneFactoryRecords,     //  8
    flStudioFactoryRecords,      //  9
    cakewalkFactoryRecords,      // 10
    digitalPerformerFactoryRecords, // 11
    samplitudeFactoryRecords,    // 12
    harrisonFactoryRecords,      // 13
    cubaseFactoryRecords,        // 14
    auditionFactoryRecords,      // 15
    tracktionFactoryRecords,     // 16
    abilityFactoryRecords,       // 17
    lunaFactoryRecords,          // 18
};
} // namespace NsTaldo
