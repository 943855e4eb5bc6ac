#include "document/factory/FactoryData.h"

namespace NsTaldo
{
// The default labels of the programmable buttons 57 to 152, by DAW number - 1; null for the DAWs
// that have none.
const char* const* const dawButtonDefaultNames[dawCount] = {
    bitwigDefaultNames,          //  1
    cubaseDefaultNames,          //  2
    proToolsDefaultNames,        //  3
    logicDefaultNames,           //  4
    liveDefaultNames,            //  5
    reaperDefaultNames,          //  6
    reasonDefaultNames,          //  7
    studioOneDefaultNames,       //  8
    flStudioDefaultNames,        //  9
    cakewalkDefaultNames,        // 10
    digitalPerformerDefaultNames, // 11
    nullptr,                     // 12
    harrisonDefaultNames,        // 13
    nuendoDefaultNames,          // 14
    nullptr,                     // 15
    nullptr,                     // 16
    abilityDefaultNames,         // 17
    nullptr,                     // 18
};
} // namespace NsTaldo
