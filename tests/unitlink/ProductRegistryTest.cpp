/*
 * Checks the tables that turn a port name into a product id, and an id into a display name, an
 * upgrade method and a firmware size range. Name patterns are tried in row order, so several tests
 * guard the position of rows as well as their content. The global alternateFamilySelected decides
 * which pair of tables the lookups use; it has to be back at 0 for tests that expect the main
 * lists.
 */
#include "unitlink/ProductRegistry.h"
#include "unitlink/ProductTables.h"

#include <gtest/gtest.h>
#include <set>

using namespace NsTaldo;

namespace
{
    // Restores the main lists after a test that selects the alternate family.
    struct AlternateFamilyScope
    {
        // The destructor writes 0 and not the earlier value, so a test may change the selection
        // again inside the scope.
        explicit AlternateFamilyScope (int value) { alternateFamilySelected = value; }
        ~AlternateFamilyScope() { alternateFamilySelected = 0; }
    };

    // Runs parallel to taldoIds by index: entry 3 is "Taldo-X3" with id 2074. A new model needs an
    // entry at the same place in both.
    const char* const taldoModelNames[] = { "Taldo-M", "Taldo-X1", "Taldo-X2", "Taldo-X3", "Taldo-X4",
                                            "Taldo-X5", "Taldo-X6", "Taldo-X7" };
    const int taldoIds[] = { 2057, 2058, 2073, 2074, 2075, 2076, 2077, 2078 };
}

TEST(LinkProductRegistry, PortNamesGiveProductIds)
{
    struct Case { const char* name; int id; };
    // 2000 is the answer for a name that gives no product. The firmware upgrade name contains
    // "Taldo-M" and still gives 2000. X1, plain X and the unlisted X9 all give 2058.
    const Case cases[] = {
        { "MIDIIN4 (QUORLAX Taldo-X3)", 2074 },
        { "  quorlax taldo-x3 \t", 2074 },
        { "QUORLAX Taldo-X1", 2058 },
        { "QUORLAX Taldo-X", 2058 },
        { "QUORLAX Taldo-X9", 2058 },
        { "QUORLAX TALDO-M", 2057 },
        { "MIDIOUT4 (QUORLAX Taldo-X7)", 2078 },
        { "Some Other Synth", 2000 },
        { "", 2000 },
        { "Quorlax firmware upgrade Taldo-M V1.05", 2000 },
        { "Microsoft GS Wavetable Synth", 2000 },
        { "QUORLAX Zentra-8", 2055 },
        { "QUORLAX Zentra-8 Pro", 2054 },
        { "MIDIIN2 (QUORLAX Feron A1)", 4128 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (productIdFromPortName (c.name).get(), c.id);
    }
}

TEST(LinkProductRegistry, ControllerFamilyRowsStandAtPositions28To35)
{
    const auto list = mainPortNamePatterns();
    ASSERT_EQ (list.size, 97u);

    // "*taldo-x*" has to come last: it also matches X2 to X7 and would give them 2058 if it stood
    // ahead of their rows. X1 has no row of its own and relies on it.
    const PortNamePattern expected[] = {
        { "*taldo-m*", 2057 }, { "*taldo-x2*", 2073 }, { "*taldo-x3*", 2074 }, { "*taldo-x4*", 2075 },
        { "*taldo-x5*", 2076 }, { "*taldo-x6*", 2077 }, { "*taldo-x7*", 2078 }, { "*taldo-x*", 2058 },
    };

    for (std::size_t i = 0; i < std::size (expected); ++i)
    {
        // Positions count from 1 and rows from 0, so position 28 is index 27 and the last of the
        // eight is index 34.
        const auto& row = list.rows[27 + i];
        EXPECT_STREQ (row.pattern, expected[i].pattern);
        EXPECT_EQ (row.productId, expected[i].productId);
    }

    // Every Taldo port form reaches its own row: nothing ahead of position 28 matches it.
    for (std::size_t m = 0; m < std::size (taldoModelNames); ++m)
    {
        const juce::String device = juce::String ("QUORLAX ") + taldoModelNames[m];
        for (const auto& name : { device, "MIDIIN4 (" + device + ")", "MIDIOUT4 (" + device + ")",
                                  "MIDIIN2 (" + device + ")", device.toLowerCase() })
        {
            SCOPED_TRACE (name);
            for (std::size_t i = 0; i < 27; ++i)
                EXPECT_FALSE (name.toLowerCase().matchesWildcard (list.rows[i].pattern, true)) << list.rows[i].pattern;
            EXPECT_EQ (productIdFromPortName (name).get(), taldoIds[m]);
        }
    }
}

TEST(LinkProductRegistry, TablesKeepTheirShape)
{
    const auto countIds = [] (PortNameList list, int& exclusions)
    {
        std::set<int> ids;
        exclusions = 0;
        // An exclusion is a row whose id is UNKNOWN_PRODUCT_ID. It is counted apart and kept out
        // of the set. The ", 0" gives both branches of the conditional the type int.
        for (std::size_t i = 0; i < list.size; ++i)
            list.rows[i].productId == UNKNOWN_PRODUCT_ID ? ++exclusions : (ids.insert (list.rows[i].productId), 0);
        return ids;
    };

    int mainExclusions = 0, alternateExclusions = 0;
    const auto mainIds = countIds (mainPortNamePatterns(), mainExclusions);
    const auto alternateIds = countIds (alternatePortNamePatterns(), alternateExclusions);

    // 97 rows less 8 exclusions leave 89 patterns for 79 ids, so some products are reached by more
    // than one pattern.
    EXPECT_EQ (mainExclusions, 8);
    EXPECT_EQ (mainIds.size(), 79u); // 71 other products and the 8 units
    EXPECT_EQ (alternatePortNamePatterns().size, 16u);
    EXPECT_EQ (alternateExclusions, 0);
    EXPECT_EQ (alternateIds.size(), 11u);

    for (auto id : alternateIds)
        EXPECT_TRUE (isAlternateFamily (id)) << id;

    const auto uniqueIds = [] (ProductNameTable table)
    {
        std::set<int> ids;
        for (std::size_t i = 0; i < table.size; ++i)
            ids.insert (table.entries[i].productId);
        return ids;
    };

    EXPECT_EQ (mainProductNames().size, 82u);
    // As many distinct ids as entries means that no product is named twice.
    EXPECT_EQ (uniqueIds (mainProductNames()).size(), 82u);
    EXPECT_EQ (alternateProductNames().size, 11u);
    EXPECT_EQ (uniqueIds (alternateProductNames()), alternateIds);

    // Every product that a port can name has a display name.
    for (auto id : mainIds)
        EXPECT_NE (productDisplayName (id), "Unknown") << id;

    // The upgrader needs products of each MIDI upgrade method among them.
    int method2 = 0, method4 = 0;
    for (auto id : mainIds)
    {
        method2 += upgradeMethod (id) == 2 ? 1 : 0;
        method4 += upgradeMethod (id) == 4 ? 1 : 0;
    }
    EXPECT_GT (method2, 0);
    EXPECT_GT (method4, 0);
}

TEST(LinkProductRegistry, DisplayNames)
{
    for (std::size_t m = 0; m < std::size (taldoIds); ++m)
        EXPECT_EQ (productDisplayName (taldoIds[m]), taldoModelNames[m]);

    EXPECT_EQ (productDisplayName (2000), "Unknown");
    // 2059 comes directly after a Taldo id and must not inherit its name.
    EXPECT_EQ (productDisplayName (2059), "Unknown");
}

TEST(LinkProductRegistry, AlternateFamilySwitchesBothLists)
{
    AlternateFamilyScope alternate (1);

    // The Taldo patterns are absent from the alternate list, so these names give the unknown id.
    EXPECT_EQ (productIdFromPortName ("MIDIIN4 (QUORLAX Taldo-M)").get(), 2000);
    EXPECT_EQ (productIdFromPortName ("QUORLAX Taldo-X3").get(), 2000);
    EXPECT_EQ (productDisplayName (2057), "Unknown");
    EXPECT_EQ (productIdFromPortName ("QUORLAX Caddo Plus").get(), 2052);
    EXPECT_EQ (productDisplayName (2052), "Caddo Plus");

    // The lookup reads the selection on each call, so the change takes effect at once; the scope
    // still sets 0 at the end.
    alternateFamilySelected = 2; // only 1 selects the alternate lists
    EXPECT_EQ (productIdFromPortName ("QUORLAX Taldo-M").get(), 2057);
}

TEST(LinkProductRegistry, UpgradeMethodsAndFamilies)
{
    struct Case { int id; int method; };
    // The ids sit where the method changes: 2053 gives 2 and 2054 gives 3, 2058 gives 3 and 2059
    // gives 2, 4127 gives 2 and 4128 gives 4. The unknown id 2000 gets method 2.
    const Case methods[] = {
        { 2053, 2 }, { 2054, 3 }, { 2058, 3 }, { 2059, 2 }, { 2066, 2 }, { 2067, 3 }, { 2078, 3 },
        { 2079, 2 }, { 4127, 2 }, { 4128, 4 }, { 4137, 4 }, { 4138, 2 }, { 2000, 2 },
    };
    for (const auto& c : methods)
        EXPECT_EQ (upgradeMethod (c.id), c.method) << c.id;

    EXPECT_TRUE (isSupportedProductId (2058));
    EXPECT_FALSE (isSupportedProductId (2059));
    EXPECT_TRUE (isSupportedProductId (2057));
    // The Taldo-M is supported but is no extender; 2073 and 2078 are the first and last extender
    // ids tested, with 2072 just outside.
    EXPECT_FALSE (isExtenderProductId (2057));
    EXPECT_TRUE (isExtenderProductId (2073));
    EXPECT_TRUE (isExtenderProductId (2078));
    EXPECT_FALSE (isExtenderProductId (2072));
    EXPECT_FALSE (isKnownProduct (2000));
    EXPECT_TRUE (isKnownProduct (29));

    // The same number of ids, 11, as the alternate tables hold. 76 below is the near miss after
    // 75.
    for (int id : { 74, 75, 99, 157, 158, 171, 186, 187, 324, 2050, 2052 })
        EXPECT_TRUE (isAlternateFamily (id)) << id;
    EXPECT_FALSE (isAlternateFamily (2057));
    EXPECT_FALSE (isAlternateFamily (76));
}

TEST(LinkProductRegistry, FirmwareSizesFollowTheUpgradeMethod)
{
    // Flashing-tool products: the erase covers at most 1 MiB of image; the MIDI link carries up to
    // 2 MiB less one byte. No product takes an image below one 512-byte block.
    const struct { int id; juce::int64 min, max; } cases[] = {
        { 2057, 512, 1048576 }, { 2058, 512, 1048576 }, { 2078, 512, 1048576 },
        { 2059, 512, 2097151 }, { 4128, 512, 2097151 }, { 2000, 512, 2097151 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto range = firmwareSizeRange (c.id);
        EXPECT_EQ (range.minBytes, c.min);
        EXPECT_EQ (range.maxBytes, c.max);
        // The upper limit is inclusive: 1048576 bytes fit product 2057 and 1048577 do not. At the
        // lower end 511 is refused.
        EXPECT_TRUE (range.contains (c.max));
        EXPECT_FALSE (range.contains (c.max + 1));
        EXPECT_FALSE (range.contains (c.min - 1));
        EXPECT_FALSE (range.contains (0));
    }
}
