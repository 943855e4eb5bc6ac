/*
 * Turns a control's element in the document into the text that its button, label or tooltip shows.
 * updateText asks getMappingText, which finds the element for the current slot and DAW and has
 * mappingTextOf word it, then hands the result to setDisplayText. The text is worked out from the
 * document on each call and not cached, so a button must be updated after an edit to show it.
 */
#include "editor/MappableButton.h"

#include "document/ActionKind.h"
#include "document/DisplayText.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/FactoryTables.h"
#include "document/MappingTexts.h"
#include "document/MidiType.h"
#include "unitlink/Host.h"

namespace NsTaldo
{
    MappableButton::MappableButton (const juce::String& text) : juce::TextButton (text) {}

    MappableButton::~MappableButton() = default;

    // Both calls are virtual, so a subclass can change the text or the place it appears without
    // replacing this method.
    void MappableButton::updateText()
    {
        setDisplayText (getMappingText());
    }

    void MappableButton::setDisplayText (const juce::String& text)
    {
        // A label beside the control has one line: the mapping's text in its one-line form.
        if (attachedLabel != nullptr)
            attachedLabel->setText (labelOnOneLine (text), juce::dontSendNotification);
        else
            setButtonText (text);
    }

    // An unset index reads as 0, so a caller cannot tell it from a stored 0.
    int MappableButton::getFunctionIndex() const
    {
        return functionIndex.getValue().isVoid() ? 0 : (int) functionIndex.getValue();
    }

    void MappableButton::setControlFromTree (juce::ValueTree control)
    {
        // An element without an id leaves the earlier controlId in place, and the text is
        // refreshed for that control.
        if (control.hasProperty (DocIds::id))
            controlId = (int) control.getProperty (DocIds::id);

        updateText();
    }

    juce::String MappableButton::getMappingText()
    {
        if (editorHost == nullptr)
            return {};

        const auto document = editorHost->getDocument();
        const auto daw = document.getCurrentDaw();

        if (! isValidDaw (daw))
            return {};

        return mappingTextOf (document.getControlTree (controlId, document.getCurrentSlot(), -1), controlId, daw);
    }

    juce::String mappingTextOf (const juce::ValueTree& ctl, int controlId, int daw)
    {
        // Properties missing from a valid element need no check: they read as 0, false or empty
        // text.
        if (! ctl.isValid() || ! isValidDaw (daw))
            return {};

        const bool ownName = (bool) ctl.getProperty (DocIds::diyNameQ, false);
        const auto kind = ActionKind (ctl[DocIds::valueType].toString()).value();
        const int value = (int) ctl[DocIds::value];
        const auto name = ctl[DocIds::name].toString();
        const auto nibble = MidiType (ctl[DocIds::type].toString()).getStatusNibble();
        const int channel = (int) ctl[DocIds::chan];
        const bool ctrl = (bool) ctl[DocIds::ctrl];
        const bool shift = (bool) ctl[DocIds::shift];
        const bool alt = (bool) ctl[DocIds::alt];
        const bool cmd = (bool) ctl[DocIds::cmd];
        const auto keyName = ctl[DocIds::keyName].toString();

        switch (kind)
        {
            case ActionKind::hotkey: return hotkeyButtonText (ctrl, shift, alt, cmd, keyName, name, ActionKind::hotkey);
            case ActionKind::midi:   return midiMessageLabel (nibble, channel, value, name);
            case ActionKind::mouse:  return hotkeyButtonText (ctrl, shift, alt, cmd, keyName, name, ActionKind::mouse);
            case ActionKind::hui:
                // A name the user gave wins; otherwise the label is looked up from the DAW, the
                // kind of control and the value.
                return ownName ? name
                               : dawFunctionLabel (daw, controlKindCode (controlId, daw != proToolsDaw), value);
            case ActionKind::null:   return {};
            default:                 return name;
        }
    }

    // Without a valid slot or a host, the old tooltip stays.
    void setMappingTooltip (MappableButton& button)
    {
        if (! isValidSlot (currentSlotNumber) || editorHost == nullptr)
            return;

        const auto model = editorHost->getStateTree().getChild (unitModelIndex (currentProductId));
        const auto slot = model.getChild (currentSlotNumber - 1);
        // The slot's children are its DAW modes, counted from 0, so DAW 2 is child 1. DAW 0 asks
        // for child -1, which yields an invalid tree and so an empty tooltip; an unknown model
        // ends the same way.
        const int daw = (int) slot.getProperty (DocIds::current, 1);
        const auto mode = slot.getChild (daw - 1);

        // The tooltip repeats what the button shows, on one line and without break marks.
        button.setTooltip (mode.isValid() ? labelOnOneLine (button.getMappingText()) : juce::String());
    }
}
