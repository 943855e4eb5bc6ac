#include "shell/AlertLook.h"

#include <gtest/gtest.h>

#include <memory>

namespace AlertLookTest
{
    // The area of a picture whose pixels differ from the colour at a point, within a column.
    juce::Rectangle<int> areaUnlike (const juce::Image& image, juce::Colour background, int columnWidth)
    {
        juce::Rectangle<int> found;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < juce::jmin (columnWidth, image.getWidth()); ++x)
                if (image.getPixelAt (x, y) != background)
                    found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                            : found.getUnion ({ x, y, 1, 1 });

        return found;
    }

    // Keeps the picture in the build's screenshot folder, to be looked at.
    void keepPicture (const juce::Image& image, const juce::String& name)
    {
        const juce::File folder (PLEXA_SCREENSHOT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out));
    }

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
            keepPicture (image, juce::String ("alert-") + c.name);

            int buttonsTop = box->getHeight();
            for (auto* child : box->getChildren())
                if (dynamic_cast<juce::Button*> (child) != nullptr)
                    buttonsTop = juce::jmin (buttonsTop, child->getY());

            // The symbol column, left of the text and above the buttons: only the symbol differs
            // there from the background, and it keeps clear of the column's edges.
            const auto background = image.getPixelAt (image.getWidth() - 6, 6);
            const juce::Rectangle<int> column (4, 4, 72, buttonsTop - 4);
            const auto symbol = areaUnlike (image.getClippedImage (column), background, column.getWidth())
                                    .translated (column.getX(), column.getY());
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
