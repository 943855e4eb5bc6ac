/*
 * Holds the document's fixed word lists and sorts control ids into knobs, faders and buttons. The
 * text lookups go through entryOrEmpty, which turns an index outside the list into the empty text.
 * A word's place in its list is its code, so the lists must keep their order, and an id list must
 * stay in step with its list of display names.
 */
#include "document/Vocabularies.h"

#include "document/DocumentConstants.h"

namespace NsTaldo
{
    namespace
    {
        // Entry `index` of a list, or the empty text outside it.
        juce::String entryOrEmpty (const juce::StringArray& list, int index)
        {
            // The check has to come first, as getReference does not handle an index outside the
            // list.
            return juce::isPositiveAndBelow (index, list.size()) ? list.getReference (index) : juce::String();
        }

        const juce::StringArray& dawIds()
        {
            // Place plus one is the DAW number: "pro-tools" at index 2 is DAW 3. dawDisplayNames
            // and the factory table dawButtonDefaultNames follow the same order.
            static const juce::StringArray list { "bitwig", "cubase", "pro-tools", "logic", "live", "reaper",
                                                  "reason", "studio-one", "fl-studio", "cakewalk",
                                                  "digital-performer", "samplitude", "harrison", "nuendo",
                                                  "audition", "tracktion", "ability", "luna" };
            return list;
        }

        const juce::StringArray& dawDisplayNames()
        {
            static const juce::StringArray list { "Bitwig", "Cubase", "Pro Tools", "Logic Pro", "Ableton Live",
                                                  "Reaper", "Reason", "Studio One", "FL Studio", "Cakewalk",
                                                  "Digital Performer", "Samplitude", "Harrison", "Nuendo",
                                                  "Adobe Audition", "Tracktion", "Ability", "Luna" };
            return list;
        }

        const juce::StringArray& controlKindNames()
        {
            static const juce::StringArray list { "keyboard", "pad", "knob", "fader", "button", "pedal", "other" };
            return list;
        }

        const juce::StringArray& actionKindNames()
        {
            static const juce::StringArray list { "func", "hotkey", "midi", "mouse", "hui", "null" };
            return list;
        }

        const juce::StringArray& midiTypeIds()
        {
            static const juce::StringArray list { "note", "cc", "program", "pitch" };
            return list;
        }

        const juce::StringArray& midiTypeDisplayNames()
        {
            static const juce::StringArray list { "Note", "CC", "Program Change", "Pitch Bend" };
            return list;
        }
    }

    // DAW numbers start at 1 while kind codes start at 0, hence the - 1 here; DAW 0 becomes index
    // -1 and gives the empty text.
    juce::String dawId (int dawNumber)            { return entryOrEmpty (dawIds(), dawNumber - 1); }
    juce::String dawDisplayName (int dawNumber)   { return entryOrEmpty (dawDisplayNames(), dawNumber - 1); }
    juce::String controlKindName (int kindCode)   { return entryOrEmpty (controlKindNames(), kindCode); }
    juce::String actionKindName (int actionKind)  { return entryOrEmpty (actionKindNames(), actionKind); }

    bool isKnobControl (int controlId, bool notProTools)
    {
        return controlId >= firstKnob && controlId <= (notProTools ? ninthKnob : lastKnob);
    }

    bool isButtonControl (int controlId, bool notProTools)
    {
        // Defined by exclusion, so pads, pedals and even ids outside the document's range count as
        // buttons; controlKindCode agrees.
        return ! isKnobControl (controlId, notProTools) && ! isFaderControl (controlId);
    }

    int controlKindCode (int controlId, bool notProTools)
    {
        if (isKnobControl (controlId, notProTools))
            return knobKindCode;

        return isFaderControl (controlId) ? faderKindCode : buttonKindCode;
    }

    juce::String midiTypeId (int midiType)
    {
        // Only negatives are clamped: -1 gives "note", but 4 lies past the list and gives the
        // empty text. MidiType's constructor compares its text with these words.
        return entryOrEmpty (midiTypeIds(), juce::jmax (0, midiType));
    }

    juce::String midiTypeDisplayName (int midiType)
    {
        return entryOrEmpty (midiTypeDisplayNames(), juce::jmax (0, midiType));
    }

    // The reverse of MidiType::getStatusNibble for the four types; the two must change together.
    int midiTypeFromStatusNibble (int nibble)
    {
        switch (nibble)
        {
            case 0x9: return 0;
            case 0xB: return 1;
            case 0xC: return 2;
            case 0xE: return 3;
            default:  return -1;
        }
    }

    const juce::String& untouchedValueType()
    {
        // A static, so the returned reference stays valid after the call.
        static const juce::String nil ("nil");
        return nil;
    }
}
