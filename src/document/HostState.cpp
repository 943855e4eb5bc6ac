#include "document/HostState.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/MappingDocument.h"
#include "document/MappingXml.h"
#include "document/TreeXmlWriter.h"

namespace NsTaldo
{
    namespace
    {
        const char* const stateKey = "state";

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

    void HostState::restoreState (bool atStartUp)
    {
        auto* settings = getSettingsFile();

        if (settings == nullptr)
            return;

        const auto xml = parseMappingXml (settings->getValue (stateKey));

        // Only a whole document is a user default; anything else is left where it is.
        if (xml == nullptr || ! xml->hasTagName (DocIds::store.toString()))
            return;

        if (atStartUp)
        {
            state = juce::ValueTree::fromXml (*xml);
            MappingDocument (state).resetAllToFactory (true);
            takeSlotValuesFromRestoredState (state);
            return;
        }

        if (xml->getStringAttribute (DocIds::ver) == documentFormatVersion)
        {
            state = juce::ValueTree::fromXml (*xml);
            takeSlotValuesFromRestoredState (state);
        }
        else
        {
            state = MappingDocument().tree;
        }
    }

    juce::Result HostState::saveState()
    {
        auto* settings = getSettingsFile();

        if (settings == nullptr || ! state.isValid())
            return juce::Result::fail ("Failed to write settings file");

        // The document as one line of XML without a declaration.
        settings->setValue (stateKey, TreeXmlWriter::toString (state, juce::XmlElement::TextFormat().singleLine().withoutHeader()));

        if (! writeSettingsFile (*settings))
            return juce::Result::fail ("Failed to write settings file");

        return juce::Result::ok();
    }

    juce::ValueTree HostState::getSlotOfCurrentUnit (int slot) const
    {
        if (! isValidSlot (slot))
            return {};

        return state.getChild (unitModelIndex (currentProductId)).getChild (slot - 1);
    }
}
