/*
 * Turns a control's properties, or the modifier flags, key name and numbers of an assignment, into
 * short texts. The hotkey texts draw on modifierNames for the set modifiers and on keyPart for the
 * key, so order and blanks agree between them. For the unit, controlLabelText first reduces the
 * properties to ASCII, has them laid out by wrap or hotkeyDisplayLabel, and last pads or cuts the
 * result to 16 characters. No state is kept between calls; the name tables are constant.
 */
#include "document/MappingTexts.h"
#include "document/ActionKind.h"
#include "document/DisplayText.h"
#include "document/DocumentIds.h"

#include <cstdarg>

namespace NsTaldo
{
    namespace
    {
        constexpr int displayWidth = 8;
        constexpr int displayLines = 2;
        constexpr int displayLength = displayWidth * displayLines;

        // The unit shows one byte per character, printable ASCII only; anything else would take
        // more than one byte of the label's 16 and shift the rest of the layout.
        juce::String displayableText (const juce::String& text)
        {
            // The result holds one ASCII byte per input character, so the character count is
            // enough to reserve. "Café" becomes "Caf?", four bytes.
            juce::String result;
            result.preallocateBytes ((size_t) text.length());

            // Where juce_wchar is wchar_t, the cast keeps the chosen value a character; with a
            // plain '?' both arms would be promoted to an integer and << would append its digits.
            for (auto c : text)
                result << ((c >= 32 && c <= 126) ? c : (juce::juce_wchar) '?');

            return result;
        }

        juce::String wrap (const juce::String& text)
        {
            return wrapDisplayText (text, displayWidth, displayLines, ' ');
        }

        // Only a hotkey's key loses its blanks ("page up" gives "pageup"); other kinds keep the
        // name as it stands. A second pass changes nothing, so callers may hand on a key already
        // treated.
        juce::String keyPart (const juce::String& keyName, int actionKind)
        {
            return actionKind == ActionKind::hotkey ? keyName.removeCharacters (" ") : keyName;
        }

        // The set modifiers in the order cmd, ctrl, shift, alt.
        juce::StringArray modifierNames (bool ctrl, bool shift, bool alt, bool cmd, const char* const names[4])
        {
            juce::StringArray result;
            // This order differs from the parameters' and must match every names table passed in,
            // as flag and name are paired by index.
            const bool set[] { cmd, ctrl, shift, alt };

            for (int i = 0; i < 4; ++i)
                if (set[i])
                    result.add (names[i]);

            return result;
        }

        // "ctrl + shift + A" cut at " + " gives "ctrl + shift"; a text without the marker comes
        // back whole.
        juce::String cutBeforeLast (const juce::String& text, const juce::String& marker)
        {
            return text.contains (marker) ? text.upToLastOccurrenceOf (marker, false, false) : text;
        }

        juce::String exactDisplayLength (const juce::String& text)
        {
            return text.length() >= displayLength ? text.substring (0, displayLength)
                                                  : text.paddedRight (' ', displayLength);
        }
    }

    juce::String controlLabelText (const juce::ValueTree& control)
    {
        const auto name = displayableText (control.getProperty (DocIds::name).toString());

        if (control.getProperty (DocIds::valueType).toString() != "hotkey")
            return exactDisplayLength (wrap (name));

        const auto label = hotkeyDisplayLabel (control.getProperty (DocIds::ctrl),
                                               control.getProperty (DocIds::shift),
                                               control.getProperty (DocIds::alt),
                                               control.getProperty (DocIds::cmd),
                                               displayableText (control.getProperty (DocIds::keyName).toString()),
                                               name, ActionKind::hotkey);
        // Filtering again holds the one-byte rule whatever the wrapping adds, and replaces
        // character for character, so the layout does not shift.
        return exactDisplayLength (displayableText (label));
    }

    juce::String hotkeyText (bool ctrl, bool shift, bool alt, bool cmd, const juce::String& keyName, int actionKind)
    {
        // Each name carries its own separator, so the parts are joined with nothing between them
        // and the key follows directly.
        static const char* const names[] { "cmd + ", "ctrl + ", "shift + ", "alt + " };
        return modifierNames (ctrl, shift, alt, cmd, names).joinIntoString ({}) + keyPart (keyName, actionKind);
    }

    juce::String compactHotkeyText (bool ctrl, bool shift, bool alt, bool cmd, const juce::String& keyName, int actionKind)
    {
        return hotkeyText (ctrl, shift, alt, cmd, keyName, actionKind).removeCharacters (" ");
    }

    juce::String hotkeyButtonText (bool ctrl, bool shift, bool alt, bool cmd, const juce::String& keyName,
                                   const juce::String& name, int actionKind)
    {
        if (name.isNotEmpty())
            return name;

        const auto key = keyPart (keyName, actionKind);

        if (! (ctrl || shift || alt || cmd))
            return key;

        // Cutting at the last " + " drops the key, which is then set after a blank: "ctrl + shift
        // + A" gives "ctrl+shift A". The key "+" survives, since no blank follows it in the text.
        const auto modifiers = cutBeforeLast (hotkeyText (ctrl, shift, alt, cmd, key, actionKind), " + ");
        return modifiers.removeCharacters (" ").toLowerCase() + " " + key;
    }

    juce::String hotkeyDisplayLabel (bool ctrl, bool shift, bool alt, bool cmd, const juce::String& keyName,
                                     const juce::String& name, int actionKind)
    {
        const auto key = keyPart (keyName, actionKind);

        if (name.isNotEmpty())
            return wrap (name);

        static const char* const longNames[]    { "Cmd ", "Ctrl ", "Shift ", "Alt " };
        static const char* const shortNames[]   { "Cmd+", "Ctl+", "Sft+", "Alt+" };
        static const char* const shorterNames[] { "Cm+", "Ct+", "Sf+", "Al+" };

        // The more modifiers are set, the shorter their names, so that they fit the first line of
        // eight.
        switch (modifierNames (ctrl, shift, alt, cmd, longNames).size())
        {
            case 0:
                return wrap (key);
            case 1:
                return wrap (modifierNames (ctrl, shift, alt, cmd, longNames)[0] + key);
            // Two short names take eight characters; without the last plus they take seven, and
            // the blank makes eight again, as in "Ctl+Sft A". The cut comes before the key is
            // added, so a plus in the key is not touched.
            case 2:
                return wrap (cutBeforeLast (modifierNames (ctrl, shift, alt, cmd, shortNames).joinIntoString ({}), "+")
                             + " " + key);
            // Three names of three characters make nine, and dropping the last plus leaves eight,
            // as in "Cm+Ct+Sf".
            case 3:
                // The code fills the first line exactly, so the key starts the second.
                return wrap (cutBeforeLast (modifierNames (ctrl, shift, alt, cmd, shorterNames).joinIntoString ({}), "+")
                             + wrap (key));
            // All four are set. With separators the codes would need eleven characters, so they
            // stand without them.
            default:
                return wrap ("CmCtSfAl" + wrap (key));
        }
    }

    juce::String midiMessageLabel (int statusNibble, int channel, int value, const juce::String& name)
    {
        if (name.isNotEmpty())
            return name;

        switch (statusNibble)
        {
            case 0xB:  return "CC " + juce::String (value);
            case 0xC:  return "PC " + juce::String (value);
            // Shows the channel as passed in; value is not used here.
            case 0xE:  return "PB " + juce::String (channel);
            // Takes every other status; a negative value means no note number is shown.
            default:   return value < 0 ? juce::String ("Note") : "Note " + juce::String (value);
        }
    }

    // The arguments after the first are read as const char*, so each must be a C string and the
    // list must end in a null pointer, or reading runs past it. A null first argument gives an
    // empty text.
    juce::String concatStrings (const char* first, ...)
    {
        if (first == nullptr)
            return {};

        // The texts are decoded as UTF-8, as JUCE's plain const char* constructor expects ASCII
        // only.
        auto result = juce::String (juce::CharPointer_UTF8 (first));

        va_list args;
        va_start (args, first);

        for (auto* text = va_arg (args, const char*); text != nullptr; text = va_arg (args, const char*))
            result += juce::String (juce::CharPointer_UTF8 (text));

        va_end (args);
        return result;
    }
}
