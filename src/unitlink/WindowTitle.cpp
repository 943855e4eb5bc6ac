/*
 * Joins the title's parts in order; with an empty family word the " - " is left out too, so suffix
 * follows version.
 */
#include "unitlink/WindowTitle.h"

#include "unitlink/CpuFamily.h"

namespace NsTaldo
{
    juce::String windowTitleText (const juce::String& suffix, const juce::String& prefix, const juce::String& version)
    {
        auto title = prefix + " " + version;
        const auto family = cpuFamilyName();

        if (family.isNotEmpty())
            title << " - " << family;

        return title + suffix;
    }
}
