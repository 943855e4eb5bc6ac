/*
 * Pins down how text is laid out for the unit's two-line displays, for on-screen buttons and for
 * places with a single line. The wrapping tests cover whole labels first and then single steps of
 * the same rules; the others cover splitting, the array helpers and the marks that labels carry
 * for line breaks. Widths are counted in characters, so the expected strings can be checked by
 * counting.
 */
#include "document/DisplayText.h"

#include <gtest/gtest.h>

using namespace NsTaldo;

namespace
{
    // Two lines of eight come back as one string of 16, in which the second line starts at index
    // 8.
    juce::String wrap16 (const juce::String& text) { return wrapDisplayText (text, 8, 2, ' '); }
}

// A word that would cross index 8 moves to the second line by padding the first: "MARKER " has 7
// characters, and NEXT would end at 11. When the first line is exactly full, the space after it is
// dropped, so "AB CDEFG HI" gives "AB CDEFGHI". "ABC DEFGHI JK" is not broken; with ABC padded to
// eight it would need 8 + 9 = 17 characters.
TEST (DisplayTextWrap, LaysOutButtonLabelsAsTwoLinesOfEight)
{
    struct Case { const char* input; const char* expected; };
    const Case cases[] = {
        { "",                     "                " },
        { "PLAY",                 "PLAY            " },
        { "  REC   ARM  ",        "REC ARM         " },
        { "MARKER NEXT",          "MARKER  NEXT    " },
        { "AB CDEFG HI",          "AB CDEFGHI      " },
        { "GO TO END",            "GO TO   END     " },
        { "AB CD EFGHIJ",         "AB CD   EFGHIJ  " },
        { "ABCDEFGH IJ KL",       "ABCDEFGHIJ KL   " },
        { "ABC DEFGHI JK",        "ABC DEFGHI JK   " },
        { "ABCDEFGHIJKL",         "ABCDEFGHIJKL    " },
        { "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP" },
        { "A B C D E F G H I",    "A B C D E F G H " },
        { "Dupli- cate",          "Dupli-  cate    " },
        { "LONGWORDX AB",         "LONGWORDX AB    " },
        { "Name/ Value",          "Name/   Value   " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        EXPECT_EQ (wrap16 (c.input), juce::String (c.expected));
    }
}

TEST (DisplayTextWrap, ResultIsAlwaysSixteenCharacters)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    juce::Random random (1234);
    // The alphabet has several spaces, to make runs of blanks and blank ends likely, and one
    // character of two UTF-8 bytes, which must count as one.
    const juce::String alphabet (juce::CharPointer_UTF8 ("AB CDEF  GHIJ\xc3\xa9 "));

    for (int i = 0; i < 2000; ++i)
    {
        juce::String text;
        const auto length = random.nextInt (30);

        for (int j = 0; j < length; ++j)
            text << juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);

        SCOPED_TRACE (text);
        EXPECT_EQ (wrap16 (text).length(), 16);
    }
}

TEST (DisplayTextWrap, MeasuresNonAsciiTextInCharacters)
{
    // The literals are split after the hex escapes because b and e are hex digits too and would be
    // read as part of the escape.
    const auto text = juce::String (juce::CharPointer_UTF8 ("\xc3\x9c" "ber Stra\xc3\x9f" "e"));
    const auto wrapped = wrap16 (text);

    EXPECT_EQ (wrapped.length(), 16);
    EXPECT_EQ (wrapped, juce::String (juce::CharPointer_UTF8 ("\xc3\x9c" "ber    Stra\xc3\x9f" "e  ")));
}

// Tries single steps, given the text so far and the next word. Text already over 16 is cut and the
// word is lost; a space right after a full first line gives way to the word; otherwise the first
// line may be padded. The last two kinds of call differ in the context's fourth value: with 7
// "END" moves to index 8, with 2 it stays on the line.
TEST (DisplayTextWrap, StepRulesApplyInOrder)
{
    const WrapContext context { 16, ' ', 8, 7 };

    EXPECT_EQ (wrapDisplayTextStep (context, "ABCDEFGHIJKLMNOPQ", "X"), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ (wrapDisplayTextStep (context, "ABCDEFGH ", "X"), "ABCDEFGHX ");
    EXPECT_EQ (wrapDisplayTextStep (context, "GO TO ", "END"), "GO TO   END ");
    EXPECT_EQ (wrapDisplayTextStep (context, "", "GO"), "GO ");
    EXPECT_EQ (wrapDisplayTextStep (WrapContext { 16, ' ', 8, 2 }, "GO TO ", "END"), "GO TO END ");
}

// Separators are consumed from left to right. In " + A + + B" the one after A takes its trailing
// space with it, so "+ B" is left and holds no further separator. An empty separator returns the
// text whole.
TEST (DisplayTextSplit, DropsEmptyPiecesAndHandlesLongSeparators)
{
    struct Case { const char* text; const char* separator; std::vector<const char*> pieces; };
    const std::vector<Case> cases = {
        { "",                " ",   {} },
        { "   ",             " ",   {} },
        { "A",               " ",   { "A" } },
        { " A  B ",          " ",   { "A", "B" } },
        { "Ctrl + Shift + F1", " + ", { "Ctrl", "Shift", "F1" } },
        { " + A + + B",      " + ", { "A", "+ B" } },
        { "A + B + ",        " + ", { "A", "B" } },
        { "A +B",            " + ", { "A +B" } },
        { "ABC",             "",    { "ABC" } },
        { "",                "",    {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + "|" + c.separator);
        const auto pieces = splitString (c.text, c.separator);
        // An ASSERT and not an EXPECT, because the loop below indexes the expected pieces by the
        // actual size.
        ASSERT_EQ (pieces.size(), (int) c.pieces.size());

        for (int i = 0; i < pieces.size(); ++i)
            EXPECT_EQ (pieces[i], juce::String (c.pieces[(size_t) i]));
    }
}

TEST (DisplayTextHelpers, ArrayHelpersKeepOrderAndLeaveInputsAlone)
{
    const juce::StringArray texts { "ab", "", "abcdefghij", "ab" };

    EXPECT_EQ (indexOfString ("ab", texts), 0);
    EXPECT_EQ (indexOfString ("AB", texts), -1);
    EXPECT_EQ (indexOfString ("", texts), 1);

    EXPECT_EQ (mapArray (texts, [] (const juce::String& t) { return t.length(); }), (juce::Array<int> { 2, 0, 10, 2 }));
    EXPECT_EQ (joinStrings (">", texts), ">ababcdefghijab");
    // The separator follows each text, the empty one and the last included, hence the double dash
    // and the dash at the end.
    EXPECT_EQ (joinWithSeparator (">", texts, '-'), ">ab--abcdefghij-ab-");
    // The callback puts each new text in front, so the result reads backwards and would expose a
    // fold that ran in the other direction.
    EXPECT_EQ (foldTexts ("x", texts, [] (const juce::String& acc, const juce::String& t) { return t + acc; }),
               "ababcdefghijabx");
    EXPECT_EQ (padOrCutToEight (texts), (juce::StringArray { "ab      ", "        ", "abcdefgh", "ab      " }));
}

// Without a mark, the break that keeps the longer line shortest wins: "Set Loop" and "Start" need
// 8, while "Set" and "Loop Start" would need 10. A star disappears at the break, whereas a hyphen
// or slash stays.
TEST (DisplayTextButtonLines, BreaksAtMarksOrWhereTheLongerLineIsShortest)
{
    // One unit of width per character; a line holds 8.
    const auto chars = [] (const juce::String& s) { return (float) s.length(); };

    struct Case { const char* input; juce::StringArray expected; };
    const Case cases[] = {
        { "Pan",             { "Pan" } },
        { "Add Mark",        { "Add Mark" } },
        { "Volume*(GM)",     { "Volume", "(GM)" } },
        { "Mix- Console",    { "Mix-", "Console" } },
        { "Name/ Value",     { "Name/", "Value" } },
        { "Trans- port",     { "Trans-", "port" } },
        { "Group Channels",  { "Group", "Channels" } },
        { "Set Loop Start",  { "Set Loop", "Start" } },
        { "Pre-Roll",        { "Pre-Roll" } },
        { "Pre-Roll Zone",   { "Pre-Roll", "Zone" } },
        { "Countdown-Clock", { "Countdown-", "Clock" } },
        { "Metronome",       { "Metronome" } },   // one word wider than a line stays whole
        { "  Key Editor ",   { "Key", "Editor" } },
        { "MIDI Merge*",     { "MIDI", "Merge" } },   // a mark at the end breaks nothing
        { "Bypass*",         { "Bypass" } },
        { "BeatDete -ctive", { "BeatDete", "-ctive" } },
        { "Alt/CMD",         { "Alt/CMD" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        EXPECT_EQ (buttonTextLines (c.input, chars, 8.0f), c.expected);
    }

    // A label that fits on one line reads there as on every other one-line place.
    EXPECT_EQ (buttonTextLines ("BeatDete -ctive", chars, 20.0f), juce::StringArray ("BeatDetective"));
    EXPECT_EQ (buttonTextLines ("Plug-in*", chars, 20.0f), juce::StringArray ("Plug-in"));
}

// In these cases a hyphen at a line break disappears before a lower-case letter, where it splits a
// word ("Trans- port"), and stays before a capital ("Mix- Console"). A star becomes a space
// between words and vanishes at the end.
TEST (DisplayTextLabelOnOneLine, TheUnitsLineMarksGoAndTheWordsStayWhole)
{
    struct Case { const char* input; const char* expected; };
    const Case cases[] = {
        { "Plug-in*",              "Plug-in" },          // a mark at the end
        { "MIDI Merge*",           "MIDI Merge" },
        { "Volume*(GM)",           "Volume (GM)" },      // a mark between words
        { "Non-RPN*Param LSB(GS)", "Non-RPN Param LSB(GS)" },
        { "Hold Pedal #1*(GM)",    "Hold Pedal #1 (GM)" },
        { "Trans- port",           "Transport" },        // one word split across the lines
        { "Metro- nome",           "Metronome" },
        { "BeatDete -ctive",       "BeatDetective" },
        { "Mix- Console",          "Mix-Console" },      // a hyphen that stays
        { "Post- Roll",            "Post-Roll" },
        { "Esc/ Cancel",           "Esc/Cancel" },       // a slash that stays
        { "Name/ Value",           "Name/Value" },
        { "Read / Off",            "Read / Off" },       // no mark: spaces on both sides
        { "Alt/CMD",               "Alt/CMD" },
        { "Pre-Roll",              "Pre-Roll" },
        { " C-1",                  "C-1" },
        { "Set Loop Start",        "Set Loop Start" },   // a width break is no mark
        { "<<8",                   "<<8" },
        { "---",                   "---" },
        { "",                      "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        EXPECT_EQ (labelOnOneLine (c.input), c.expected);
    }
}

