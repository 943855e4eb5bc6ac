/*
 * Shows a page's notes in a code editor coloured by the C++ tokeniser. The document holds the text
 * and the editor displays it, so both ways of setting notes write to the document alone. Colours
 * come from one table with a dark and a light column, chosen again whenever the look changes.
 * stripPageHeader() stands apart: setNotes() shows its text as given, so a caller strips the
 * header first.
 */
#include "shell/CodeContent.h"

namespace
{
    struct TokenColours
    {
        const char* name;
        juce::uint32 dark;
        juce::uint32 light;
    };

    // The rows follow the order of the C++ tokeniser's token types. The editor finds a colour by
    // that position and not by the name, so moving or inserting a row shifts the colours after it.
    constexpr TokenColours tokenColours[] =
    {
        { "Error",             0xffe60000, 0xffcc0000 },
        { "Comment",           0xff72d20c, 0xff00aa00 },
        { "Keyword",           0xffee6f6f, 0xff0000cc },
        { "Operator",          0xffc4eb19, 0xff225500 },
        { "Identifier",        0xffcfcfcf, 0xff000000 },
        { "Integer",           0xff42c8c4, 0xff880000 },
        { "Float",             0xff885500, 0xff885500 },
        { "String",            0xffbc45dd, 0xff990099 },
        { "Bracket",           0xff058202, 0xff000055 },
        { "Punctuation",       0xffcfbeff, 0xff004400 },
        { "Preprocessor Text", 0xfff8f631, 0xff660000 },
    };

    juce::CodeEditorComponent::ColourScheme makeScheme (bool dark)
    {
        juce::CodeEditorComponent::ColourScheme scheme;

        for (const auto& token : tokenColours)
            scheme.set (token.name, juce::Colour (dark ? token.dark : token.light));

        return scheme;
    }
}

juce::CodeEditorComponent::ColourScheme darkCodeColourScheme()  { return makeScheme (true); }
juce::CodeEditorComponent::ColourScheme lightCodeColourScheme() { return makeScheme (false); }

juce::String stripPageHeader (const juce::String& text)
{
    auto lines = juce::StringArray::fromLines (text);
    // The whole line must match, its leading blank included.
    const auto marker = lines.indexOf (" END_JUCE_PIP_METADATA");

    if (marker < 0)
        return text;

    lines.removeRange (0, marker + 3);
    return lines.joinIntoString ("\n");
}

CodeContent::CodeContent()
{
    addAndMakeVisible (editor);
    editor.setLineNumbersShown (true);
    editor.setScrollbarThickness (8);
    // Gives the editor its first colours; later calls come from JUCE when the look changes.
    lookAndFeelChanged();
}

CodeContent::~CodeContent() = default;

void CodeContent::showDefaultNotes()
{
    // With the slash, each row of stars is 80 characters wide and opens or closes a C comment, so
    // the text gets the comment colour.
    const juce::String stars = juce::String::repeatedString ("*", 79);

    document.replaceAllContent ("\n/" + stars + "\n"
                                + juce::String::repeatedString (" ", 10)
                                + "Select one of the Plexas from the side panel on the left to see\n"
                                + juce::String::repeatedString (" ", 12)
                                + "its notes here and an instance running in the first tab!\n"
                                + stars + "/\n");
}

void CodeContent::setNotes (const juce::String& text)
{
    document.replaceAllContent (text);
    editor.scrollToLine (0);
}

void CodeContent::lookAndFeelChanged()
{
    // The desktop's default look decides, not one set on this component. Any V4 scheme other than
    // the light one counts as dark; a look that is not V4 gets the light colours.
    auto* v4 = dynamic_cast<juce::LookAndFeel_V4*> (&juce::Desktop::getInstance().getDefaultLookAndFeel());

    if (v4 != nullptr && v4->getCurrentColourScheme() != juce::LookAndFeel_V4::getLightColourScheme())
        editor.setColourScheme (darkCodeColourScheme());
    else
        editor.setColourScheme (lightCodeColourScheme());
}

void CodeContent::resized()
{
    editor.setBounds (getLocalBounds());
}
