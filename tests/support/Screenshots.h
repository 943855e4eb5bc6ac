#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace PlexaTest
{
    // Moves the pointer, the display's own and the one the window last saw, to a corner of the
    // screen away from the component's window, so no hover outline shows in a picture.
    inline void moveMouseAway (juce::Component& component)
    {
        auto* window = component.getTopLevelComponent();
        auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

        if (window == nullptr || display == nullptr)
            return;

        const auto area = display->totalArea;
        const auto bounds = window->getScreenBounds();
        auto away = area.getTopLeft();

        for (auto corner : { area.getTopLeft(), area.getBottomRight() - juce::Point<int> (1, 1),
                             area.getTopRight() - juce::Point<int> (1, 0), area.getBottomLeft() - juce::Point<int> (0, 1) })
            if (! bounds.contains (corner))
            {
                away = corner;
                break;
            }

        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (away.toFloat());

        if (auto* peer = window->getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (away.toFloat()),
                                    {}, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    // Keeps a picture as a PNG of the build's screenshot folder, to be looked at; returns the file,
    // or an empty File when writing failed.
    inline juce::File savePicture (const juce::Image& image, const juce::String& name)
    {
        const juce::File folder (PLEXA_SCREENSHOT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();

        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            return {};
        return file;
    }

    // Draws the component (off screen, over the background its window would give it) into a PNG
    // of the build's screenshot folder; returns the file, or an empty File when writing failed.
    inline juce::File saveScreenshot (juce::Component& component, const juce::String& name, juce::Colour background)
    {
        moveMouseAway (component);
        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        {
            juce::Graphics g (image);
            g.fillAll (background);
            component.paintEntireComponent (g, false);
        }

        return savePicture (image, name);
    }

    // The smallest rectangle holding every pixel of the area that differs from the background
    // colour; empty when there is none.
    inline juce::Rectangle<int> areaUnlike (const juce::Image& image, juce::Colour background, juce::Rectangle<int> area)
    {
        juce::Rectangle<int> found;
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != background)
                    found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });

        return found;
    }
}
