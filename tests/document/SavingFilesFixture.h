#pragma once

#include <gtest/gtest.h>

#include "document/HostState.h"
#include "document/MappingFiles.h"
#include "shell/FileReplacement.h"
#include "support/DocumentFixtures.h"
#include "support/TempFolder.h"

#include <functional>
#include <vector>

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <sys/resource.h>
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace PlexaTest
{
   #if ! JUCE_WINDOWS
    // The type and mode bits of a file, not following a link at its name.
    inline mode_t modeOf (const juce::File& f)
    {
        struct stat info {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode : 0;
    }
   #endif
}

// Both kinds of save (a mapping file, the settings file), each in a temporary folder of its own.
class SavingFilesTest : public PlexaTest::EditorValuesTest
{
protected:
    PlexaTest::TempFolder folder;
    NsTaldo::HostState hs { PlexaTest::skeletonDocument() };

    struct Saver
    {
        const char* what;
        juce::File target;
        bool isSettings;
        std::function<juce::Result()> result;

        bool save() const   { return result().wasOk(); }
    };

    std::vector<Saver> savers()
    {
        const auto mapping = folder.file ("maps/mine.plexa");
        const auto settings = folder.file ("Quorlax/TaldoM/TaldoM.conf");
        mapping.getParentDirectory().createDirectory();
        settings.getParentDirectory().createDirectory();

        return {
            { "mapping file", mapping, false, [this, mapping] { return NsTaldo::saveMappingFile (hs, mapping, false); } },
            { "settings file", settings, true, [this] { return hs.saveState(); } },
        };
    }

    // A name that the save of the target takes its leftovers by.
    static juce::File leftoverName (const Saver& saver, juce::uint64 randomPart)
    {
        return saver.target.getSiblingFile (Platform::FileReplacement::temporaryNameFor (saver.target.getFileName(), randomPart));
    }

   #if ! JUCE_WINDOWS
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
   #endif
};
