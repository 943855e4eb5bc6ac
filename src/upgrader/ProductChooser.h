#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace quorlax
{
    // The box that asks which member of a product family to upgrade: a button per product (the
    // requested one marked with "*") in rows of at most four, so that the box stays well inside the
    // screen and the editor's window whatever the family's size, and "CANCEL" below them. Its modal
    // result is the chosen product's position counted from 1, or 0 for "CANCEL" and Escape.
    class ProductChooser final : public juce::AlertWindow
    {
    public:
        ProductChooser (const std::vector<int>& productIds, int requestedId);
        ~ProductChooser() override;

        static constexpr int buttonsPerRow = 4;

    private:
        class ProductRows;
        std::unique_ptr<ProductRows> rows;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductChooser)
    };
}
