/*
 * Saves twice over one file in a temporary folder. The first save meets the read-only attribute
 * and must fail with a message that names the full path, leaving the old text; the second meets
 * the hidden attribute and must replace the text and keep the file hidden. Compiled for Windows
 * alone.
 */
#include <gtest/gtest.h>

#include "support/SaveChecks.h"
#include "support/TempFolder.h"

#if JUCE_WINDOWS
 #include "shell/WindowsApi.h"
#endif

// What a save on Windows does with the attributes of the file it replaces.

namespace WindowsSaveTest
{
   #if JUCE_WINDOWS
    using PlexaTest::saveText;

    TEST (WindowsSave, AFileMarkedReadOnlyIsRefusedAndAHiddenOneStaysHidden)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("marked.plexa");
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_TRUE (target.setReadOnly (true));

        const auto refused = saveText (target, "new");
        EXPECT_EQ (refused.getErrorMessage(), target.getFullPathName() + " is read-only: save under another name or make it writable first");
        EXPECT_TRUE (PlexaTest::holdsAlone (target, "old"));
        ASSERT_TRUE (target.setReadOnly (false));

        const auto path = target.getFullPathName().toWideCharPointer();
        // Read back after setting, since a file system may not keep the attribute; in that case
        // only the last check is skipped.
        const auto hidden = SetFileAttributesW (path, FILE_ATTRIBUTE_HIDDEN) != 0
                             && (GetFileAttributesW (path) & FILE_ATTRIBUTE_HIDDEN) != 0;

        const auto saved = saveText (target, "new");
        EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
        EXPECT_EQ (target.loadFileAsString(), "new");

        if (hidden)
        {
            EXPECT_NE (GetFileAttributesW (path) & FILE_ATTRIBUTE_HIDDEN, 0u);
        }
    }
   #endif
}
