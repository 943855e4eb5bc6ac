#include "document/HostState.h"
#include "support/EditorHost.h"

#include <functional>
#include <gtest/gtest.h>

// The tests of one run share a Host; each puts its document back for the next. The reset rewrites
// only what differs, so it must find every kind of change, deep or at the top.
namespace SharedTestHostTest
{
TEST (SharedTestHost, ResetPutsBackEveryChangeOfATest)
{
    auto state = PlexaTest::sharedTestHost().getStateTree();
    PlexaTest::resetSharedTestHost();
    const auto pristine = state.createCopy();

    auto firstModel = state.getChild (0);
    auto slot = firstModel.getChild (0);
    ASSERT_TRUE (slot.isValid());
    ASSERT_GT (slot.getNumProperties(), 1);
    const auto firstName = slot.getPropertyName (0);
    const auto deepest = [] (juce::ValueTree tree)
    {
        while (tree.getNumChildren() > 0)
            tree = tree.getChild (tree.getNumChildren() - 1);

        return tree;
    };

    slot.setProperty (firstName, "changed", nullptr);
    slot.setProperty ("added", 5, nullptr);
    deepest (state.getChild (3)).setProperty ("added", true, nullptr);
    firstModel.getChild (1).removeAllChildren (nullptr);
    state.getChild (2).appendChild (juce::ValueTree ("stray"), nullptr);
    state.setProperty ("added", 1, nullptr);
    ASSERT_FALSE (state.isEquivalentTo (pristine));

    PlexaTest::resetSharedTestHost();

    EXPECT_TRUE (state.isEquivalentTo (pristine));
    EXPECT_EQ (slot.getPropertyName (0), firstName);
    EXPECT_TRUE (slot[firstName].equalsWithSameType (pristine.getChild (0).getChild (0)[firstName]));
    EXPECT_FALSE (slot.hasProperty ("added"));
}

// Each kind of change alone: a reset that skips a document it takes for unchanged must still
// see every one of them.
TEST (SharedTestHost, ResetSeesEachKindOfChangeAlone)
{
    auto& host = PlexaTest::sharedTestHost();
    PlexaTest::resetSharedTestHost();
    const auto pristine = host.getStateTree().createCopy();
    const auto deepControl = [] (juce::ValueTree tree) { return tree.getChild (3).getChild (2).getChild (5).getChild (40); };

    struct Case { const char* what; std::function<void (juce::ValueTree)> change; };
    const Case cases[] = {
        { "a property changed deep down", [&] (juce::ValueTree t) { auto c = deepControl (t); c.setProperty (c.getPropertyName (0), "changed", nullptr); } },
        { "a property added at the top", [] (juce::ValueTree t) { t.setProperty ("added", 1, nullptr); } },
        { "a property removed", [&] (juce::ValueTree t) { auto c = deepControl (t); c.removeProperty (c.getPropertyName (0), nullptr); } },
        { "a child removed", [] (juce::ValueTree t) { t.getChild (1).removeChild (2, nullptr); } },
        { "a child added", [] (juce::ValueTree t) { t.getChild (4).appendChild (juce::ValueTree ("stray"), nullptr); } },
        { "children reordered", [] (juce::ValueTree t) { t.moveChild (0, 2, nullptr); } },
        { "another document in the Host's place", [&] (juce::ValueTree)
          {
              auto other = pristine.createCopy();
              other.getChild (1).getChild (2).removeAllChildren (nullptr);
              host.getHostState().state = other;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change (host.getStateTree());
        ASSERT_FALSE (host.getStateTree().isEquivalentTo (pristine));
        PlexaTest::resetSharedTestHost();
        EXPECT_TRUE (host.getStateTree().isEquivalentTo (pristine));
    }
}

TEST (SharedTestHost, ResetPutsBackADocumentPutInThePlaceOfTheHosts)
{
    auto& host = PlexaTest::sharedTestHost();
    PlexaTest::resetSharedTestHost();
    const auto pristine = host.getStateTree().createCopy();
    const auto original = host.getStateTree();

    // Another document in the Host's place, changed at the top and deep down, and the Host's own
    // document, changed while it was out of its place.
    auto other = pristine.createCopy();
    other.setProperty ("added", 1, nullptr);
    other.getChild (1).getChild (2).removeAllChildren (nullptr);
    host.getHostState().state = other;
    original.getChild (0).setProperty ("added", 2, nullptr);

    PlexaTest::resetSharedTestHost();
    EXPECT_TRUE (host.getStateTree().isEquivalentTo (pristine));

    host.getHostState().state = original;
    PlexaTest::resetSharedTestHost();
    EXPECT_TRUE (host.getStateTree().isEquivalentTo (pristine));
}
}
