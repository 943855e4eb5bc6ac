#pragma once

#include <gtest/gtest.h>

#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/MappingDocument.h"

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
    // DAW bookkeeping of loads and restores, and cheap to write and parse.
    inline juce::ValueTree skeletonDocument()
    {
        auto doc = makeDefaultStore().tree;

        for (auto model : doc)
            for (auto slot : model)
                slot.removeAllChildren (nullptr);

        return doc;
    }

    // Puts the editor-wide values back to their start values before and after each test.
    class EditorValuesTest : public ::testing::Test
    {
    protected:
        void SetUp() override    { NsTaldo::resetEditorValues(); }
        void TearDown() override { NsTaldo::resetEditorValues(); }
    };
}
