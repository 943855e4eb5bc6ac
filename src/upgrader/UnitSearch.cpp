/*
 * Helpers for finding a unit: polling the MIDI output list until a product's port comes or goes,
 * and judging the computer's processor by its model text. The port wait blocks its caller between
 * polls and leaves the last list it saw in the caller's known, so a later call carries on from
 * there. The processor check is a plain text test, and the model text can be replaced through one
 * process-wide string.
 */
#include "upgrader/UnitSearch.h"

#include "unitlink/MidiPorts.h"
#include "unitlink/ProductRegistry.h"
#include "unitlink/Wait.h"
#include "upgrader/UpgraderPorts.h"
#include "upgrader/UpgraderState.h"

#include <cmath>

namespace quorlax
{
    namespace UnitSearch
    {
        juce::String processorModelOverride;
    }

    juce::String processorModel()
    {
        return UnitSearch::processorModelOverride.isNotEmpty() ? UnitSearch::processorModelOverride
                                                                : juce::SystemStats::getCpuModel();
    }

    void setProcessorModelForTests (const juce::String& model)
    {
        UnitSearch::processorModelOverride = model;
    }

    int waitForProductPort (juce::StringArray& known, int productId, bool present, float interval, float total)
    {
        // Rounded to the nearest whole number: a total of 1000 at an interval of 300 gives 3
        // polls. An interval of 0 or less gives none, which avoids the division and returns 0 at
        // once.
        const int polls = interval > 0.0f ? (int) std::lround (total / interval) : 0;

        for (int i = 0; i < polls; ++i)
        {
            const auto names = NsTaldo::MidiPorts::outputNames();
            if (names != known)
            {
                known = names;
                if (productInPortList (productId, present))
                    return 1;
            }

            // Tested after the list, so a port change seen in the same poll wins over a cancel.
            if (cancelRequested)
                return 0;

            NsTaldo::waitMs (interval);
        }

        return 0;
    }

    juce::String targetNotFoundMessage (int productId)
    {
        return "The target device of \"" + NsTaldo::productDisplayName (productId) + "\" is not found!";
    }

    bool cpuNeedsCare (const juce::String& cpuModel)
    {
        if (cpuModel.containsIgnoreCase ("AMD"))
            return true;

        // Two independent, case-sensitive tests: "Apple M2 Pro" passes both, while "Apple M2"
        // fails the second and "Apple M4 Pro" the first.
        const bool mSeries = cpuModel.contains ("M1") || cpuModel.contains ("M2") || cpuModel.contains ("M3");
        return mSeries && (cpuModel.contains ("Pro") || cpuModel.contains ("Max") || cpuModel.contains ("Ultra"));
    }
}
