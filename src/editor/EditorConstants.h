#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The editor's fixed texts and colours, built once and never changed.
namespace NsTaldo
{
    inline const juce::String appVersionText { "1.26" };
    inline const juce::String buildText { "12F" };
    inline const juce::String makerNameText { "Quorlax" };
    inline const juce::String productNameText { "Taldo-M/X Plexa" };

    // Parallel to unitProductIds.
    inline const std::array<juce::String, 8> unitModelNames { "Taldo-M", "Taldo-X1", "Taldo-X2", "Taldo-X3",
                                                              "Taldo-X4", "Taldo-X5", "Taldo-X6", "Taldo-X7" };

    inline const juce::String hotkeyCaptionText { "Hotkey:" };
    inline const juce::String dawCaptionText { "DAW" };
    inline const std::array<juce::String, 2> rotationPatternNames { "Incremental", "Numerical" };

    // The characters a typed name may hold: printable ASCII, space to tilde.
    inline const juce::String nameCharset { " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~" };

    inline constexpr juce::uint32 panelColour   = 0xff252525;   // dark backgrounds
    inline constexpr juce::uint32 controlColour = 0xff484848;   // buttons, pages, tab outlines
    inline constexpr juce::uint32 outlineColour = 0xff484848;
    inline constexpr juce::uint32 editorBackgroundColour = 0xffd3d3d3;   // light grey
    inline constexpr juce::uint32 companionColour = 0xff252525;   // buttons below knobs and faders
    inline constexpr std::array<juce::uint32, 2> tabColours { 0xff5f9ea0, 0xff87ceeb };   // cadet, sky blue
    inline constexpr juce::uint32 generalTabColour = 0xff87ceeb;
    inline constexpr juce::uint32 buttonFunctionsTabColour = 0xffffa500;

    // The editor's window: fixed size, title set on every layout.
    inline constexpr int editorWindowWidth = 850;
    inline constexpr int editorWindowHeight = 720;
}
