/*
 * Answers product questions by searching constant tables in order and by testing fixed id ranges.
 * A port name is resolved to an id first, and that id feeds the other questions. The family switch
 * selects both the pattern list and the name table, so an id and its display name belong together
 * only when looked up under the same setting; the range tests ignore it.
 */
#include "unitlink/ProductRegistry.h"

#include "unitlink/ProductTables.h"

#include <algorithm>

namespace NsTaldo
{
    int alternateFamilySelected = 0;

    namespace
    {
        constexpr int alternateFamilyIds[] = { 74, 75, 99, 157, 158, 171, 186, 187, 324, 2050, 2052 };
    }

    ProductId productIdFromPortName (const juce::String& portName)
    {
        const auto key = portName.toLowerCase().trim();
        const auto list = alternateFamilySelected == 1 ? alternatePortNamePatterns() : mainPortNamePatterns();

        // The first match ends the search, so a narrow pattern has to stand before a wider one
        // that also covers it.
        for (std::size_t i = 0; i < list.size; ++i)
            if (key.matchesWildcard (list.rows[i].pattern, true))
                return ProductId (list.rows[i].productId);

        return ProductId (UNKNOWN_PRODUCT_ID);
    }

    juce::String productDisplayName (int productId)
    {
        const auto table = alternateFamilySelected == 1 ? alternateProductNames() : mainProductNames();

        for (std::size_t i = 0; i < table.size; ++i)
            if (table.entries[i].productId == productId)
                return table.entries[i].name;

        return "Unknown";
    }

    int upgradeMethod (int productId)
    {
        if ((productId >= 2054 && productId <= 2058) || (productId >= 2067 && productId <= 2078))
            return 3;

        if (productId >= 4128 && productId <= 4137)
            return 4;

        // Ids outside the ranges above, the unknown id included, end up here.
        return 2;
    }

    FirmwareSizeRange firmwareSizeRange (int productId)
    {
        if (upgradeMethod (productId) == 3)
            return { 512, 1048576 };

        return { 512, 2097151 };
    }

    bool isAlternateFamily (int productId)
    {
        return std::find (std::begin (alternateFamilyIds), std::end (alternateFamilyIds), productId)
                   != std::end (alternateFamilyIds);
    }

    bool isKnownProduct (int productId)
    {
        // Only the unknown id is refused; an id found in no table still counts as known.
        return productId != UNKNOWN_PRODUCT_ID;
    }

    bool isExtenderProductId (int productId)
    {
        return productId == 2058 || (productId >= 2073 && productId <= 2078);
    }

    bool isSupportedProductId (int productId)
    {
        return productId == 2057 || isExtenderProductId (productId);
    }
}
