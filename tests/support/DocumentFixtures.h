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

    // Puts the editor-wide values back to their start values before and after each test.
    class EditorValuesTest : public ::testing::Test
    {
    protected:
        void SetUp() override    { NsTaldo::resetEditorValues(); }
        void TearDown() override { NsTaldo::resetEditorValues(); }
    };
}
