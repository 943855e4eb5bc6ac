#include <gtest/gtest.h>

#include "document/HostState.h"
#include "document/MappingFiles.h"
#include "support/DocumentFixtures.h"
#include "support/TempFolder.h"

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <sys/resource.h>
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

// Both kinds of save (a mapping file, the settings file) write through a temporary file beside
// their target: what that file shows meanwhile, what it leaves behind, and what the target is.

using namespace NsTaldo;

#if ! JUCE_WINDOWS
namespace
{
    mode_t modeOf (const juce::File& f)
    {
        struct stat info {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode : 0;
    }

    // The files of a folder other than `except`.
    juce::Array<juce::File> othersIn (const juce::File& folder, const juce::File& except)
    {
        auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        files.removeAllInstancesOf (except);
        return files;
    }
}

class SavingFilesTest : public PlexaTest::EditorValuesTest
{
protected:
    PlexaTest::TempFolder folder;
    HostState hs { PlexaTest::skeletonDocument() };

    struct Saver
    {
        const char* what;
        juce::File target;
        std::function<bool()> save;
    };

    std::vector<Saver> savers()
    {
        const auto mapping = folder.file ("maps/mine.plexa");
        const auto settings = folder.file ("Quorlax/TaldoM/TaldoM.conf");
        mapping.getParentDirectory().createDirectory();
        settings.getParentDirectory().createDirectory();

        return {
            { "mapping file", mapping, [this, mapping] { return saveMappingFile (hs, mapping, false).wasOk(); } },
            { "settings file", settings, [this] { return hs.saveState().wasOk(); } },
        };
    }

    // Runs a save in a child process that the system kills at its first byte written, as a save
    // is cut off by a crash or a power cut.
    static void killedMidWrite (const Saver& saver)
    {
        const auto child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            ::umask (022);
            std::signal (SIGXFSZ, SIG_DFL);
            rlimit limit {};
            ::getrlimit (RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 0;
            ::setrlimit (RLIMIT_FSIZE, &limit);
            saver.save();
            ::_exit (0);
        }

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGXFSZ) << "status " << status;
    }
};

TEST_F (SavingFilesTest, AnInterruptedSaveLeavesOnlyAPrivateCopyThatTheNextSaveRemoves)
{
    for (const auto& saver : savers())
    {
        // Existing targets of several modes, and none (whose copy is the owner's alone).
        for (int mode : { 0600, 0640, 0400, -1 })
        {
            SCOPED_TRACE (juce::String (saver.what) + " " + juce::String::formatted ("%o", mode));
            const auto dir = saver.target.getParentDirectory();
            saver.target.deleteFile();

            if (mode >= 0)
            {
                ASSERT_TRUE (saver.save());
                ASSERT_EQ (::chmod (saver.target.getFullPathName().toRawUTF8(), (mode_t) mode), 0);
            }

            const auto before = saver.target.loadFileAsString();
            killedMidWrite (saver);

            const auto leftovers = othersIn (dir, saver.target);
            ASSERT_EQ (leftovers.size(), 1);
            EXPECT_EQ (modeOf (leftovers[0]) & 07777, (mode_t) (mode >= 0 ? mode : 0600));
            EXPECT_EQ (saver.target.loadFileAsString(), before);

            ASSERT_TRUE (saver.save());
            EXPECT_TRUE (othersIn (dir, saver.target).isEmpty());

            if (mode >= 0)
            {
                EXPECT_EQ (modeOf (saver.target) & 07777, (mode_t) mode);
            }
        }

        // The user's own files of names like a leftover's stay.
        const auto stem = saver.target.getFileNameWithoutExtension();
        const auto extension = saver.target.getFileExtension();

        for (const auto& name : { stem + "_temp1" + extension, "." + stem + "_temp12" + extension, stem + "_tempabcdefgh" + extension })
        {
            SCOPED_TRACE (name);
            const auto own = saver.target.getSiblingFile (name);
            ASSERT_TRUE (own.replaceWithText ("mine"));
            ASSERT_TRUE (saver.save());
            EXPECT_EQ (own.loadFileAsString(), "mine");
            own.deleteFile();
        }
    }
}

TEST_F (SavingFilesTest, SavingThroughALinkWritesItsTargetAndAFolderIsNeverReplaced)
{
    for (const auto& saver : savers())
    {
        SCOPED_TRACE (saver.what);
        const auto dir = saver.target.getParentDirectory();

        // A link (relative, through a second link) to a file elsewhere: the file takes the save.
        const auto real = folder.file ("elsewhere/real");
        real.getParentDirectory().createDirectory();
        real.replaceWithText ("old");
        const auto middle = folder.file ("elsewhere/middle");
        ASSERT_EQ (::symlink ("real", middle.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink (middle.getFullPathName().toRawUTF8(), saver.target.getFullPathName().toRawUTF8()), 0);

        ASSERT_TRUE (saver.save());
        EXPECT_TRUE (S_ISLNK (modeOf (saver.target)));
        EXPECT_TRUE (S_ISLNK (modeOf (middle)));
        EXPECT_NE (real.loadFileAsString(), "old");
        EXPECT_TRUE (othersIn (dir, saver.target).isEmpty());
        EXPECT_EQ (othersIn (real.getParentDirectory(), real).size(), 1);

        // An empty folder where the file should be stays, and the save fails.
        saver.target.deleteFile();
        real.getParentDirectory().deleteRecursively();
        ASSERT_TRUE (saver.target.createDirectory());
        EXPECT_FALSE (saver.save());
        EXPECT_TRUE (saver.target.isDirectory());
        EXPECT_TRUE (othersIn (dir, saver.target).isEmpty());
        saver.target.deleteRecursively();
    }
}
#endif
