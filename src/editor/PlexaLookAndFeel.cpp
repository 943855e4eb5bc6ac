/*
 * Draws the editor's buttons, their text, the tooltips and the resizer bars. The settings are
 * plain fields that the button methods read while painting, so a change shows at the next repaint.
 * drawButtonBackground() picks fill and outline from the button's state. drawButtonText() either
 * leaves the text to JUCE or lays it out on one or two lines, in both cases with the font from
 * getTextButtonFont().
 */
#include "editor/PlexaLookAndFeel.h"

#include "document/DisplayText.h"

namespace NsTaldo
{
    // The base class has filled its colour table by now, so findColour() works here. outlineColour
    // is a copy: a later setColour() for that id doesn't reach it.
    PlexaLookAndFeel::PlexaLookAndFeel()
        : outlineColour (findColour (juce::ComboBox::outlineColourId))
    {
        setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::transparentWhite.withAlpha (0.6f));
    }

    PlexaLookAndFeel::~PlexaLookAndFeel() = default;

    void PlexaLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                                 bool highlighted, bool down)
    {
        const bool active = down || highlighted || button.getToggleState();
        // A stroke is centred on its path, so half its thickness is taken off on each side to keep
        // it inside: 0.5 for a resting outline of 1, and 1 for an active one of 2.
        const auto bounds = button.getLocalBounds().toFloat()
                                .reduced ((active ? activeOutlineThickness : outlineThickness) * 0.5f);

        auto base = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                    .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

        if (down)
            base = base.contrasting (0.2f);
        else if (highlighted)
            base = base.contrasting (0.05f);

        const auto fill = (activeFill && active) ? activeOutlineColour : base;

        const bool left   = button.isConnectedOnLeft();
        const bool right  = button.isConnectedOnRight();
        const bool top    = button.isConnectedOnTop();
        const bool bottom = button.isConnectedOnBottom();

        if (! (left || right || top || bottom))
        {
            g.setColour (fill);
            g.fillRoundedRectangle (bounds, cornerSize);

            if (active)
            {
                // With activeFill the button is already filled with activeOutlineColour, so the
                // outline takes the base colour to stand out against it.
                g.setColour (activeFill ? base : activeOutlineColour);
                g.drawRoundedRectangle (bounds, cornerSize, activeOutlineThickness);
            }
            else
            {
                g.setColour (outlineColour);
                g.drawRoundedRectangle (bounds, cornerSize, outlineThickness);
            }

            return;
        }

        juce::Path path;
        // A corner is rounded only if neither side that meets there is joined to a neighbour:
        // joined on the left alone, the two left corners are square and the two right ones round.
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                  cornerSize, cornerSize,
                                  ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));

        g.setColour (fill);
        g.fillPath (path);
        g.setColour (active ? activeOutlineColour : outlineColour);
        g.strokePath (path, juce::PathStrokeType (active ? activeOutlineThickness : outlineThickness));
    }

    juce::Font PlexaLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
    {
        // A height of 20 gives 12; from about 23.4 upwards the limit of 14 holds.
        return juce::Font (juce::jmin (14.0f, (float) buttonHeight * 0.6f));
    }

    void PlexaLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
    {
        if (! wrapLabels)
        {
            juce::LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
            return;
        }

        const auto font = getTextButtonFont (button, button.getHeight());
        g.setFont (font);
        g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                 : juce::TextButton::textColourOffId)
                           .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

        // The indents of JUCE's own button text, so one-line labels sit where they always did.
        const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
        const int fontIndent = juce::roundToInt (font.getHeight() * 0.6f);
        // On a button of 52 by 32, cornerSize is 16 and fontIndent 8, so both indents are 8 and 36
        // pixels remain for text. Joined on the left, that indent falls to 6.
        const int leftIndent = juce::jmin (fontIndent, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
        const int rightIndent = juce::jmin (fontIndent, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
        const int textWidth = button.getWidth() - leftIndent - rightIndent;

        if (textWidth <= 0)
            return;

        // Measured in the font used for drawing, so the widths compared are the painted ones.
        const auto lines = buttonTextLines (button.getButtonText(),
                                            [&font] (const juce::String& line) { return font.getStringWidthFloat (line); },
                                            (float) textWidth);

        if (lines.size() == 1)
        {
            const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
            // Text that is still too wide is squeezed, down to 70 percent of its width, before
            // JUCE shortens it.
            g.drawFittedText (lines[0], leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                              juce::Justification::centred, 1, 0.7f);
            return;
        }

        // Two lines keep the font's size; on a low button they sit a little closer together.
        const int lineHeight = juce::jmin (juce::roundToInt (font.getHeight()), (button.getHeight() - 2) / 2);
        // At height 32 the lines are 14 high and start at 2 and 16; at 25 they are 11 high and
        // start at 1 and 12.
        const int top = (button.getHeight() - 2 * lineHeight) / 2;

        for (int i = 0; i < 2; ++i)
            g.drawFittedText (lines[i], leftIndent, top + i * lineHeight, textWidth, lineHeight,
                              juce::Justification::centred, 1, 0.7f);
    }

    void PlexaLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
    {
        g.fillAll (juce::Colours::white.withAlpha (0.6f));
        g.setColour (findColour (juce::TooltipWindow::outlineColourId));
        g.drawRect (0, 0, width, height, 1);

        juce::AttributedString s;
        s.setJustification (juce::Justification::centred);
        s.append (text, juce::Font (13.0f, juce::Font::bold), findColour (juce::TooltipWindow::textColourId));

        juce::TextLayout layout;
        // The font and the limit of 400 are those JUCE's getTooltipBounds() measures with; if they
        // differed, the text might not fit the window.
        layout.createLayout (s, 400.0f);
        layout.draw (g, { 0.0f, 0.0f, (float) width, (float) height });
    }

    void PlexaLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool,
                                                            bool isMouseOver, bool isMouseDragging)
    {
        float alpha = 0.5f;

        if (isMouseOver || isMouseDragging)
        {
            g.fillAll (juce::Colours::grey.withAlpha (0.8f));
            alpha = 1.0f;
        }

        const auto cx = (float) w * 0.5f;
        const auto cy = (float) h * 0.5f;
        // The handle takes its size from the shorter side: a bar 8 wide gets a circle 6.4 across.
        const auto r = (float) juce::jmin (w, h) * 0.4f;

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (alpha), cx + r * 0.1f, cy + r,
                                                 juce::Colours::black.withAlpha (alpha), cx, cy - r * 4.0f, true));
        g.fillEllipse (cx - r, cy - r, r * 2.0f, r * 2.0f);
    }
}
