#include "document/ModelControls.h"

#include "document/DocumentConstants.h"

namespace NsTaldo
{
    namespace ModelControlRanges
    {
        struct Range { int first, last; bool mainUnitOnly; };

        constexpr Range controlRanges[] = {
            { 1,   32,  false },   // grid buttons
            { firstProgrammableButton, lastProgrammableButton, true },   // programmable buttons
            { 153, 160, false },   // buttons below the knobs
            { 161, 162, false },   // pedals
            { 163, 170, false },   // knobs
            { 172, 179, false },   // buttons below faders 1..8
            { 180, 180, true  },   // button below the ninth fader (master)
            { 181, 188, false },   // faders 1..8
            { 189, 191, true  },   // ninth fader (master), and fader and button as assign
        };
    }

    bool modelHasControl (int modelId, int controlId)
    {
        if (modelId < firstModelId || modelId > modelCount)
            return false;

        const bool mainUnit = modelId == firstModelId;

        for (const auto& range : ModelControlRanges::controlRanges)
            if (controlId >= range.first && controlId <= range.last)
                return mainUnit || ! range.mainUnitOnly;

        return false;
    }
}
