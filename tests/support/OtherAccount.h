#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

#if ! JUCE_WINDOWS
 #include <grp.h>
 #include <pwd.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace PlexaTest
{
   #if ! JUCE_WINDOWS
    // The unprivileged account "nobody", for cases that need a second account: files of
    // another owner, or a step taken without root's rights. Only root can act for it.
    struct OtherAccount
    {
        uid_t uid;
        gid_t gid;
    };

    // The account when this process runs as root (as CI runs the tests); none otherwise.
    inline std::optional<OtherAccount> otherAccount()
    {
        if (::geteuid() != 0)
            return {};

        const auto* entry = ::getpwnam ("nobody");

        if (entry == nullptr || entry->pw_uid == 0)
            return {};

        return OtherAccount { entry->pw_uid, entry->pw_gid };
    }

    // Runs body in a child process that has dropped root's rights for the account's, and
    // reports a failure of the test when the body failed there (its messages go to the same
    // output) or the rights could not be dropped.
    inline void runAs (const OtherAccount& account, const std::function<void()>& body)
    {
        const auto child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            const bool dropped = ::setgroups (0, nullptr) == 0 && ::setgid (account.gid) == 0
                                  && ::setuid (account.uid) == 0 && ::geteuid() == account.uid;

            if (dropped)
                body();

            ::_exit (! dropped ? 2 : (::testing::Test::HasFailure() ? 1 : 0));
        }

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFEXITED (status)) << "status " << status;
        EXPECT_NE (WEXITSTATUS (status), 2) << "the child could not drop root's rights";
        EXPECT_EQ (WEXITSTATUS (status), 0) << "the steps failed in the child, as reported above";
    }
   #endif
}
