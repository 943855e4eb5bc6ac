#pragma once

#include <gtest/gtest.h>

#include <functional>

#if ! JUCE_WINDOWS
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace PlexaTest
{
   #if ! JUCE_WINDOWS
    // Runs body in a child process, for steps that change what the whole process has (its
    // descriptors, its limits), and reports a failure of the test when the body failed there (its
    // messages go to the same output).
    inline void runInChildProcess (const std::function<void()>& body)
    {
        const auto child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            body();
            ::_exit (::testing::Test::HasFailure() ? 1 : 0);
        }

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFEXITED (status)) << "status " << status;
        EXPECT_EQ (WEXITSTATUS (status), 0) << "the steps failed in the child, as reported above";
    }
   #endif
}
