#pragma once

#include "document/ActionKind.h"
#include "document/MappingDocument.h"

#include <functional>

// Operations on single control elements of the mapping document. They take handles that share the
// document, so they change it directly; an invalid handle makes them do nothing.
namespace NsTaldo
{
    // Makes the control do nothing. The label goes with a function, hotkey, mouse or HUI action and
    // with a MIDI message's own label; a name the user gave a MIDI message stays, as does the label
    // of an empty action.
    void clearControlMapping (juce::ValueTree control);

    // The target takes every property of the source (losing those the source lacks) but keeps its id.
    void copyControlMapping (const juce::ValueTree& source, juce::ValueTree target);

    // Exchanges the properties of two controls; each keeps its id.
    void swapControlMappings (juce::ValueTree first, juce::ValueTree second);

    // Exchanges two controls of the current slot of the current model, in the slot's DAW.
    void swapControlMappings (const MappingDocument& document, int firstControlId, int secondControlId);

    //==============================================================================
    // The one door through which the editor changes the mapping of a control. It refuses, silently,
    // an edit of the current slot when the slot has no DAW, when the control is fixed for that DAW,
    // and when what the edit leaves on the control (`result`, its action kind) does not fit it:
    // a function only on a button, a key or wheel step only on a programmable button, a MIDI
    // message outside Pro Tools and a HUI function inside it. Clearing fits every control.
    bool mayEditControl (const MappingDocument& document, int controlId, ActionKind result);

    // Passes `write` the control of the current slot in its DAW when the door lets the edit
    // through; after the write the observer hears of it. Returns true when written.
    bool editControl (const MappingDocument& document, int controlId, ActionKind result,
                      const std::function<void (juce::ValueTree)>& write);

    // Exchanges two controls of the current slot through the door: each must be allowed to take
    // the other's mapping.
    bool swapControlsInCurrentSlot (const MappingDocument& document, int firstControlId, int secondControlId);

    // Whole slots or documents rewritten at once (a loaded DAW mapping, a reset): the observer
    // hears of it as of a control's edit.
    void controlsRewritten();

    // Called after every write through the door; the editor counts the taken functions again.
    // One observer at a time; an empty function removes it.
    void setControlEditObserver (std::function<void()> observer);
}
