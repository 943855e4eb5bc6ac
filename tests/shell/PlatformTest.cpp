/*
 * Checks the operating system index, the data folders, the creation of private folders and files,
 * and the screen saver switch. Expectations that differ by system are chosen at run time, or by
 * the preprocessor where a JUCE name exists only in Windows builds. The folder override and the
 * screen saver switch are process-wide, so a test that replaces one puts the platform's own back.
 * Tests that write files work in a unique temporary folder and delete it at the end.
 */
#include <gtest/gtest.h>

#include "shell/Platform.h"
#include "support/TempFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // JUCE's Windows types are the family bit 0x200 combined with a small version number, so the
    // subtraction leaves that number alone.
    constexpr int windows10Index = juce::SystemStats::Windows10 - 0x200;

    bool runningOnWindows()
    {
        // Masking with the family bit matches every Windows version, where comparing for equality
        // would match none of the specific ones.
        return (Platform::operatingSystemType() & juce::SystemStats::Windows) != 0;
    }

    // Restores the platform's own folders however the test ends.
    struct FolderOverride
    {
        // An empty juce::File lifts the override, which is what the destructor relies on.
        explicit FolderOverride (const juce::File& folder) { Platform::setFolderOverrideForTests (folder); }
        ~FolderOverride() { Platform::setFolderOverrideForTests ({}); }
    };
}

TEST(Platform, OsIndexIsWindowsVersionOnWindowsAndPacedElsewhere)
{
    if (runningOnWindows())
    {
        // The two bounds below catch a type from another family: one with bit 0x100 would give a
        // negative index, and one with bit 0x400 would give at least 0x200, above 0xff.
        EXPECT_EQ(Platform::osIndex(), Platform::operatingSystemType() - 0x200);
        EXPECT_GE(Platform::osIndex(), 1) << "a Windows version index, not another family's type";
        EXPECT_LE(Platform::osIndex(), 0xff);
    }
    else
    {
        EXPECT_EQ(Platform::osIndex(), windows10Index);
    }
}

TEST(Platform, WindowsFoldersAreProgramDataAndTheUsersOwn)
{
    if (! runningOnWindows())
        GTEST_SKIP() << "C:\\ProgramData exists only on Windows; elsewhere the folders are JUCE's equivalent";

    EXPECT_TRUE(Platform::commonApplicationDataFolder().getFullPathName().equalsIgnoreCase ("C:\\ProgramData"))
        << Platform::commonApplicationDataFolder().getFullPathName();

   #if JUCE_WINDOWS
    // Firmware is kept where only this user can write, never in the shared ProgramData.
    const auto localData = juce::File::getSpecialLocation (juce::File::windowsLocalAppData);
    // isAChildOf() accepts any depth below the folder but not the folder itself.
    EXPECT_TRUE(Platform::workFolder().isAChildOf (localData)) << Platform::workFolder().getFullPathName();
    EXPECT_FALSE(Platform::workFolder().isAChildOf (Platform::commonApplicationDataFolder()));
    // This acts on the user's real work folder, not a temporary one, and leaves it in place.
    EXPECT_TRUE(Platform::createPrivateFolder (Platform::workFolder()).wasOk());
   #endif
}

TEST(Platform, WindowsReportsWindows10OrLaterUnderTheTestMachine)
{
    if (! runningOnWindows())
        GTEST_SKIP() << "the Windows version index exists only on Windows";

    // The build machines run the Windows tests under Wine, which reports Windows 10.
    EXPECT_GE(Platform::osIndex(), windows10Index);
}

TEST(Platform, TestOverrideRedirectsBothFoldersAndIsUndone)
{
    // Both folders are read before the override so that there is something to compare with once it
    // has gone.
    const auto ownCommon = Platform::commonApplicationDataFolder();
    const auto ownWork = Platform::workFolder();
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plexa-platform-test");

    {
        // The inner block ends the override before the last two checks. Only paths are compared,
        // so the temporary folder need not exist.
        FolderOverride redirect (temp);
        EXPECT_EQ(Platform::commonApplicationDataFolder(), temp);
        EXPECT_EQ(Platform::workFolder(), temp);
    }

    EXPECT_EQ(Platform::commonApplicationDataFolder(), ownCommon);
    EXPECT_EQ(Platform::workFolder(), ownWork);
}

TEST(Platform, PrivateFolderIsCreatedForTheUserAlone)
{
    const auto temp = PlexaTest::createUniqueTempFolder ("plexa-private");
    // Two levels deep, so the missing parent "a" has to be created as well.
    const auto folder = temp.getChildFile ("a/work");

    EXPECT_TRUE (Platform::createPrivateFolder (folder).wasOk());
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (Platform::createPrivateFolder (folder).wasOk()) << "an existing folder of ours is fine";

    if (! runningOnWindows())
    {
        // Only the owner may enter, read or write: nobody else can plant files or links in it.
        juce::ChildProcess stat;
        // The format %a prints the mode in octal: 700 gives the owner read, write and enter, and
        // gives group and others nothing. The output ends in a newline, hence the trim.
        ASSERT_TRUE (stat.start (juce::StringArray { "stat", "-c", "%a", folder.getFullPathName() }));
        EXPECT_EQ (stat.readAllProcessOutput().trim(), "700");

        // A link where the folder should be is refused, not followed.
        const auto link = temp.getChildFile ("linked");
        // The link points at the private folder just accepted, so the refusal below can only come
        // from its being a link.
        ASSERT_TRUE (folder.createSymbolicLink (link, true));
        EXPECT_TRUE (Platform::isLink (link));
        EXPECT_FALSE (Platform::isLink (folder));
        EXPECT_TRUE (Platform::createPrivateFolder (link).failed());
    }

    // A file where the folder should be is refused.
    const auto file = temp.getChildFile ("plain.txt");
    ASSERT_TRUE (file.replaceWithText ("x"));
    EXPECT_TRUE (Platform::createPrivateFolder (file).failed());

    temp.deleteRecursively();
}

TEST(Platform, NewPrivateFileIsNeverOneAlreadyThere)
{
    const auto temp = PlexaTest::createUniqueTempFolder ("plexa-private");
    ASSERT_TRUE (temp.createDirectory());

    const auto file = temp.getChildFile ("new.part");
    // The first call creates an empty file; the second must fail because the name is now taken,
    // even though the file there is our own.
    EXPECT_TRUE (Platform::createNewPrivateFile (file));
    EXPECT_EQ (file.getSize(), 0);
    EXPECT_FALSE (Platform::createNewPrivateFile (file));

    if (! runningOnWindows())
    {
        const auto target = temp.getChildFile ("target.txt");
        const auto link = temp.getChildFile ("link.part");
        ASSERT_TRUE (target.createSymbolicLink (link, true));   // dangling: target does not exist yet
        EXPECT_FALSE (Platform::createNewPrivateFile (link));
        // Creating through the dangling link would have made the target appear, so its absence
        // shows the link was not followed.
        EXPECT_FALSE (target.exists());
    }

    temp.deleteRecursively();
}

TEST(Platform, WorkFolderIsThePlatformsOwn)
{
   #if JUCE_WINDOWS
    EXPECT_TRUE (Platform::workFolder().isAChildOf (juce::File::getSpecialLocation (juce::File::windowsLocalAppData)));
   #else
    EXPECT_TRUE (Platform::workFolder().isAChildOf (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)));
   #endif
}

TEST(Platform, ScreenSaverSwitchNeedsNoDesktop)
{
    std::vector<bool> switched;
    // The replacement records each request in place of the real switch. It holds a reference to
    // the local vector, so it must be removed before the test returns.
    Platform::setScreenSaverSwitchForTests ([&switched] (bool on) { switched.push_back (on); });
    Platform::setScreenSaverEnabled (false);
    Platform::setScreenSaverEnabled (true);
    Platform::setScreenSaverSwitchForTests (nullptr);
    EXPECT_EQ (switched, (std::vector<bool> { false, true }));

    // The real switch: with a desktop it reaches it; without one (no display) it does nothing
    // where the desktop's own call would crash.
    Platform::setScreenSaverEnabled (false);
    Platform::setScreenSaverEnabled (true);
    // Switching on comes last, so the rest of the run is not left with the screen saver disabled.
    EXPECT_TRUE (juce::Desktop::isScreenSaverEnabled());
}
