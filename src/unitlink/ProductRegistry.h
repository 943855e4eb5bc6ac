#pragma once

#include <juce_core/juce_core.h>

// The program's knowledge of the maker's hardware: port name to product id, product id to display
// name and upgrade method, and the family questions. Message thread only.
namespace NsTaldo
{
    constexpr int UNKNOWN_PRODUCT_ID = 2000;

    // The product a port name belongs to.
    class ProductId final
    {
    public:
        explicit ProductId (int id = UNKNOWN_PRODUCT_ID) noexcept : value (id) {}
        int get() const noexcept { return value; }

    private:
        int value;
    };

    // 1 while the upgrader works on a product of the alternate family: the registry then reads the
    // alternate port-name list and name table. Set by the upgrade window, never cleared.
    extern int alternateFamilySelected;

    ProductId productIdFromPortName (const juce::String& portName);
    juce::String productDisplayName (int productId);

    // 3: flashing tool; 2 and 4: the two forms of the MIDI upgrade link.
    int upgradeMethod (int productId);

    bool isAlternateFamily (int productId);
    bool isKnownProduct (int productId);
    bool isExtenderProductId (int productId);

    // The Taldo-M and its extenders: the units the link serves.
    bool isSupportedProductId (int productId);
}
