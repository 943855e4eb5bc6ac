#include "support/EditorHost.h"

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
}
