/*
 * Lays labels out in two ways: as a fixed block of character cells, and as one or two lines
 * measured by the caller's own width function. For the block, a label is split into words, simple
 * shapes return early, and the rest is folded word by word through a step that may pad line one so
 * that the next word starts line two. For measured lines, break marks are tried first, then the
 * whole label on one line, then the break whose longer half is narrowest. The one-line form works
 * separately, in a single pass that looks up to two characters ahead.
 */
#include "document/DisplayText.h"

namespace NsTaldo
{
    namespace
    {
        // A text already at or over the length comes back unchanged, never cut, so callers that
        // need an exact size must cut it themselves.
        juce::String padRight (const juce::String& text, juce::juce_wchar pad, int length)
        {
            return text.paddedRight (pad, length);
        }
    }

    juce::Array<int> mapArray (juce::StringArray texts, std::function<int (const juce::String&)> function)
    {
        juce::Array<int> result;
        result.ensureStorageAllocated (texts.size());

        for (const auto& text : texts)
            result.add (function (text));

        return result;
    }

    int indexOfString (juce::String text, juce::StringArray texts)
    {
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i] == text)
                return i;

        return -1;
    }

    juce::String foldTexts (juce::String start, juce::StringArray texts,
                            std::function<juce::String (const juce::String&, const juce::String&)> step)
    {
        auto accumulated = std::move (start);

        for (const auto& text : texts)
            accumulated = step (accumulated, text);

        return accumulated;
    }

    juce::String joinStrings (juce::String start, juce::StringArray texts)
    {
        return start + texts.joinIntoString ({});
    }

    juce::String joinWithSeparator (juce::String start, juce::StringArray texts, juce::juce_wchar separator)
    {
        const auto separatorText = juce::String::charToString (separator);
        juce::String result (std::move (start));

        for (const auto& text : texts)
            result << text << separatorText;

        return result;
    }

    juce::StringArray padOrCutToEight (juce::StringArray texts)
    {
        juce::StringArray result;

        for (const auto& text : texts)
            result.add (text.length() > 8 ? text.substring (0, 8) : padRight (text, ' ', 8));

        return result;
    }

    juce::StringArray splitString (juce::String text, juce::String separator)
    {
        juce::StringArray pieces;

        // An empty separator would match at every position without moving on, so the loop below
        // would never end.
        if (separator.isEmpty())
        {
            if (text.isNotEmpty())
                pieces.add (text);

            return pieces;
        }

        // Walk the text once, by characters, comparing the separator at each position.
        const auto separatorLength = separator.length();
        // The pointers step by whole characters inside the text's own storage, so the text must
        // stay unmodified until the last piece is copied out.
        auto start = text.getCharPointer();
        auto position = start;
        int pieceLength = 0;

        while (! position.isEmpty())
        {
            if (position.compareUpTo (separator.getCharPointer(), separatorLength) == 0)
            {
                // Two separators in a row leave a length of 0 here, so "a,,b" split at "," gives
                // "a" and "b".
                if (pieceLength > 0)
                    pieces.add (juce::String (start, (size_t) pieceLength));

                for (int i = 0; i < separatorLength; ++i)
                    ++position;

                start = position;
                pieceLength = 0;
            }
            else
            {
                ++position;
                ++pieceLength;
            }
        }

        // The last piece has no separator after it to trigger the add in the loop.
        if (pieceLength > 0)
            pieces.add (juce::String (start, (size_t) pieceLength));

        return pieces;
    }

    // The accumulated text ends with a separator after each placed word, so k counts that cell
    // too. With lines of 8, k == 9 means a word of 8 and its separator, while k == 8 means line
    // one is exactly full and the next word can simply follow.
    juce::String wrapDisplayTextStep (const WrapContext& context, juce::String accumulated, juce::String word)
    {
        const auto separator = juce::String::charToString (context.separator);
        const auto k = accumulated.length();

        if (k >= context.totalLength)
            return accumulated.substring (0, context.totalLength);

        // A full first line and one separator: drop the separator so the word starts line two.
        if (k == 9)
            return accumulated.trim() + word + separator;

        // The word does not fit the rest of line one, and the spare room pays for moving it down.
        const auto roomOnFirstLine = context.lineWidth - k;

        // Padding adds roomOnFirstLine cells. The strict comparison with spareRoom keeps one more
        // cell for the separator that follows the last word, so the padded text still fits the
        // total.
        if (k >= 1 && k <= 7 && roomOnFirstLine < word.length() && roomOnFirstLine < context.spareRoom)
            return padRight (accumulated, context.separator, context.lineWidth) + word + separator;

        return accumulated + word + separator;
    }

    juce::String wrapDisplayText (juce::String text, int width, int lines, juce::juce_wchar separator)
    {
        const auto totalLength = width * lines;
        const auto words = splitString (text.trim(), juce::String::charToString (separator));
        const auto wordCount = words.size();

        int longestWord = 0;
        int joinedLength = 0;

        for (const auto& word : words)
        {
            longestWord = juce::jmax (longestWord, word.length());
            joinedLength += word.length();
        }

        // Counts the single separators between words: "Go to Start" has 9 letters and 2 gaps, 11
        // in all, which leaves 5 spare cells of 16.
        if (wordCount > 0)
            joinedLength += wordCount - 1;

        const auto rebuilt = joinWithSeparator ({}, words, separator).trim();

        if (rebuilt.length() > totalLength)
            return rebuilt.substring (0, totalLength);

        // A word longer than a line must run across the break anyway, so nothing is moved down:
        // "Automation Off" at width 8 fills line one with "Automati" and line two with "on Off".
        if (rebuilt.length() <= width || longestWord > width || wordCount <= 1)
            return padRight (rebuilt, separator, totalLength);

        // Two words get one line of eight cells each, without the fold: "Record Enable" becomes
        // "Record" and "Enable", each followed by two spaces.
        if (wordCount == 2)
            return joinStrings ({}, padOrCutToEight (words));

        const WrapContext context { totalLength, separator, width, totalLength - joinedLength };
        // For "Go to Start" in 2 lines of 8, the text grows to "Go to " (k = 6). The 2 cells left
        // are fewer than the 5 letters of "Start" and than the 5 spare cells, so line one is
        // padded to 8 and "Start" opens line two.
        const auto folded = foldTexts ({}, words, [&context] (const juce::String& accumulated, const juce::String& word)
        {
            return wrapDisplayTextStep (context, accumulated, word);
        });

        // The fold never grows past the total length; the cut only guards the fixed size.
        return padRight (folded.trim(), separator, totalLength).substring (0, totalLength);
    }

    juce::StringArray buttonTextLines (juce::String text, std::function<float (const juce::String&)> width, float maxWidth)
    {
        text = text.trim();
        // Captures the text by reference, so calls made after a "*" is removed below cut the
        // shortened label.
        const auto twoLines = [&text] (int end, int start)
        {
            return juce::StringArray (text.substring (0, end).trim(), text.substring (start).trim());
        };

        const int star = text.indexOfChar ('*');

        if (star >= 0)
        {
            const auto lines = twoLines (star, star + 1);

            if (lines[0].isNotEmpty() && lines[1].isNotEmpty())
                return lines;

            // A mark at either end breaks nothing: the rest is laid out as any other label.
            text = (lines[0] + lines[1]).trim();
        }

        // The first such mark wins, even when the label would fit on one line; a mark at the very
        // start is passed over.
        for (int i = 0; i + 1 < text.length(); ++i)
            if ((text[i] == '-' || text[i] == '/') && text[i + 1] == ' ' && i > 0)
                return twoLines (i + 1, i + 2);

        // On one line a label reads as everywhere else the editor shows it on one line.
        if (const auto oneLine = labelOnOneLine (text); width (oneLine) <= maxWidth)
            return { oneLine };

        // A size of 1 means no break has been found yet, so the first usable one is taken whatever
        // its width. A label with nowhere to break comes back whole, even if wider than maxWidth.
        juce::StringArray best { text };
        float bestWidth = 0.0f;

        for (int i = 1; i + 1 < text.length(); ++i)
        {
            const bool atSpace = text[i] == ' ';
            const bool afterMark = text[i - 1] == '-' || text[i - 1] == '/';

            if (! atSpace && ! afterMark)
                continue;

            // A space is dropped at the break, but a mark stays on line one: "Play/Stop" gives
            // "Play/" and "Stop".
            const auto lines = atSpace ? twoLines (i, i + 1) : twoLines (i, i);

            if (lines[0].isEmpty() || lines[1].isEmpty())
                continue;

            const auto longer = juce::jmax (width (lines[0]), width (lines[1]));

            // On equal widths the earlier break stays. If width counts characters, "Go to Start"
            // scores 8 after "Go" and 5 after "Go to", so the second wins.
            if (best.size() == 1 || longer < bestWidth)
            {
                best = lines;
                bestWidth = longer;
            }
        }

        return best;
    }

    juce::String labelOnOneLine (juce::String text)
    {
        const auto isLower = [] (juce::juce_wchar c) { return juce::CharacterFunctions::isLowerCase (c); };
        const auto isMark = [] (juce::juce_wchar c) { return c == '-' || c == '/'; };

        text = text.replaceCharacter ('*', ' ').trim();
        juce::String result;
        const int n = text.length();

        for (int i = 0; i < n; ++i)
        {
            const auto c = text[i];
            // Neighbours outside the text read as 0, which is neither a space, a mark nor lower
            // case, so no rule fires across either end.
            const auto before = i > 0 ? text[i - 1] : (juce::juce_wchar) 0;
            const auto next = i + 1 < n ? text[i + 1] : (juce::juce_wchar) 0;
            const auto afterNext = i + 2 < n ? text[i + 2] : (juce::juce_wchar) 0;
            const bool afterWord = before != 0 && before != ' ';

            // "Trans- port": the hyphen and the space that split one word.
            if (c == '-' && afterWord && next == ' ' && isLower (afterNext))
            {
                // Skips the space here and the hyphen through the continue. In "Mix- Console" the
                // capital C fails the test, so the hyphen is kept and the later rule drops the
                // space.
                ++i;
                continue;
            }

            // "BeatDete -ctive": the space and the hyphen that start the word's second part.
            if (c == ' ' && afterWord && next == '-' && isLower (afterNext))
            {
                ++i;
                continue;
            }

            result << c;

            // "Esc/ Cancel", "Mix- Console": the mark stays, its space goes.
            if (isMark (c) && afterWord && next == ' ')
                ++i;
        }

        // A "*" between two spaces leaves two.
        while (result.contains ("  "))
            result = result.replace ("  ", " ");

        return result;
    }
}
