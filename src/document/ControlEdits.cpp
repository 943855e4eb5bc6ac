#include "document/ControlEdits.h"
#include "document/ControlWrites.h"
#include "document/ActionKind.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/FactoryTables.h"
#include "document/ModelControls.h"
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

    //==============================================================================
    namespace
    {
        std::function<void()>& controlEditObserver()
        {
            static std::function<void()> observer;
            return observer;
        }

        constexpr int tieBlockSize = 24;
        constexpr int tieBlockCount = 5;

        // The id of the document's current model (the one the editor shows).
        int shownModel (const MappingDocument& document)
        {
            return (int) document.getModelTree (-1).getProperty (DocIds::id, 0);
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

        // Whether the control may be edited at all: a DAW in the slot, a control of the shown model
        // that is not fixed for that DAW, and its element in the document.
        bool mayEditAtAll (const MappingDocument& document, int controlId)
        {
            const int daw = document.getCurrentDaw();

            return modelHasControl (shownModel (document), controlId)
                && isValidDaw (daw)
                && ! isLockedControl (controlId, daw)
                && document.getControlTree (controlId, document.getCurrentSlot(), -1).isValid();
        }

        // The kind of action a control is left with. The untouched mark of a never edited control
        // does nothing, as a cleared control does.
        ActionKind kindLeftOn (const juce::ValueTree& result)
        {
            const auto text = result[DocIds::valueType].toString();
            return text == untouchedValueType() ? ActionKind (ActionKind::null) : ActionKind (text);
        }

        bool isTied (const juce::ValueTree& control)
        {
            return (int) control.getProperty (DocIds::lockBy, 0) > 0;
        }

        // The door's judgement of `result`, what an edit leaves on control `controlId`.
        bool mayLeave (const MappingDocument& document, int controlId, const juce::ValueTree& result)
        {
            return mayEditAtAll (document, controlId)
                && (int) result.getProperty (DocIds::id, 0) == controlId
                && resultFitsControl (controlId, document.getCurrentDaw(), kindLeftOn (result));
        }

        juce::ValueTree currentControl (const MappingDocument& document, int controlId)
        {
            return document.getControlTree (controlId, document.getCurrentSlot(), -1);
        }

        // The controls tied to a programmable button: the same place in the other blocks of 24.
        juce::Array<int> tiedControls (int controlId)
        {
            juce::Array<int> ids;

            if (! isProgrammableButton (controlId))
                return ids;

            const int place = (controlId - firstProgrammableButton) % tieBlockSize;

            for (int k = 0; k < tieBlockCount; ++k)
                if (const int t = firstProgrammableButton + place + tieBlockSize * k; t != controlId)
                    ids.add (t);

            return ids;
        }

        // The result judged for a tied control: the same mapping under that control's id.
        juce::ValueTree resultFor (const juce::ValueTree& result, int controlId)
        {
            auto copy = result.createCopy();
            copy.setProperty (DocIds::id, controlId, nullptr);
            return copy;
        }
    }

    bool mayEditControl (const MappingDocument& document, int controlId, ActionKind result)
    {
        return mayEditAtAll (document, controlId)
            && resultFitsControl (controlId, document.getCurrentDaw(), result);
    }

    bool editControl (const MappingDocument& document, int controlId,
                      const std::function<void (juce::ValueTree)>& write)
    {
        if (! mayEditAtAll (document, controlId))
            return false;

        auto control = currentControl (document, controlId);
        auto result = control.createCopy();
        write (result);

        if (! mayLeave (document, controlId, result))
            return false;

        copyControlMapping (result, control);

        if (isTied (result))
            for (const int t : tiedControls (controlId))
                if (mayLeave (document, t, resultFor (result, t)))
                    copyControlMapping (result, currentControl (document, t));

        controlsRewritten();
        return true;
    }

    bool swapControlsInCurrentSlot (const MappingDocument& document, int firstControlId, int secondControlId)
    {
        if (firstControlId == secondControlId || ! mayEditAtAll (document, firstControlId)
             || ! mayEditAtAll (document, secondControlId))
            return false;

        auto first = currentControl (document, firstControlId);
        auto second = currentControl (document, secondControlId);
        const auto firstResult = resultFor (second, firstControlId);
        const auto secondResult = resultFor (first, secondControlId);

        if (isTied (firstResult) || isTied (secondResult)
             || ! mayLeave (document, firstControlId, firstResult)
             || ! mayLeave (document, secondControlId, secondResult))
            return false;

        copyControlMapping (firstResult, first);
        copyControlMapping (secondResult, second);
        controlsRewritten();
        return true;
    }

    bool clearControl (const MappingDocument& document, int controlId)
    {
        return editControl (document, controlId, clearControlMapping);
    }

    bool replaceControlMapping (const MappingDocument& document, int controlId,
                                const std::function<void (juce::ValueTree control, const juce::ValueTree& before)>& write)
    {
        return editControl (document, controlId, [&write] (juce::ValueTree control)
        {
            const auto before = control.createCopy();
            clearControlMapping (control);
            write (control, before);
        });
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

    bool hasControlEditObserver()
    {
        return controlEditObserver() != nullptr;
    }
}
