#include "upgrader/ProductChooser.h"

#include "shell/AlertLook.h"
#include "unitlink/ProductRegistry.h"

namespace quorlax
{
    // The product buttons, all as wide as the widest text needs, each row centred.
    class ProductChooser::ProductRows final : public juce::Component
    {
    public:
        // The box's look draws its question mark in its top left corner; a few pixels below
        // that, the rows are clear of it.
        static constexpr int iconBottom = AlertLook::symbolBottomAtMost + 8;

        ProductRows (ProductChooser& chooser, const std::vector<int>& productIds, int requestedId)
        {
            auto& lookAndFeel = chooser.getLookAndFeel();
            buttonHeight = lookAndFeel.getAlertWindowButtonHeight();

            for (size_t i = 0; i < productIds.size(); ++i)
            {
                const auto name = NsTaldo::productDisplayName (NsTaldo::ProductId (productIds[i]).get());
                auto* button = buttons.add (new juce::TextButton (productIds[i] == requestedId ? "*" + name : name));

                // As the box's own buttons behave: reachable by keys, a click leaves the focus where it is.
                button->setWantsKeyboardFocus (true);
                button->setExplicitFocusOrder (1);
                button->setMouseClickGrabsKeyboardFocus (false);
                button->onClick = [&chooser, position = static_cast<int> (i) + 1] { chooser.exitModalState (position); };
                addAndMakeVisible (button);

                buttonWidth = juce::jmax (buttonWidth, lookAndFeel.getTextButtonWidthToFitText (*button, buttonHeight));
            }

            const int count = buttons.size();
            const int columns = juce::jmin (buttonsPerRow, count);
            const int rowCount = (count + buttonsPerRow - 1) / buttonsPerRow;
            setSize (juce::jmax (0, columns * (buttonWidth + columnGap) - columnGap),
                     juce::jmax (0, rowCount * (buttonHeight + rowGap) - rowGap));
        }

        void setTopMargin (int margin)
        {
            const int rowsHeight = getHeight() - topMargin;
            topMargin = margin;
            setSize (getWidth(), rowsHeight + margin);
        }

        void resized() override
        {
            for (int i = 0; i < buttons.size(); ++i)
            {
                const int row = i / buttonsPerRow;
                const int inRow = juce::jmin (buttonsPerRow, buttons.size() - row * buttonsPerRow);
                const int rowWidth = inRow * (buttonWidth + columnGap) - columnGap;
                const int x = (getWidth() - rowWidth) / 2 + (i % buttonsPerRow) * (buttonWidth + columnGap);
                buttons[i]->setBounds (x, topMargin + row * (buttonHeight + rowGap), buttonWidth, buttonHeight);
            }
        }

    private:
        static constexpr int columnGap = 16;   // as between the box's own buttons
        static constexpr int rowGap = 10;

        juce::OwnedArray<juce::TextButton> buttons;
        int buttonWidth = 0, buttonHeight = 0, topMargin = 0;
    };

    ProductChooser::ProductChooser (const std::vector<int>& productIds, int requestedId)
        : juce::AlertWindow ("Select Product to Upgrade", "Which unit would you like to upgrade?",
                             juce::MessageBoxIconType::QuestionIcon)
    {
        // The look of every other box, set before the rows take their sizes from it.
        setLookAndFeel (&AlertLook::get());
        rows = std::make_unique<ProductRows> (*this, productIds, requestedId);
        addCustomComponent (rows.get());

        // The rows begin below the question mark that the box draws in its top left corner.
        rows->setTopMargin (juce::jmax (0, ProductRows::iconBottom - rows->getY()));
        addButton ("CANCEL", 0);

        // The box places its own components at a tenth of its width: as wide as the middle eight
        // tenths, the rows are centred (and the box keeps this width on every later layout).
        rows->setSize (juce::jmax (rows->getWidth(), proportionOfWidth (0.8f)), rows->getHeight());
    }

    ProductChooser::~ProductChooser()
    {
        removeCustomComponent (0);
        setLookAndFeel (nullptr);
    }
}
