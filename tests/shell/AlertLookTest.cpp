#include "shell/AlertLook.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

#include <memory>

namespace AlertLookTest
{
    // Every symbol of a box is drawn whole: inside the box, clear of its edge and of its buttons,
    // for the boxes the prompts show with one, two and three buttons.
    TEST (AlertLook, TheBoxSymbolIsDrawnWholeInsideTheBox)
    {
        struct Case { juce::MessageBoxIconType icon; const char* name; int buttons; const char* text; };
        const Case cases[] {
            { juce::MessageBoxIconType::InfoIcon,     "info",     1, "Done!" },
            { juce::MessageBoxIconType::QuestionIcon, "question", 2, "Which unit would you like to upgrade?" },
            { juce::MessageBoxIconType::WarningIcon,  "warning",  3, "No selected device!" },
            { juce::MessageBoxIconType::InfoIcon,     "info-tall", 1, "One\nTwo\nThree\nFour\nFive\nSix" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            std::unique_ptr<juce::AlertWindow> box (AlertLook::get().createAlertWindow (
                "Send Mapping", c.text, "OK", "No", "Cancel", c.icon, c.buttons, nullptr));
            ASSERT_EQ (&box->getLookAndFeel(), &AlertLook::get());

            const auto image = box->createComponentSnapshot (box->getLocalBounds(), true, 1.0f);
            EXPECT_NE (PlexaTest::savePicture (image, juce::String ("alert-") + c.name), juce::File());

            int buttonsTop = box->getHeight();
            for (auto* child : box->getChildren())
                if (dynamic_cast<juce::Button*> (child) != nullptr)
                    buttonsTop = juce::jmin (buttonsTop, child->getY());

            // The symbol column, left of the text and above the buttons: only the symbol differs
            // there from the background, and it keeps clear of the column's edges.
            const auto background = image.getPixelAt (image.getWidth() - 6, 6);
            const juce::Rectangle<int> column (4, 4, 72, buttonsTop - 4);
            const auto symbol = PlexaTest::areaUnlike (image, background, column);
            ASSERT_FALSE (symbol.isEmpty());
            EXPECT_GE (symbol.getWidth(), 40);
            EXPECT_GE (symbol.getHeight(), 40);
            EXPECT_GT (symbol.getX(), column.getX() + 2);
            EXPECT_GT (symbol.getY(), column.getY() + 2);
            EXPECT_LT (symbol.getRight(), column.getRight() - 2);
            EXPECT_LT (symbol.getBottom(), column.getBottom() - 2);
        }
    }
}
