#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the program's alert boxes: JUCE's own, except that the box's symbol (warning,
// information, question) is drawn whole inside the box's symbol column instead of running off its
// top-left corner, so it reads the same on every platform.
class AlertLook final : public juce::LookAndFeel_V4
{
public:
    // The one instance the prompts give their boxes.
    static AlertLook& get();

    // The lowest edge the symbol reaches in a box of any size, from the box's top.
    static constexpr int symbolBottomAtMost = 12 + 56;

    // The box's symbol column: where the symbol is drawn for a box of this size.
    static juce::Rectangle<int> iconArea (juce::Rectangle<int> boxBounds, int buttonHeight);

    // JUCE's box with its buttons and keys, looking like this.
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;
};
