#include "document/MappingFiles.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/HostState.h"
#include "document/MappingReader.h"
#include "document/TreeXmlWriter.h"

namespace NsTaldo
{
    namespace
    {
        const char* const loadFailure = "Could not load mapping data!";

        int propertyAsInt (const juce::ValueTree& tree, const juce::Identifier& name, int fallback)
        {
            return static_cast<int> (tree.getProperty (name, fallback));
        }

        // The editor-wide arrays and the factory tables only ever see numbers in their ranges:
        // a file's other slot numbers show slot 1 and its other DAW numbers count as no DAW.
        int usableSlotNumber (int slot)  { return isValidSlot (slot) ? slot : defaultSlotNumber; }
        int usableDawNumber (int daw)    { return isValidDaw (daw) ? daw : 0; }

        // The slot that a single-DAW file goes into: the current slot of the root's current model.
        juce::ValueTree currentSlotById (const juce::ValueTree& state, int& slotNumber)
        {
            const auto model = state.getChildWithProperty (DocIds::id, propertyAsInt (state, DocIds::current, firstModelId));
            slotNumber = propertyAsInt (model, DocIds::current, defaultSlotNumber);
            return model.getChildWithProperty (DocIds::id, slotNumber);
        }

        bool holdsAControl (const juce::ValueTree& mode)
        {
            return mode.getChildWithName (DocIds::ctl).isValid();
        }

        // A file is taken only when it holds a control for what it replaces: a DAW file a control
        // of its DAW, a whole document a control of the model the editor shows. Anything less,
        // such as a store with nothing in it, would blank the mapping and send the blanks to the
        // units.
        bool holdsControlsToLoad (const juce::ValueTree& loaded, const juce::ValueTree& state, bool singleDaw)
        {
            if (singleDaw)
                return holdsAControl (loaded);

            const auto model = loaded.getChildWithProperty (DocIds::id, state.getProperty (DocIds::current, firstModelId));

            for (const auto& slot : model)
                for (const auto& mode : slot)
                    if (holdsAControl (mode))
                        return true;

            return false;
        }

        void loadWholeDocument (HostState& hostState, juce::ValueTree loaded)
        {
            const auto shownModel = hostState.state.getProperty (DocIds::current, firstModelId);

            hostState.state = std::move (loaded);
            hostState.state.setProperty (DocIds::current, shownModel, nullptr);

            const auto model = hostState.state.getChildWithProperty (DocIds::id, shownModel);
            currentSlotNumber = usableSlotNumber (propertyAsInt (model, DocIds::current, defaultSlotNumber));

            for (int i = firstSlotNumber; i <= lastSlotNumber; ++i)
            {
                const auto slot = model.getChildWithProperty (DocIds::id, i);
                slotDawNumbers[(size_t) i - 1] = usableDawNumber (propertyAsInt (slot, DocIds::current, 1));
                slotChanged[(size_t) i - 1] = true;
            }
        }

        bool loadSingleDaw (HostState& hostState, juce::ValueTree loaded)
        {
            int s = 0;
            auto slot = currentSlotById (hostState.state, s);

            if (! slot.isValid())
                return false;

            currentSlotNumber = usableSlotNumber (s);

            const auto d = propertyAsInt (loaded, DocIds::id, 1);
            slot.setProperty (DocIds::current, d, nullptr);

            const auto position = slot.indexOf (slot.getChildWithProperty (DocIds::id, d));

            if (position >= 0)
                slot.removeChild (position, nullptr);

            slot.addChild (loaded, position, nullptr);

            if (isValidSlot (s))
            {
                slotDawNumbers[(size_t) s - 1] = usableDawNumber (d);
                slotChanged[(size_t) s - 1] = true;
            }

            return true;
        }
    }

    juce::Result saveMappingFile (HostState& hostState, const juce::File& file, bool singleDaw)
    {
        juce::ValueTree tree = hostState.state;

        if (singleDaw)
        {
            int s = 0;
            const auto slot = currentSlotById (hostState.state, s);
            tree = slot.getChildWithProperty (DocIds::id, propertyAsInt (slot, DocIds::current, 1));
        }

        if (! tree.isValid())
            return juce::Result::fail ("The mapping data you saving is null!");

        juce::XmlElement::TextFormat format;
        format.customEncoding = "UTF-8";
        format.lineWrapLength = 60;

        juce::String why;

        if (! TreeXmlWriter::writeToFile (tree, file, format, &why))
            return juce::Result::fail ("Failed to write mapping file" + (why.isEmpty() ? juce::String() : ": " + why));

        return juce::Result::ok();
    }

    juce::Result loadMappingFile (HostState& hostState, const juce::File& file, bool singleDaw)
    {
        // A file of the other kind, or any other XML, would leave the lookups finding nothing.
        auto loaded = MappingReader::readFile (file, singleDaw ? DocIds::mode : DocIds::store);

        if (! loaded.isValid() || ! holdsControlsToLoad (loaded, hostState.state, singleDaw))
            return juce::Result::fail (loadFailure);

        if (singleDaw)
            return loadSingleDaw (hostState, std::move (loaded)) ? juce::Result::ok() : juce::Result::fail (loadFailure);

        loadWholeDocument (hostState, std::move (loaded));
        return juce::Result::ok();
    }
}
