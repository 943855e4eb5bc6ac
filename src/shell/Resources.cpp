/*
 * Finds the resources folder on disk and opens files or decodes images from it on demand.
 * loadAssetImage asks the image cache first and goes through openResourceStream only on a miss,
 * and every stream opened searches for the folder anew. Failure comes back as an empty File, a
 * null stream or an invalid Image, so callers must test what they get.
 */
#include "shell/Resources.h"

namespace
{
    constexpr int maxFoldersUp = 15;
    const char* const resourcesFolderName = "resources";
}

juce::File findResourcesFolderFrom (const juce::File& start)
{
    if (start == juce::File())
        return {};

    auto sibling = start.getParentDirectory().getChildFile (resourcesFolderName);

    if (sibling.isDirectory())
        return sibling;

    auto item = start;

    // The start itself is the first candidate: from /a/resources/bin/app the walk stops after two
    // steps at /a/resources.
    for (int step = 0; step < maxFoldersUp && item.getFileName() != resourcesFolderName; ++step)
    {
        auto parent = item.getParentDirectory();

        // A root directory is its own parent, so the walk ends there.
        if (parent == item)
            break;

        item = parent;
    }

    // A walk that stops anywhere else has found no resources folder: an unrelated ancestor folder
    // must never stand in for it.
    if (item.getFileName() == resourcesFolderName && item.isDirectory())
        return item;

    return {};
}

juce::File findResourcesFolder()
{
    return findResourcesFolderFrom (juce::File::getSpecialLocation (juce::File::currentApplicationFile));
}

std::unique_ptr<juce::InputStream> openResourceStream (const juce::String& name, bool inAssets)
{
    auto folder = findResourcesFolder();

    if (folder == juce::File())
        return {};

    auto base = inAssets ? folder.getChildFile ("Assets") : folder;
    return base.getChildFile (name).createInputStream();
}

juce::int64 assetImageCacheKey (const juce::String& name)
{
    return (name + "@juce_demo_assets").hashCode64();
}

juce::Image loadAssetImage (const juce::String& name, bool inAssets)
{
    const auto key = assetImageCacheKey (name);
    auto image = juce::ImageCache::getFromHashCode (key);

    if (image.isValid())
        return image;

    auto stream = openResourceStream (name, inAssets);

    if (stream == nullptr)
        return {};

    image = juce::ImageFileFormat::loadFrom (*stream);
    // JUCE ignores an invalid image here, so a failed decode is tried again on the next call.
    juce::ImageCache::addImageToCache (image, key);
    return image;
}
