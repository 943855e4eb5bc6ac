#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

// The resources folder shipped beside the executable ("resources", images under "Assets") and the
// images loaded from it through JUCE's process-wide image cache.

// The resources folder for the running executable, or an empty File when there is none.
juce::File findResourcesFolder();

// The resources folder found from the given file: its sibling "resources", else the nearest folder
// named "resources" at most 15 steps up from the file itself; an empty File when there is none.
juce::File findResourcesFolderFrom (const juce::File& start);

// Opens a file of the resources folder ("Assets" below it when inAssets is true); null when the
// folder or the file is missing.
std::unique_ptr<juce::InputStream> openResourceStream (const juce::String& name, bool inAssets);

// The cache key of an asset image: the 64-bit hash of the name followed by "@juce_demo_assets".
juce::int64 assetImageCacheKey (const juce::String& name);

// The asset image of that name, from the image cache or decoded from the resources folder (PNG or
// JPEG); an empty image when the file is missing or is no readable image.
juce::Image loadAssetImage (const juce::String& name, bool inAssets = true);
