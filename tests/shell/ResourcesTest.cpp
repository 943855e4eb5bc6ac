/*
 * Checks how the folder named resources is found from an executable's path, and how images are
 * loaded and cached by name. The search tests that pass a path build a throwaway tree with
 * TempTree and place an empty file as the program, so the layout is known. The first test and the
 * image tests use the real build output instead.
 */
#include <gtest/gtest.h>

#include "shell/Resources.h"

namespace
{
    // A temporary folder tree, removed when the test ends.
    struct TempTree
    {
        // The holder must be declared before root, which is initialised from its path. It only
        // picks an unused name; the constructor makes a folder there and the destructor removes it
        // with its contents.
        juce::TemporaryFile holder { "plexa-resources" };
        juce::File root = holder.getFile();

        TempTree()  { root.createDirectory(); }
        ~TempTree() { root.deleteRecursively(); }

        // An "executable" n folders below root/resources: root/resources/d1/.../d(n-1)/program.
        juce::File executableBelowResources (int n)
        {
            auto folder = root.getChildFile ("resources");

            // With n = 1 the loop adds nothing and the program lies in resources itself; n = 3
            // gives resources/d1/d2/program.
            for (int i = 1; i < n; ++i)
                folder = folder.getChildFile ("d" + juce::String (i));

            folder.createDirectory();
            auto exe = folder.getChildFile ("program");
            exe.create();
            return exe;
        }
    };
}

TEST (ResourcesFolder, FoundBesideTheRunningExecutable)
{
    EXPECT_EQ (findResourcesFolder(), juce::File (PLEXA_BIN_DIR).getChildFile ("resources"));
}

TEST (ResourcesFolder, SiblingWinsOverAnEnclosingResourcesFolder)
{
    TempTree tree;
    auto exe = tree.executableBelowResources (3);
    auto sibling = exe.getParentDirectory().getChildFile ("resources");
    sibling.createDirectory();

    EXPECT_EQ (findResourcesFolderFrom (exe), sibling);
}

TEST (ResourcesFolder, FoundUpToFifteenFoldersAboveAndNotAtSixteen)
{
    for (int n : { 1, 2, 15, 16 })
    {
        SCOPED_TRACE (n);
        TempTree tree;
        auto exe = tree.executableBelowResources (n);
        // With n = 15 the program lies in d14, and counting d14 as the first folder, resources is
        // the fifteenth. One more level must give the empty file.
        auto expected = n <= 15 ? tree.root.getChildFile ("resources") : juce::File();

        EXPECT_EQ (findResourcesFolderFrom (exe), expected);
    }
}

TEST (ResourcesFolder, NoResourcesFolderGivesNoFolderRatherThanAnAncestor)
{
    TempTree tree;
    auto folder = tree.root.getChildFile ("a").getChildFile ("b");
    folder.createDirectory();
    auto exe = folder.getChildFile ("program");
    exe.create();

    EXPECT_EQ (findResourcesFolderFrom (exe), juce::File());
    EXPECT_EQ (findResourcesFolderFrom (juce::File()), juce::File());
}

TEST (AssetImages, CacheKeyIsTheHashOfTheNameWithTheAssetsSuffix)
{
    // Hash: h = h * 101 + c over the text, in 64 bits.
    EXPECT_EQ (assetImageCacheKey ("taldo-m.png"), (juce::int64) -8871362784318805870LL);
    EXPECT_EQ (assetImageCacheKey ("bkg/Taldo-M.jpg"), (juce::int64) -8190280704397491867LL);
}

TEST (AssetImages, ShippedImagesLoad)
{
    for (auto* name : { "quorlax/Quorlax Logo.png", "taldo-m.png", "taldo-x.png", "bkg/Taldo-M.jpg" })
    {
        SCOPED_TRACE (name);
        auto image = loadAssetImage (name, true);
        EXPECT_TRUE (image.isValid());
        EXPECT_GT (image.getWidth(), 16);
    }
}

TEST (AssetImages, RepeatedRequestsShareTheCachedImageWhateverTheFolderFlag)
{
    // Two juce::Image objects compare equal only when they share one pixel data object, so a
    // second decoding of the same file would fail the comparisons below.
    auto first = loadAssetImage ("taldo-x.png", true);
    ASSERT_TRUE (first.isValid());

    // Same pixel data: served from the cache, not decoded again.
    EXPECT_EQ (loadAssetImage ("taldo-x.png", true), first);
    EXPECT_EQ (loadAssetImage ("taldo-x.png", false), first);
}

TEST (AssetImages, MissingFileGivesAnEmptyImage)
{
    EXPECT_FALSE (loadAssetImage ("no/such image.png", true).isValid());
    EXPECT_EQ (openResourceStream ("no/such image.png", true), nullptr);
    EXPECT_NE (openResourceStream ("taldo-m.png", true), nullptr);
}
