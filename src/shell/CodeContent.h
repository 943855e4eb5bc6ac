#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

// The page holder's notes view: a read-only style code editor over the notes of the shown page.
// Built with the page holder, never added as a tab.
class CodeContent final : public juce::Component
{
public:
    CodeContent();
    ~CodeContent() override;

    // Puts the default notes text into the document.
    void showDefaultNotes();

    // Replaces the document's content and scrolls to its first line.
    void setNotes (const juce::String& text);

    juce::CodeDocument& getDocument() noexcept           { return document; }
    juce::CodeEditorComponent& getEditor() noexcept      { return editor; }

    void lookAndFeelChanged() override;
    void resized() override;

private:
    juce::CodeDocument document;
    juce::CPlusPlusCodeTokeniser tokeniser;
    juce::CodeEditorComponent editor { document, &tokeniser };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CodeContent)
};

// The notes text without its header: everything up to the line " END_JUCE_PIP_METADATA" and the two
// lines after it is dropped; a text without that line comes back unchanged.
juce::String stripPageHeader (const juce::String& text);

juce::CodeEditorComponent::ColourScheme darkCodeColourScheme();
juce::CodeEditorComponent::ColourScheme lightCodeColourScheme();
