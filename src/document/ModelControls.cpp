/*
 * Decides from a table of id ranges whether a unit model has a control. The model id is checked
 * first, then the first range holding the control id settles the answer.
 */
#include "document/ModelControls.h"

#include "document/DocumentConstants.h"

namespace NsTaldo
{
    namespace ModelControlRanges
    {
        struct Range { int first, last; bool mainUnitOnly; };

        constexpr Range controlRanges[] = {
            { firstGridButton,         lastGridButton,         false },
            { firstProgrammableButton, lastProgrammableButton, true  },
            { firstKnobButton,         lastKnobButton,         false },
            { firstPedal,              lastPedal,              false },
            { firstKnob,               lastKnob,               false },
            { firstFaderButton,        lastFaderButton,        false },
            { masterFaderButton,       masterFaderButton,      true  },
            { firstFader,              lastFader,              false },
            { masterFader,             assignFaderButton,      true  },   // master, or fader and button as assign
        };
    }

    bool modelHasControl (int modelId, int controlId)
    {
        if (modelId < firstModelId || modelId > modelCount)
            return false;

        // The first model gets each listed range; the others lose those marked mainUnitOnly.
        const bool mainUnit = modelId == firstModelId;

        // The search ends at the first range that holds the id, so if ranges ever overlap, the
        // earlier row decides.
        for (const auto& range : ModelControlRanges::controlRanges)
            if (controlId >= range.first && controlId <= range.last)
                return mainUnit || ! range.mainUnitOnly;

        return false;
    }
}
