#include <gtest/gtest.h>

#include "shell/FileReplacement.h"
#include "support/TempFolder.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

// What a save on Windows does with the attributes of the file it replaces.

namespace WindowsSaveTest
{
   #if JUCE_WINDOWS
    using Platform::FileReplacement;

    juce::Array<juce::File> othersIn (const juce::File& folder, const juce::File& except)
    {
        auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        files.removeAllInstancesOf (except);
        return files;
    }

    juce::Result save (const juce::File& target, const juce::String& text)
    {
        return FileReplacement::writeWhole (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    TEST (WindowsSave, AFileMarkedReadOnlyIsRefusedAndAHiddenOneStaysHidden)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("marked.plexa");
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_TRUE (target.setReadOnly (true));

        const auto refused = save (target, "new");
        EXPECT_EQ (refused.getErrorMessage(), target.getFullPathName() + " is read-only: save under another name or make it writable first");
        EXPECT_EQ (target.loadFileAsString(), "old");
        EXPECT_TRUE (othersIn (folder.get(), target).isEmpty());
        ASSERT_TRUE (target.setReadOnly (false));

        const auto path = target.getFullPathName().toWideCharPointer();
        const auto hidden = SetFileAttributesW (path, FILE_ATTRIBUTE_HIDDEN) != 0
                             && (GetFileAttributesW (path) & FILE_ATTRIBUTE_HIDDEN) != 0;

        const auto saved = save (target, "new");
        EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
        EXPECT_EQ (target.loadFileAsString(), "new");

        if (hidden)
        {
            EXPECT_NE (GetFileAttributesW (path) & FILE_ATTRIBUTE_HIDDEN, 0u);
        }
    }
   #endif
}
