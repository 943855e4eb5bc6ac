#include <gtest/gtest.h>

#include "upgrader/FirmwareCatalogue.h"
#include "upgrader/FirmwareDownload.h"
#include "upgrader/FirmwareServer.h"
#include "support/InChildProcess.h"
#include "support/OtherAccount.h"
#include "support/TempFolder.h"

#if ! JUCE_WINDOWS
 #include <sys/resource.h>
 #include <unistd.h>

// A catalogue read or a download whose thread the system refuses (the account's limit of running
// processes and threads reached) ends at once with a reason the user can act on, instead of
// ending the program or reading as a stop.
TEST (ServerJob, WorkWhoseThreadTheSystemRefusesEndsWithThatReason)
{
    const auto atThreadLimit = [] (rlim_t threads)
    {
        const rlimit limit { threads, threads };
        ASSERT_EQ (::setrlimit (RLIMIT_NPROC, &limit), 0);

        PlexaTest::TempFolder folder;
        const auto target = folder.file ("taldo_m_2.07.bin");
        const auto downloaded = quorlax::downloadFirmwareFile ("https://127.0.0.1:9/taldo_m_2.07.bin", target,
                                                               { 512, 1048576 }, {});
        EXPECT_EQ (downloaded.getErrorMessage(), juce::String (quorlax::ServerJob::refusedText));
        EXPECT_TRUE (folder.get().findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).isEmpty());

        juce::ValueTree catalogue ("firmwares");
        const auto fetched = quorlax::fetchFirmwareCatalogueInBackground (2057, catalogue, {});
        EXPECT_EQ (fetched.getErrorMessage(), juce::String (quorlax::ServerJob::refusedText));
        EXPECT_EQ (catalogue.getNumChildren(), 0);
    };

    // Root is not held to the limit: the child acts as an account of its own, whose only process
    // it is, so a limit of one refuses the job's thread. Otherwise only a limit of none is sure.
    if (PlexaTest::otherAccount())
    {
        const PlexaTest::OtherAccount own { static_cast<uid_t> (62000 + ::getpid() % 3000), 62000 };
        PlexaTest::runAs (own, [&] { atThreadLimit (1); });
    }
    else
    {
        PlexaTest::runInChildProcess ([&] { atThreadLimit (0); });
    }
}
#endif
