#pragma once

#include <gtest/gtest.h>

#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/MappingDocument.h"
#include "document/TreeXmlWriter.h"

namespace PlexaTest
{
    // The default document as buildDefaultStore makes it (no factory reset).
    inline NsTaldo::MappingDocument makeDefaultStore()
    {
        NsTaldo::MappingDocument doc (juce::ValueTree (NsTaldo::DocIds::store));
        doc.buildDefaultStore();
        return doc;
    }

    // A document with the full model and slot structure but no modes: enough for the slot and
    // DAW bookkeeping of loads and restores, and cheap to build, write and parse.
    inline juce::ValueTree skeletonDocument()
    {
        namespace ids = NsTaldo::DocIds;
        juce::ValueTree doc (ids::store);
        doc.setProperty (ids::current, 1, nullptr).setProperty (ids::ver, NsTaldo::documentFormatVersion, nullptr);

        for (int m = 1; m <= NsTaldo::modelCount; ++m)
        {
            juce::ValueTree model (ids::model);
            model.setProperty (ids::id, m, nullptr).setProperty (ids::current, 1, nullptr)
                 .setProperty (ids::pid, NsTaldo::unitProductIds[(size_t) m - 1], nullptr);

            for (int s = 1; s <= NsTaldo::slotCount; ++s)
                model.appendChild (juce::ValueTree (ids::slot).setProperty (ids::id, s, nullptr)
                                       .setProperty (ids::current, 0, nullptr).setProperty (ids::daw1, 0, nullptr)
                                       .setProperty (ids::daw2, 0, nullptr).setProperty (ids::daw3, 0, nullptr), nullptr);

            doc.appendChild (model, nullptr);
        }

        return doc;
    }

    // Slot `slot` of model `model` (both from 1) of a document tree.
    inline juce::ValueTree slotAt (const juce::ValueTree& state, int model, int slot)
    {
        return state.getChild (model - 1).getChild (slot - 1);
    }

    // A tree as our writer puts it on one line without the XML header: compact text to compare.
    inline juce::String singleLine (const juce::ValueTree& tree)
    {
        return NsTaldo::TreeXmlWriter::toString (tree, juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    // Puts the editor-wide values back to their start values before and after each test.
    class EditorValuesTest : public ::testing::Test
    {
    protected:
        void SetUp() override    { NsTaldo::resetEditorValues(); }
        void TearDown() override { NsTaldo::resetEditorValues(); }
    };
}
