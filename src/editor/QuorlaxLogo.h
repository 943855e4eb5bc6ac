#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsTaldo
{
    // The maker logo in the editor's header; a click opens the about box.
    class QuorlaxLogo final : public juce::ImageComponent
    {
    public:
        QuorlaxLogo();
        void mouseDown (const juce::MouseEvent&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorlaxLogo)
    };
}
