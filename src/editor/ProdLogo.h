#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsTaldo
{
    // The picture of the unit model the editor shows, in its header.
    class ProdLogo final : public juce::ImageComponent
    {
    public:
        ProdLogo() : juce::ImageComponent (juce::String()) {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProdLogo)
    };
}
