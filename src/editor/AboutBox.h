#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsTaldo
{
    // The about box: the program's name and version as its title, and a body with the build, the
    // maker and the maker's web address. Returns when the box is closed.
    void showAboutBox();

    // "Taldo-M/X Plexa V1.26".
    juce::String aboutBoxTitle();

    // The body for a build made on buildDate ("May 23 2025", as the compiler writes it) at
    // buildTime ("14:13:58").
    juce::String aboutBoxBody (const juce::String& buildDate, const juce::String& buildTime);

    // The build date without its year, double blanks made single: "May  3 2025" gives "May 3".
    juce::String buildDateWithoutYear (const juce::String& buildDate);

    // The build time without its seconds: "14:13:58" gives "14:13".
    juce::String buildTimeWithoutSeconds (const juce::String& buildTime);
}
