#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Small text helpers for what the units show on their displays. The main one, wrapDisplayText, lays a
// label out as the fixed two-line form of a programmable button (two lines of eight characters).
// All of them take their arguments by value and keep no state; lengths count characters.
namespace NsTaldo
{
    // The function applied to each text, in order.
    juce::Array<int> mapArray (juce::StringArray texts, std::function<int (const juce::String&)> function);

    // Index of the first text equal to the given one (case-sensitive), -1 when none is.
    int indexOfString (juce::String text, juce::StringArray texts);

    // acc = step (acc, text) over the texts in order, starting from the start text.
    juce::String foldTexts (juce::String start, juce::StringArray texts,
                            std::function<juce::String (const juce::String&, const juce::String&)> step);

    // The start text followed by all texts, concatenated.
    juce::String joinStrings (juce::String start, juce::StringArray texts);

    // The start text followed by every text, each followed by the separator.
    juce::String joinWithSeparator (juce::String start, juce::StringArray texts, juce::juce_wchar separator);

    // Each text cut to its first 8 characters, or padded on the right with spaces to 8.
    juce::StringArray padOrCutToEight (juce::StringArray texts);

    // The pieces of the text between occurrences of the separator, left to right, empty pieces dropped.
    // An empty separator splits nothing: a non-empty text comes back as its only piece.
    juce::StringArray splitString (juce::String text, juce::String separator);

    // The fixed inputs of one wrapping fold.
    struct WrapContext
    {
        int totalLength = 16;       // T = width x lines
        juce::juce_wchar separator = ' '; // also the pad character
        int lineWidth = 8;          // W
        int spareRoom = 0;          // S = T - length of the words joined by single separators
    };

    // One step of the wrapping fold: the accumulated text with the next word placed.
    juce::String wrapDisplayTextStep (const WrapContext& context, juce::String accumulated, juce::String word);

    // A button label in the lines the editor draws it on: one line, or two when it has a break
    // mark ("*" breaks there and is dropped; a "-" or "/" followed by a space breaks after the mark,
    // the space dropped) or is wider than maxWidth; then the break falls at the space, hyphen or
    // slash that makes the longer line shortest. `width` measures a line. A label that keeps to
    // one line is given in its one-line form (labelOnOneLine).
    juce::StringArray buttonTextLines (juce::String text, std::function<float (const juce::String&)> width, float maxWidth);

    // A label of the name tables as one line of plain text: the one form in which every list,
    // tooltip and one-line label of the editor shows such a label. The marks that place it on the
    // unit's two lines go: a "*" becomes a space (none at either end); a hyphen that splits a word
    // across the lines goes with its space ("Trans- port" and "BeatDete -ctive" read Transport and
    // BeatDetective); a hyphen or slash that ends the first line keeps its mark and loses the space
    // ("Esc/ Cancel" reads Esc/Cancel, "Mix- Console" Mix-Console).
    juce::String labelOnOneLine (juce::String text);

    // The text laid out in width x lines characters: words kept on one line where the spare room
    // allows, otherwise running on; always exactly width x lines characters long.
    juce::String wrapDisplayText (juce::String text, int width, int lines, juce::juce_wchar separator);
}
