/*
 * Typed and stored names pass the same character test but fail it differently: the filter drops
 * single characters, while storableName() refuses the whole name. prepareNameEditor() must run
 * each time a label opens its editor, since the filter belongs to that editor.
 */
#include "editor/UnitNameField.h"

#include "editor/EditorConstants.h"

namespace NsTaldo
{
    bool unitHoldsCharacter (juce::juce_wchar c)
    {
        return c != 0 && nameCharset.containsChar (c);
    }

    std::optional<juce::String> storableName (const juce::String& text)
    {
        // Cut first, so a character past the 16th cannot get the name refused.
        const auto name = text.substring (0, unitNameLength);

        for (auto c : name)
            if (! unitHoldsCharacter (c))
                return std::nullopt;

        return name;
    }

    juce::String UnitNameFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
    {
        juce::String held;

        for (auto c : newInput)
            if (unitHoldsCharacter (c))
                held << c;

        // The new text replaces the selection; what stays of the old text keeps its room.
        const int kept = editor.getTotalNumChars() - editor.getHighlightedRegion().getLength();
        // With 10 characters in the field and 4 of them selected, 6 stay and at most 10 new ones
        // get in.
        return held.substring (0, juce::jmax (0, unitNameLength - kept));
    }

    void prepareNameEditor (juce::Label& field)
    {
        if (auto* editor = field.getCurrentTextEditor())
        {
            editor->setInputFilter (new UnitNameFilter(), true);
            editor->setJustification (juce::Justification::centredBottom);
        }
    }
}
