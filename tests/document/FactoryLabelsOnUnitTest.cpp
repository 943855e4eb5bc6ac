#include <gtest/gtest.h>

#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/MappingDocument.h"
#include "unitlink/LinkState.h"
#include "unitlink/SlotEncoder.h"
#include "unitlink/SlotTables.h"

using namespace NsTaldo;

// The labels the Taldo-M gets for a factory slot: names laid out on two lines, and the key of a
// hotkey button that has no name.
TEST (FactoryLabelsOnUnit, ButtonsShowTheirNamesAndUnnamedHotkeysTheirKeys)
{
    resetEditorValues();
    resetSlotTables();
    MappingDocument document;
    document.tree.getChild (0).getChild (0).setProperty (DocIds::current, 1, nullptr);
    slotChanged = { true, false, false };
    slotPendingSend = { false, false, false };

    encodeSlotData (document, 1);

    auto labelOf = [] (int id) { return slotButtonLabels[(size_t) ((id - 33) / 12)][(id - 33) % 12]; };
    EXPECT_EQ (labelOf (33), "Pan             ");
    EXPECT_EQ (labelOf (37), "Track   Remotes ");
    EXPECT_EQ (labelOf (38), "Project Remotes ");
    EXPECT_EQ (labelOf (61), "Dupli-  cate    ");
    EXPECT_EQ (labelOf (104), "escape          ");
    EXPECT_EQ (labelOf (105), "Pointer         ");
    EXPECT_EQ (labelOf (133), "home            ");
    EXPECT_EQ (labelOf (152), juce::String::repeatedString (" ", 16));

    resetSlotTables();
    resetEditorValues();
    slotChanged = { false, false, false };
}
