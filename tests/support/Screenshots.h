#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace PlexaTest
{
    // Draws the component (off screen, over the background its window would give it) into a PNG
    // of the build's screenshot folder; returns the file, or an empty File when writing failed.
    inline juce::File saveScreenshot (juce::Component& component, const juce::String& name, juce::Colour background)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        {
            juce::Graphics g (image);
            g.fillAll (background);
            component.paintEntireComponent (g, false);
        }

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
}
