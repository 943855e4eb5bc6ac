#include <gtest/gtest.h>

#include "document/DocumentConstants.h"
#include "document/HostState.h"
#include "support/DocumentFixtures.h"
#include "support/TempFolder.h"

using namespace NsTaldo;
namespace ids = NsTaldo::DocIds;

class HostStateTest : public PlexaTest::EditorValuesTest
{
protected:
    PlexaTest::TempFolder folder;
};

TEST_F(HostStateTest, StartsWithTheFactoryDocumentAndNoDevice)
{
    HostState hs;
    EXPECT_EQ(hs.state.getType(), ids::store);
    EXPECT_EQ(hs.state.getNumChildren(), 8);
    EXPECT_TRUE(hs.deviceName.isEmpty());
    EXPECT_TRUE(hs.deviceIdentifier.isEmpty());
}

TEST_F(HostStateTest, SlotOfCurrentUnitFollowsTheShownProduct)
{
    HostState hs;
    currentProductId = 2074;

    EXPECT_EQ(hs.getSlotOfCurrentUnit(2), hs.state.getChild(3).getChild(1));
    EXPECT_FALSE(hs.getSlotOfCurrentUnit(0).isValid());
    EXPECT_FALSE(hs.getSlotOfCurrentUnit(4).isValid());

    currentProductId = 2000;
    EXPECT_FALSE(hs.getSlotOfCurrentUnit(1).isValid());
}

TEST_F(HostStateTest, SettingsFileLiesInTheCommonFolder)
{
    HostState hs;
    auto* settings = hs.getSettingsFile();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getFile(), folder.file("Quorlax/TaldoM/TaldoM.conf"));
}
