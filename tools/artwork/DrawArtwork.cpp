// Draws the editor's artwork with JUCE's renderer: the maker logo, the small pictures of the main
// unit and of an extender for the header, and the surface of the unit behind the mixer section.
// The surface puts every control where the mixer section lays out its buttons, so each button of
// the editor sits on the control it stands for.
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    // Colours are 0xAARRGGBB and all of these are opaque; the drawing helpers thin them with
    // withAlpha where the background should show through.
    const juce::Colour panelTop (0xff34383d), panelBottom (0xff1d1f22), edge (0xff0d0e10), accent (0xfff28c28);
    const juce::Colour lcdBack (0xff10161c), lcdGlow (0xff1f3a4a), slotColour (0xff0b0c0d);

    // The mixer section's size in the editor window; the picture is drawn 1:1 for it.
    constexpr int surfaceWidth = 593, surfaceHeight = 594;

    // Column positions as the mixer section computes them.
    int column (double start, int i, float offset = 0.0f) { return (int) ((float) (start + 65.2 * i) - offset); }

    // The default sans serif is whatever typeface the system supplies, so the lettering can differ
    // between machines that run the tool.
    juce::Font font (float height, bool bold = false)
    {
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, bold ? juce::Font::bold : juce::Font::plain);
    }

    void drawBrushedPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner)
    {
        g.setGradientFill (juce::ColourGradient (panelTop, r.getX(), r.getY(), panelBottom, r.getX(), r.getBottom(), false));
        g.fillRoundedRectangle (r, corner);

        // Fine horizontal brushing.
        juce::Random random (7);
        // The generator has a fixed seed, so the grain comes out the same on each run. Lines lie
        // two pixels apart with an alpha from 0.012 up to 0.030, and are inset by half the corner
        // radius at both ends to stay clear of the rounded corners.
        for (float y = r.getY() + 2.0f; y < r.getBottom() - 2.0f; y += 2.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (0.012f + random.nextFloat() * 0.018f));
            g.drawHorizontalLine ((int) y, r.getX() + corner * 0.5f, r.getRight() - corner * 0.5f);
        }

        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.drawRoundedRectangle (r.reduced (1.0f), corner, 1.0f);
        // The dark edge goes on after the light rim and half a pixel further out. It covers the
        // rim's outer half and leaves a thin highlight just inside the border; swapping the two
        // would lighten the edge instead.
        g.setColour (edge);
        g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
    }

    // The gradient runs from the top left to the bottom right, the same diagonal as the slot,
    // which reaches 0.6 of the radius each way so that it ends inside the head.
    void drawScrew (juce::Graphics& g, float cx, float cy, float r)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9aa0a6), cx - r, cy - r, juce::Colour (0xff3c4045), cx + r, cy + r, false));
        g.fillEllipse (cx - r, cy - r, 2 * r, 2 * r);
        g.setColour (juce::Colour (0xff202225));
        g.drawLine (cx - r * 0.6f, cy - r * 0.6f, cx + r * 0.6f, cy + r * 0.6f, 1.2f);
    }

    // The dark frame reaches 1.5 pixels outside r, so callers shrink r first to leave room for it.
    // The faint reflection covers the top 35 percent: for a 50 by 21 display that is 7.35 pixels
    // high, or 5.35 once its margins are taken off.
    void drawDisplay (juce::Graphics& g, juce::Rectangle<float> r)
    {
        g.setColour (edge);
        g.fillRoundedRectangle (r.expanded (1.5f), 3.0f);
        g.setGradientFill (juce::ColourGradient (lcdGlow, r.getCentreX(), r.getY(), lcdBack, r.getCentreX(), r.getBottom(), false));
        g.fillRoundedRectangle (r, 2.5f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (r.withHeight (r.getHeight() * 0.35f).reduced (2.0f, 1.0f));
    }

    void drawRecess (juce::Graphics& g, juce::Rectangle<float> r, float corner)
    {
        g.setColour (slotColour.withAlpha (0.85f));
        g.fillRoundedRectangle (r, corner);
        // The light outline is shifted one pixel down, so it shows below the dark fill as a lit
        // lower lip and makes the area look sunken.
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.drawRoundedRectangle (r.translated (0.0f, 1.0f), corner, 1.0f);
    }

    // Angles are in radians, with zero pointing straight up and positive values turning clockwise;
    // that is why x uses the sine and y subtracts the cosine. The tick ring reaches 4 pixels
    // outside r, so neighbours need that much space.
    void drawKnob (juce::Graphics& g, juce::Rectangle<float> r, float angle)
    {
        const auto c = r.getCentre();
        const auto radius = r.getWidth() * 0.5f;

        // Scale ring of ticks.
        for (int t = 0; t <= 10; ++t)
        {
            // Eleven ticks cover 270 degrees: t = 0 gives -0.75 pi at the lower left, t = 5 gives
            // 0 at the top and t = 10 gives +0.75 pi at the lower right.
            const auto a = juce::MathConstants<float>::pi * (-0.75f + 1.5f * (float) t / 10.0f);
            const juce::Point<float> p1 (c.x + std::sin (a) * (radius + 1.0f), c.y - std::cos (a) * (radius + 1.0f));
            const juce::Point<float> p2 (c.x + std::sin (a) * (radius + 4.0f), c.y - std::cos (a) * (radius + 4.0f));
            g.setColour (juce::Colours::white.withAlpha (0.35f));
            g.drawLine ({ p1, p2 }, 1.0f);
        }

        const auto body = r.reduced (3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (body.translated (0.0f, 2.0f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5b6066), body.getX(), body.getY(),
                                                 juce::Colour (0xff17181a), body.getRight(), body.getBottom(), false));
        g.fillEllipse (body);
        g.setColour (juce::Colour (0xff2b2e31));
        g.fillEllipse (body.reduced (4.0f));
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.drawEllipse (body.reduced (4.0f), 1.0f);

        // The pointer starts 4 pixels from the centre and ends 5 pixels short of the body's rim.
        // For a 40 pixel knob the body is 34 wide, so the pointer runs from 4 to 12 pixels out.
        const auto inner = body.getWidth() * 0.5f - 5.0f;
        g.setColour (accent);
        g.drawLine (c.x + std::sin (angle) * 4.0f, c.y - std::cos (angle) * 4.0f,
                    c.x + std::sin (angle) * inner, c.y - std::cos (angle) * inner, 2.5f);
    }

    // position runs from 0 with the cap at the top of the track to 1 with it at the bottom, so a
    // larger value means a lower fader.
    void drawFader (juce::Graphics& g, juce::Rectangle<float> r, float position)
    {
        const auto cx = r.getCentreX();
        const auto track = juce::Rectangle<float> (cx - 2.5f, r.getY() + 4.0f, 5.0f, r.getHeight() - 8.0f);

        for (int t = 0; t <= 8; ++t)
        {
            const auto y = track.getY() + track.getHeight() * (float) t / 8.0f;
            g.setColour (juce::Colours::white.withAlpha (t == 2 ? 0.45f : 0.22f));
            g.drawHorizontalLine ((int) y, r.getX() + 4.0f, cx - 7.0f);
            g.drawHorizontalLine ((int) y, cx + 7.0f, r.getRight() - 4.0f);
        }

        g.setColour (slotColour);
        g.fillRoundedRectangle (track, 2.5f);

        // The cap's height of 16 is taken off the travel so that the cap stays within the track at
        // both ends. For the master, the track starts at 333 and is 72 high, so position 0.25 puts
        // the cap's top at 333 + 56 * 0.25 = 347.
        const auto capY = track.getY() + (track.getHeight() - 16.0f) * position;
        const juce::Rectangle<float> cap (cx - 14.0f, capY, 28.0f, 16.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (cap.translated (0.0f, 2.0f), 2.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd9dcdf), cap.getX(), cap.getY(),
                                                 juce::Colour (0xff6d7278), cap.getX(), cap.getBottom(), false));
        g.fillRoundedRectangle (cap, 2.0f);
        g.setColour (juce::Colour (0xff1d1f22));
        g.drawHorizontalLine ((int) cap.getCentreY(), cap.getX() + 3.0f, cap.getRight() - 3.0f);
    }

    // The plate of a pedal input: the button shows the pedal's mapping on it.
    void drawPedalPlate (juce::Graphics& g, juce::Rectangle<float> r)
    {
        drawRecess (g, r, 5.0f);
        g.setColour (accent.withAlpha (0.7f));
        g.fillRoundedRectangle (r.getX() + 8.0f, r.getBottom() - 4.0f, r.getWidth() - 16.0f, 2.0f, 1.0f);
    }

    // Surface of the main unit behind the mixer section, 1:1.
    juce::Image drawSurface()
    {
        // The picture has no alpha channel, which suits the JPEG it is saved as; the fill below
        // therefore has to cover the whole area, including the margin around the rounded panel.
        juce::Image image (juce::Image::RGB, surfaceWidth, surfaceHeight, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff16181a));
        drawBrushedPanel (g, image.getBounds().toFloat().reduced (2.0f), 10.0f);

        for (auto p : { juce::Point<float> (12, 12), juce::Point<float> (581, 12), juce::Point<float> (12, 582), juce::Point<float> (581, 582) })
            drawScrew (g, p.x, p.y, 4.0f);

        // Slot strip at the top.
        drawRecess (g, { 60.0f, 0.0f, 473.0f, 29.0f }, 6.0f);

        // Knob section: displays, knobs and their buttons.
        for (int i = 0; i < 8; ++i)
        {
            // Displays and buttons are 52 wide and knobs 40, so the offset of 6 centres them on
            // the knob. For i = 1 the knob starts at (int) 80.2 = 80 and the display at (int) 74.2
            // = 74, and both are centred on 100. The column step is fractional, so take positions
            // from column() and don't add up a rounded pitch.
            drawDisplay (g, juce::Rectangle<int> (column (15, i, 6.0f), 32, 52, 25).toFloat().reduced (1.0f, 2.0f));
            // The pointers fan out from -1.6 for the first knob to 1.34 for the eighth, which
            // stays inside the tick ring's range of about 2.36 either way.
            drawKnob (g, juce::Rectangle<int> (column (15, i), 57, 40, 40).toFloat(), -1.6f + 0.42f * (float) i);
            drawRecess (g, juce::Rectangle<int> (column (15, i, 6.0f), 99, 52, 25).toFloat().expanded (1.5f), 6.0f);
        }

        // The pad grid with its frame, and the row of unmapped pads below it.
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle (3.0f, 127.0f, 527.0f, 178.0f, 8.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawRoundedRectangle (3.0f, 127.0f, 527.0f, 178.0f, 8.0f, 1.0f);

        // Eight pads to a row, four rows with tops at 130, 165, 200 and 235. The last row ends at
        // 267, which leaves room for the separate row at 276 inside the same frame.
        for (int i = 0; i < 32; ++i)
            drawRecess (g, juce::Rectangle<int> (column (15, i % 8) - 6, 130 + 35 * (i / 8), 52, 32).toFloat().expanded (1.0f), 6.0f);

        for (int i = 0; i < 8; ++i)
        {
            const auto r = juce::Rectangle<int> (column (15, i) - 6, 276, 52, 25).toFloat();
            g.setColour (juce::Colour (0xff3a3e43));
            g.fillRoundedRectangle (r, 5.0f);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawRoundedRectangle (r, 5.0f, 1.0f);
        }

        // The master channel sits on a plate of its own (an extender has a blank plate there).
        g.setColour (juce::Colour (0xff232323));
        // This has to be painted before the fader section, since the ninth channel is drawn on top
        // of it.
        g.fillRoundedRectangle (522.0f, 315.0f, 57.0f, 194.0f, 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        // The half-pixel inset keeps the one pixel stroke wholly inside the plate's edges.
        g.drawRoundedRectangle (522.5f, 315.5f, 56.0f, 193.0f, 4.0f, 1.0f);

        // Fader section: a display, the fader and its touch button per channel.
        for (int i = 0; i < 9; ++i)
        {
            // The master column stays within the width of its plate.
            juce::Graphics::ScopedSaveState column9 (g);

            // The ninth column's display and button start at 529 and are 52 wide, so they end at
            // 581, past the plate's right edge at 579. The clip cuts them there, and the saved
            // state lifts it again at the end of the pass.
            if (i == 8)
                g.reduceClipRegion (522, 0, 57, surfaceHeight);

            drawDisplay (g, juce::Rectangle<int> (column (14, i, 6.0f), 304, 52, 25).toFloat().reduced (1.0f, 2.0f));
            // The first eight caps repeat the positions 0.35, 0.41, 0.47 and 0.53, so they sit at
            // staggered heights; the master has a fixed 0.25, a little higher.
            drawFader (g, juce::Rectangle<int> (column (14, i), 329, 40, 80).toFloat(), i == 8 ? 0.25f : 0.35f + 0.06f * (float) (i % 4));
            drawRecess (g, juce::Rectangle<int> (column (14, i, 6.0f), 411, 52, 25).toFloat().expanded (1.5f), 6.0f);
        }

        // Brand plate between the faders and the pedals, clear of the master plate.
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        // The line stops at 510 because the master plate begins at 522 and reaches down to 509,
        // past this height.
        g.drawHorizontalLine (452, 16.0f, 510.0f);
        g.setColour (accent);
        g.setFont (font (18.0f, true));
        g.drawText ("Q U O R L A X", 20, 466, 240, 26, juce::Justification::centredLeft);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.setFont (font (10.0f));
        g.drawText ("DAW  CONTROL  SURFACE", 20, 492, 300, 14, juce::Justification::centredLeft);

        // Pedal inputs.
        for (int i = 0; i < 2; ++i)
        {
            // The left edges come out as 184.8 and 370.2, cut to 184 and 370. The plate is then
            // widened by 2 pixels all round, so it shows as a rim around the 54 by 28 area.
            const auto p = (2.1 * i + 2) * 6 + 172.8 * (i + 1);
            drawPedalPlate (g, juce::Rectangle<int> ((int) p, 518, 54, 28).toFloat().expanded (2.0f));
        }

        return image;
    }

    // A small top view of a unit for the header: `faders` channels, the main unit with its pads.
    juce::Image drawUnitPicture (int width, int faders, bool mainUnit)
    {
        constexpr int height = 40;
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);

        const auto body = juce::Rectangle<float> (1.0f, 2.0f, (float) width - 2.0f, (float) height - 4.0f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle (body.translated (0.0f, 1.5f), 5.0f);
        drawBrushedPanel (g, body, 5.0f);

        const float left = 10.0f;
        // The main unit gives up 58 pixels on the right, 52 for the pads and 6 as a gap. At width
        // 300 with 9 faders the pitch is 222 / 9, about 24.7; the extender at 236 with 8 gets 216
        // / 8 = 27. faders must be above zero, as it is the divisor.
        const float pitch = ((float) width - 2.0f * left - (mainUnit ? 58.0f : 0.0f)) / (float) faders;

        for (int i = 0; i < faders; ++i)
        {
            const float cx = left + pitch * ((float) i + 0.5f);
            g.setColour (lcdGlow);
            g.fillRect (cx - pitch * 0.35f, 6.0f, pitch * 0.7f, 3.0f);
            g.setColour (juce::Colour (0xff2b2e31));
            g.fillEllipse (cx - 3.5f, 11.0f, 7.0f, 7.0f);
            g.setColour (accent);
            g.drawLine (cx, 12.0f, cx, 14.0f, 1.0f);
            g.setColour (slotColour);
            g.fillRect (cx - 1.0f, 21.0f, 2.0f, 13.0f);
            g.setColour (juce::Colour (0xffc8ccd0));
            // The cap's height cycles through three offsets of 0, 1 and 2 pixels, so neighbouring
            // faders don't line up.
            g.fillRect (cx - 3.5f, 24.0f + (float) (i % 3), 7.0f, 3.0f);
        }

        if (mainUnit)
        {
            // The 120 programmable buttons, drawn as a block of pads on the right.
            const float x0 = (float) width - left - 52.0f;
            // Thirty pads in five rows of six stand for the whole set. The last column ends at x0
            // + 50.8, inside the 52 pixels kept for the block, and the top row takes the accent
            // colour.
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 6; ++c)
                {
                    g.setColour (r == 0 ? accent.withAlpha (0.8f) : juce::Colour (0xff5a5f65));
                    g.fillRoundedRectangle (x0 + (float) c * 8.8f, 7.0f + (float) r * 5.6f, 6.8f, 4.0f, 1.0f);
                }
        }

        return image;
    }

    juce::Image drawLogo()
    {
        constexpr int width = 200, height = 56;
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);

        // A ring with a tail, the maker's mark.
        const juce::Rectangle<float> ring (4.0f, 6.0f, 44.0f, 44.0f);
        g.setColour (accent);
        g.drawEllipse (ring.reduced (4.0f), 7.0f);
        juce::Path tail;
        // The tail starts inside the ring's opening and crosses the stroke at 45 degrees to the
        // lower right. Its rounded end reaches about 53.5 down, so it still fits the picture's
        // height of 56.
        tail.startNewSubPath (34.0f, 36.0f);
        tail.lineTo (48.0f, 50.0f);
        g.strokePath (tail, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        g.setColour (juce::Colour (0xff3a3d41));
        g.setFont (font (25.0f, true));
        g.drawText ("QUORLAX", 56, 14, width - 58, 30, juce::Justification::centredLeft);
        return image;
    }

    // Returns false if the file can't be opened or the encoder reports failure. The extension
    // picks the format: jpg gives JPEG and anything else PNG, which keeps the transparency of the
    // ARGB pictures.
    bool writeImage (const juce::Image& image, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        // FileOutputStream starts at the end of a file that already exists, so without the
        // deletion a new picture would be appended to the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return false;

        if (file.hasFileExtension ("jpg"))
        {
            juce::JPEGImageFormat jpeg;
            jpeg.setQuality (0.92f);
            return jpeg.writeImageToStream (image, out);
        }

        return juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: plexa_artwork <Assets folder>\n";
        return 2;
    }

    // JUCE has to be running before fonts and images are used, and this object keeps it alive
    // until main returns.
    const juce::ScopedJuceInitialiser_GUI juce;
    // A relative folder is resolved against the current working directory; an absolute path is
    // taken as it is.
    const juce::File assets (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    // The chain stops at the first failure: later pictures are neither drawn nor written, while
    // those already saved stay on disk.
    const bool ok = writeImage (drawSurface(), assets.getChildFile ("bkg/Taldo-M.jpg"))
                 && writeImage (drawUnitPicture (300, 9, true), assets.getChildFile ("taldo-m.png"))
                 && writeImage (drawUnitPicture (236, 8, false), assets.getChildFile ("taldo-x.png"))
                 && writeImage (drawLogo(), assets.getChildFile ("quorlax/Quorlax Logo.png"));

    if (! ok)
        std::cerr << "could not write the pictures into " << assets.getFullPathName() << "\n";

    // Exit codes are 0 when all pictures were written, 1 when one failed and 2 for a wrong
    // argument count, so a build script can tell them apart.
    return ok ? 0 : 1;
}
