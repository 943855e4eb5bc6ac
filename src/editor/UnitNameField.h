#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The one rule for the names a user gives a programmable button: what the unit holds (printable
// ASCII, at most 16 characters). The name fields take only that, and the pages store only that,
// so a field never shows what is not stored and sent.
namespace NsTaldo
{
    inline constexpr int unitNameLength = 16;

    // Whether the unit holds the character in a name.
    bool unitHoldsCharacter (juce::juce_wchar c);

    // The name as stored: the text cut to the unit's length, or nothing when it holds a character
    // the unit cannot show.
    std::optional<juce::String> storableName (const juce::String& text);

    // Lets into a name field only the characters the unit holds, up to the unit's length, whether
    // they are typed or pasted.
    class UnitNameFilter final : public juce::TextEditor::InputFilter
    {
    public:
        juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override;
    };

    // Gives the editor a name field has just shown the unit's rule, its text centred at the bottom.
    void prepareNameEditor (juce::Label& field);
}
