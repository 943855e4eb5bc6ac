#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The firmware upgrader's about box (F1 in the upgrade window): its name and version as the title,
// and a body with the build date, the years and the maker. Message thread only.
namespace quorlax
{
    // "\n\n<name>\n\nV<version>".
    juce::String upgraderAboutTitle (const juce::String& name, const juce::String& version);

    // The body for a build made on buildDate as the compiler writes it ("May  3 2025"): the date
    // with single blanks ("May 3 2025"), the years and the maker with its web address.
    juce::String upgraderAboutText (const juce::String& years, const juce::String& buildDate);

    // Shows the box (no symbol, the default button) and returns when it is closed.
    void showUpgraderAbout (const juce::String& name, const juce::String& version, const juce::String& years);
}
