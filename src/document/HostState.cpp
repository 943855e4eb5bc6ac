#include "document/HostState.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/MappingDocument.h"
#include "document/MappingReader.h"
#include "document/TreeXmlWriter.h"

namespace NsTaldo
{
    namespace
    {
        // Marks the slots of the shown unit that hold a DAW as changed, and takes the three slot
        // DAWs from the main unit's model (whatever unit is shown).
        void takeSlotValuesFromRestoredState (const juce::ValueTree& state)
        {
            const auto shownModel = state.getChildWithProperty (DocIds::id, unitModelIndex (currentProductId) + 1);
            const auto mainModel = state.getChildWithProperty (DocIds::id, firstModelId);

            for (int i = 0; i < slotCount; ++i)
            {
                slotChanged[(size_t) i] = isValidDaw (static_cast<int> (shownModel.getChild (i).getProperty (DocIds::current, 0)));

                const auto daw = static_cast<int> (mainModel.getChild (i).getProperty (DocIds::current, 0));
                slotDawNumbers[(size_t) i] = isValidDaw (daw) ? daw : 0;
            }
        }
    }

    HostState::HostState()
        : HostState (MappingDocument().tree)
    {
    }

    HostState::HostState (juce::ValueTree initialState)
        : state (std::move (initialState))
    {
    }

    std::unique_ptr<HostState> HostState::createAtStartUp()
    {
        // The document is built once: from the user default when there is one, else the factory's.
        auto hostState = std::make_unique<HostState> (juce::ValueTree());
        hostState->restoreState (true);

        if (! hostState->state.isValid())
            hostState->state = MappingDocument().tree;

        return hostState;
    }

    void HostState::restoreState (bool atStartUp)
    {
        if (getSettingsFile() == nullptr)
            return;

        juce::ValueTree stored;

        {
            auto value = takeStoredValue (userDefaultKey);

            // Only a whole document is a user default; anything else is left where it is. The text
            // is released as soon as the tree is made.
            if (value.hasValue)
                stored = MappingReader::parse (value.value(), value.valueSize, DocIds::store);
        }

        if (! stored.isValid())
            return;

        if (atStartUp)
        {
            state = std::move (stored);
            MappingDocument (state).resetAllToFactory (true);
            takeSlotValuesFromRestoredState (state);
            return;
        }

        if (stored[DocIds::ver].toString() == documentFormatVersion)
        {
            state = std::move (stored);
            takeSlotValuesFromRestoredState (state);
        }
        else
        {
            state = MappingDocument().tree;
        }
    }

    juce::Result HostState::saveState()
    {
        if (getSettingsFile() == nullptr || ! state.isValid())
            return juce::Result::fail ("Failed to write settings file");

        // The document as one line of XML without a declaration, compressed as it is written.
        const auto writeDocument = [this] (juce::OutputStream& out)
        {
            return TreeXmlWriter::writeTo (state, out, juce::XmlElement::TextFormat().singleLine().withoutHeader());
        };

        return writeSettings (userDefaultKey, writeDocument);
    }

    juce::ValueTree HostState::getSlotOfCurrentUnit (int slot) const
    {
        if (! isValidSlot (slot))
            return {};

        return state.getChild (unitModelIndex (currentProductId)).getChild (slot - 1);
    }
}
