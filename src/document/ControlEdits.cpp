#include "document/ControlEdits.h"
#include "document/ActionKind.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/FactoryTables.h"
#include "document/Vocabularies.h"

namespace NsTaldo
{
    void clearControlMapping (juce::ValueTree control)
    {
        if (! control.isValid())
            return;

        // "nil" and unknown texts parse as a function and lose their label like one. A MIDI
        // control keeps only a name of the user's own: the one made from its message (such as
        // "CC 0") would go on naming a message that is gone, on the pages and the unit's display.
        const ActionKind kind (control.getProperty (DocIds::valueType).toString());
        const bool ownName = (bool) control.getProperty (DocIds::diyNameQ, false);

        if ((kind != ActionKind::midi || ! ownName) && kind != ActionKind::null)
            control.setProperty (DocIds::name, juce::String(), nullptr);

        // The texts are the vocabulary's own strings, shared by every control instead of copied.
        control.setProperty (DocIds::valueType, actionKindName (ActionKind::null), nullptr);
        control.setProperty (DocIds::value, 0, nullptr);
        control.setProperty (DocIds::ctrl, 0, nullptr);
        control.setProperty (DocIds::shift, 0, nullptr);
        control.setProperty (DocIds::alt, 0, nullptr);
        control.setProperty (DocIds::cmd, 0, nullptr);
        control.setProperty (DocIds::key, 0, nullptr);
        control.setProperty (DocIds::keyName, juce::String(), nullptr);
        control.setProperty (DocIds::type, untouchedValueType(), nullptr);
        control.setProperty (DocIds::chan, 0, nullptr);
        control.setProperty (DocIds::rotate, 0, nullptr);
        control.setProperty (DocIds::val1, -1, nullptr);
        control.setProperty (DocIds::val2, -1, nullptr);
    }

    void copyControlMapping (const juce::ValueTree& source, juce::ValueTree target)
    {
        if (! source.isValid() || ! target.isValid())
            return;

        const auto ownId = target.getProperty (DocIds::id);
        target.copyPropertiesFrom (source, nullptr);
        target.setProperty (DocIds::id, ownId, nullptr);
    }

    void swapControlMappings (juce::ValueTree first, juce::ValueTree second)
    {
        if (! first.isValid() || ! second.isValid() || first == second)
            return;

        const auto savedFirst = first.createCopy();
        copyControlMapping (second, first);
        copyControlMapping (savedFirst, second);
    }

    void swapControlMappings (const MappingDocument& document, int firstControlId, int secondControlId)
    {
        const auto slot = document.getCurrentSlot();
        swapControlMappings (document.getControlTree (firstControlId, slot, -1),
                             document.getControlTree (secondControlId, slot, -1));
    }

    //==============================================================================
    namespace
    {
        std::function<void()>& controlEditObserver()
        {
            static std::function<void()> observer;
            return observer;
        }

        bool isProgrammableButton (int controlId)
        {
            return controlId >= firstProgrammableButton && controlId <= lastProgrammableButton;
        }

        bool resultFitsControl (int controlId, int daw, ActionKind result)
        {
            const bool notProTools = daw != proToolsDaw;

            switch (result.value())
            {
                case ActionKind::null:   return true;
                case ActionKind::func:   return isButtonControl (controlId, notProTools);
                case ActionKind::hotkey:
                case ActionKind::mouse:  return isProgrammableButton (controlId);
                case ActionKind::midi:   return notProTools;
                case ActionKind::hui:    return ! notProTools;
                default:                 return false;
            }
        }
    }

    bool mayEditControl (const MappingDocument& document, int controlId, ActionKind result)
    {
        const int daw = document.getCurrentDaw();

        return controlId >= 1 && controlId <= controlCount
            && isValidDaw (daw)
            && ! isLockedControl (controlId, daw)
            && resultFitsControl (controlId, daw, result)
            && document.getControlTree (controlId, document.getCurrentSlot(), -1).isValid();
    }

    bool editControl (const MappingDocument& document, int controlId, ActionKind result,
                      const std::function<void (juce::ValueTree)>& write)
    {
        if (! mayEditControl (document, controlId, result))
            return false;

        write (document.getControlTree (controlId, document.getCurrentSlot(), -1));
        controlsRewritten();
        return true;
    }

    bool swapControlsInCurrentSlot (const MappingDocument& document, int firstControlId, int secondControlId)
    {
        const int slot = document.getCurrentSlot();
        const auto first = document.getControlTree (firstControlId, slot, -1);
        const auto second = document.getControlTree (secondControlId, slot, -1);
        const ActionKind firstKind (first[DocIds::valueType].toString());
        const ActionKind secondKind (second[DocIds::valueType].toString());

        if (first == second || ! mayEditControl (document, firstControlId, secondKind)
             || ! mayEditControl (document, secondControlId, firstKind))
            return false;

        swapControlMappings (first, second);
        controlsRewritten();
        return true;
    }

    void controlsRewritten()
    {
        // A copy: the observer may replace itself while it runs.
        if (auto observer = controlEditObserver())
            observer();
    }

    void setControlEditObserver (std::function<void()> observer)
    {
        controlEditObserver() = std::move (observer);
    }
}
