#include <gtest/gtest.h>

#include "shell/Platform.h"

namespace
{
    constexpr int windows10Index = juce::SystemStats::Windows10 - 0x200;

    bool runningOnWindows()
    {
        return (Platform::operatingSystemType() & juce::SystemStats::Windows) != 0;
    }

    // Restores the platform's own folders however the test ends.
    struct FolderOverride
    {
        explicit FolderOverride (const juce::File& folder) { Platform::setFolderOverrideForTests (folder); }
        ~FolderOverride() { Platform::setFolderOverrideForTests ({}); }
    };
}

TEST(Platform, OsIndexIsWindowsVersionOnWindowsAndPacedElsewhere)
{
    if (runningOnWindows())
    {
        EXPECT_EQ(Platform::osIndex(), Platform::operatingSystemType() - 0x200);
        EXPECT_GE(Platform::osIndex(), 1) << "a Windows version index, not another family's type";
        EXPECT_LE(Platform::osIndex(), 0xff);
    }
    else
    {
        EXPECT_EQ(Platform::osIndex(), windows10Index);
    }
}

TEST(Platform, WindowsFoldersAreProgramData)
{
    if (! runningOnWindows())
        GTEST_SKIP() << "C:\\ProgramData exists only on Windows; elsewhere the folders are JUCE's equivalent";

    EXPECT_TRUE(Platform::commonApplicationDataFolder().getFullPathName().equalsIgnoreCase ("C:\\ProgramData"))
        << Platform::commonApplicationDataFolder().getFullPathName();
    EXPECT_EQ(Platform::workFolder().getFullPathName(), "c:\\ProgramData");
    EXPECT_TRUE(Platform::workFolder().isDirectory());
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
    const auto ownCommon = Platform::commonApplicationDataFolder();
    const auto ownWork = Platform::workFolder();
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plexa-platform-test");

    {
        FolderOverride redirect (temp);
        EXPECT_EQ(Platform::commonApplicationDataFolder(), temp);
        EXPECT_EQ(Platform::workFolder(), temp);
    }

    EXPECT_EQ(Platform::commonApplicationDataFolder(), ownCommon);
    EXPECT_EQ(Platform::workFolder(), ownWork);
}
