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

    // The sizes a firmware image of the product can have, in bytes. Flashing-tool products erase at
    // most 1 MiB behind the image's header block; the MIDI link carries 512 bytes to 2 MiB less one.
    struct FirmwareSizeRange
    {
        juce::int64 minBytes = 0;
        juce::int64 maxBytes = 0;

        bool contains (juce::int64 size) const noexcept { return size >= minBytes && size <= maxBytes; }
    };

    FirmwareSizeRange firmwareSizeRange (int productId);

    bool isAlternateFamily (int productId);
    bool isKnownProduct (int productId);
    bool isExtenderProductId (int productId);

    // The Taldo-M and its extenders: the units the link serves.
    bool isSupportedProductId (int productId);
}
