/*
 * Checks on POSIX builds that three upgrader writers save through a new file: its data is synced,
 * it is renamed to its final name, then the folder is synced. One test runs each writer under a
 * call recorder and compares the order. The other keeps a second hard link to the old file to show
 * that replacing it leaves the old contents untouched.
 */
#include "support/SaveCalls.h"
#include "support/TempFolder.h"
#include "upgrader/CatalogueServerFixture.h"
#include "upgrader/FirmwareDownload.h"
#include "upgrader/FlashTool.h"
#include "upgrader/ProgramImage.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

// The files the upgrader writes (the downloaded image, the prepared copies, the flashing tool's
// files) take the same road as every other file the program writes.

namespace WrittenFilesTest
{
   #if ! JUCE_WINDOWS
    using namespace UpgraderTest;

    class WrittenFiles : public CatalogueServerFixture {};

    TEST_F (WrittenFiles, EveryFileTheUpgraderWritesIsOnTheDiskBeforeItTakesItsName)
    {
        const auto image = LoopbackHttpServer::generatedBody (4096);
        server.serve ("/w/fw_1.00.bin", LoopbackHttpServer::bytes (image));
        const auto downloaded = workFolder().getChildFile ("fw_1.00.bin");

        // Order matters here: the prepared-image entry takes the path of the file that the
        // download entry creates.
        const struct
        {
            const char* what;
            std::function<bool()> write;
        } writers[] = {
            { "the firmware download",
              [&] { return quorlax::downloadFirmwareFile (server.base() + "w/fw_1.00.bin", downloaded, { 512, 1048576 }, {}).wasOk(); } },
            { "a prepared image", [&] { return quorlax::prepareSpreadImage (downloaded.getFullPathName(), "local/", "_M").isNotEmpty(); } },
            { "the flashing tool's file bytes",
              [&] { return quorlax::writeFileBytes (workFolder().getChildFile ("bytes.bin").getFullPathName(), juce::Array<juce::uint8> (1, 2, 3)); } },
        };

        for (const auto& writer : writers)
        {
            SCOPED_TRACE (writer.what);
            // Declared inside the loop, so each writer is measured by a recorder of its own.
            PlexaTest::SaveCalls calls;
            ASSERT_TRUE (writer.write());
            EXPECT_EQ (calls.only ({ "sync file", "rename", "sync folder" }),
                       (std::vector<std::string> { "sync file", "rename", "sync folder" }));
        }
    }

    TEST (WrittenFileBytes, AreANewFileThatTakesTheNameNeverAWriteIntoTheOldOne)
    {
        PlexaTest::TempFolder folder;
        const auto file = folder.file ("image.bin");
        const auto otherName = folder.file ("same file");
        ASSERT_TRUE (quorlax::writeFileBytes (file.getFullPathName(), juce::Array<juce::uint8> (1, 2, 3)));
        // A hard link gives the same file a second name. A rename over image.bin moves only that
        // name to the new file, while a write in place would show through both names.
        ASSERT_EQ (::link (file.getFullPathName().toRawUTF8(), otherName.getFullPathName().toRawUTF8()), 0);

        ASSERT_TRUE (quorlax::writeFileBytes (file.getFullPathName(), juce::Array<juce::uint8> (9)));
        EXPECT_EQ (quorlax::readFileBytes (file.getFullPathName()), juce::Array<juce::uint8> (9));
        EXPECT_EQ (quorlax::readFileBytes (otherName.getFullPathName()), juce::Array<juce::uint8> (1, 2, 3));
    }
   #endif
}
