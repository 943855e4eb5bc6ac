/*
 * Builds JUCE's alert box and takes over its painting. createAlertWindow() lets the base class
 * make the box and then ties it to this look, which brings the box's painting to drawAlertBox().
 * That paints from back to front: outline, background, symbol, text. The symbol's place comes from
 * iconArea(), and the text starts right of the symbol column only when there is a symbol.
 */
#include "shell/AlertLook.h"

namespace
{
    // JUCE's layout of a box leaves this column left of the text for the symbol.
    constexpr int symbolColumnWidth = 80;
    constexpr int symbolMargin = 12;
    // 80 - 2 * 12 = 56, which leaves the same margin on both sides of the symbol.
    constexpr int largestSymbol = symbolColumnWidth - 2 * symbolMargin;
    // The header repeats these numbers as 12 + 56; a change to the margin or the column that would
    // make its 68 wrong stops the build here.
    static_assert (AlertLook::symbolBottomAtMost == symbolMargin + largestSymbol);
}

AlertLook& AlertLook::get()
{
    // Built at the first call and kept until the program ends, so it outlives the boxes that point
    // to it.
    static AlertLook look;
    return look;
}

juce::Rectangle<int> AlertLook::iconArea (juce::Rectangle<int> boxBounds, int buttonHeight)
{
    // Above the buttons, which JUCE puts at 95 % of the box's height.
    const int buttonsTop = juce::roundToInt ((float) boxBounds.getHeight() * 0.95f) - buttonHeight;
    // A box 200 high with buttons of 28 has their top at 162, leaving room for the full 56. At a
    // height of 100 the top is at 67 and the symbol shrinks to 43; in a still lower box it can
    // reach 0, never less.
    const int size = juce::jlimit (0, largestSymbol, buttonsTop - 2 * symbolMargin);
    return { boxBounds.getX() + symbolMargin, boxBounds.getY() + symbolMargin, size, size };
}

juce::AlertWindow* AlertLook::createAlertWindow (const juce::String& title, const juce::String& message,
                                                 const juce::String& button1, const juce::String& button2,
                                                 const juce::String& button3, juce::MessageBoxIconType iconType,
                                                 int numButtons, juce::Component* associatedComponent)
{
    auto* box = juce::LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                         numButtons, associatedComponent);
    // Without this the box would take its look from its parent or the desktop's default, which
    // need not be this one.
    box->setLookAndFeel (this);
    return box;
}

void AlertLook::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                              juce::TextLayout& textLayout)
{
    constexpr float cornerSize = 4.0f;

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    // Half of the 2-pixel outline lies inside the box. The fill starts one pixel in, so it leaves
    // that half visible.
    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    int iconSpaceUsed = 0;
    const auto type = alert.getAlertType();

    if (type != juce::MessageBoxIconType::NoIcon)
    {
        const auto area = iconArea (alert.getLocalBounds(), getAlertWindowButtonHeight()).toFloat();
        juce::Path icon;
        juce::Colour colour;
        juce::juce_wchar character;
        auto glyphArea = area;

        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            character = '!';
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(),
                              area.getX(), area.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
            colour = juce::Colour (0x66ff2a00);
            // The triangle is narrow at the top, so its character is centred in the lower 70 % of
            // the area, where there is room around it.
            glyphArea = area.withTrimmedTop (area.getHeight() * 0.3f);
        }
        else
        {
            character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse (area);
            colour = juce::Colour (0xff00b0b9).withAlpha (0.4f);
            glyphArea = area.reduced (area.getWidth() * 0.15f);
        }

        // The symbol's character is cut out of its shape, as in JUCE's own boxes.
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText ({ glyphArea.getHeight() * 0.9f, juce::Font::bold }, juce::String::charToString (character),
                              glyphArea.getX(), glyphArea.getY(), glyphArea.getWidth(), glyphArea.getHeight(),
                              juce::Justification::centred, 1);
        glyphs.createPath (icon);
        // The character was added to the same path as the shape. With the even-odd rule, points
        // inside both count as outside, which makes the hole; with non-zero winding the character
        // could be filled over.
        icon.setUsingNonZeroWinding (false);

        g.setColour (colour);
        g.fillPath (icon);
        iconSpaceUsed = symbolColumnWidth;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    const juce::Rectangle<int> textBounds (bounds.getX() + iconSpaceUsed, 30, bounds.getWidth(),
                                           bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    // The text is placed from the box's own size and the symbol column, not from the area passed
    // in.
    juce::ignoreUnused (textArea);
    textLayout.draw (g, textBounds.toFloat());
}
