#pragma once

#include "document/ActionKind.h"
#include "document/MappingDocument.h"

#include <functional>

// Operations on single control elements of the mapping document. They take handles that share the
// document, so they change it directly; an invalid handle makes them do nothing.
namespace NsTaldo
{
    // The one door through which the editor changes the mapping of a control of the document's
    // current model, in the current slot's DAW. It judges each control as the edit leaves it and
    // refuses, silently, when the slot has no DAW, when the shown model has no such control, when
    // the control is fixed for that DAW, when the edit changes the control's id, and when the
    // action kind the control is left with does not fit it: a function only on a button, a key or
    // wheel step only on a programmable button, a MIDI message outside Pro Tools and a HUI
    // function inside it. Clearing, and the untouched mark of a control never edited, fit every
    // control.
    //
    // A tied control (a link marker above 0 on a programmable button) hands the result of its
    // edit to the buttons at the same place in the other blocks of 24, each judged in the same
    // way (one that is refused is left as it is); tied controls are never swapped.

    // Whether an edit leaving an action of kind `result` on the control would be let through.
    bool mayEditControl (const MappingDocument& document, int controlId, ActionKind result);

    // Runs `write` on a copy of the control; when the door lets the copy through, the control (and
    // its tied controls) take it and the observer hears of it once. Returns true when written.
    // `write` changes only the control it is given.
    bool editControl (const MappingDocument& document, int controlId,
                      const std::function<void (juce::ValueTree)>& write);

    // Makes the control do nothing (see clearControlMapping), through the door.
    bool clearControl (const MappingDocument& document, int controlId);

    // An edit that replaces the control's mapping: `write` gets the control made to do nothing and
    // the control as it was, and the door judges what it leaves. Returns true when written.
    bool replaceControlMapping (const MappingDocument& document, int controlId,
                                const std::function<void (juce::ValueTree control, const juce::ValueTree& before)>& write);

    // Exchanges two controls of the current slot through the door: each must be allowed to take
    // the other's mapping, and neither may be tied.
    bool swapControlsInCurrentSlot (const MappingDocument& document, int firstControlId, int secondControlId);

    // Whole slots or documents rewritten at once (a loaded file, a reset): the observer hears of
    // it as of a control's edit.
    void controlsRewritten();

    // Called after every write through the door and every rewrite. One observer at a time; an
    // empty function removes it.
    void setControlEditObserver (std::function<void()> observer);

    // Whether an observer is set.
    bool hasControlEditObserver();
}
