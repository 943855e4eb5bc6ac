/*
 * Shows an image that opens the about box when pressed.
 */
#include "editor/QuorlaxLogo.h"

#include "editor/AboutBox.h"

namespace NsTaldo
{
    QuorlaxLogo::QuorlaxLogo() : juce::ImageComponent (juce::String()) {}

    void QuorlaxLogo::mouseDown (const juce::MouseEvent&)
    {
        showAboutBox();
    }
}
