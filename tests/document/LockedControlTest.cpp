/*
 * Checks that isLockedControl goes by the DAW of the shown slot of the host in editorHost, and
 * that the answer changes as soon as that slot's DAW does.
 */
#include <gtest/gtest.h>

#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/FactoryTables.h"
#include "support/TempFolder.h"
#include "unitlink/Host.h"

using namespace NsTaldo;

TEST (LockedControl, FollowsTheDawOfTheSlotTheEditorShows)
{
    EXPECT_FALSE (isLockedControl (46));   // no Host yet

    PlexaTest::TempFolder folder;
    resetEditorValues();
    Host host;
    editorHost = &host;

    auto document = host.getDocument();
    document.tree.setProperty (DocIds::current, 2, nullptr);
    auto model = document.getModelTree (2);
    // Numbers count from 1 and children from 0, so current 3 makes child 2 the shown slot.
    model.setProperty (DocIds::current, 3, nullptr);
    auto slot = model.getChild (2);

    slot.setProperty (DocIds::current, proToolsDaw, nullptr);
    EXPECT_TRUE (isLockedControl (46));
    EXPECT_TRUE (isLockedControl (189));
    EXPECT_FALSE (isLockedControl (47));

    slot.setProperty (DocIds::current, 2, nullptr);
    EXPECT_FALSE (isLockedControl (46));

    // Pro Tools in another slot of the shown model does not count.
    model.getChild (0).setProperty (DocIds::current, proToolsDaw, nullptr);
    EXPECT_FALSE (isLockedControl (46));

    // The global points at a local Host, so it is cleared before that Host is destroyed.
    editorHost = nullptr;
    resetEditorValues();
}
