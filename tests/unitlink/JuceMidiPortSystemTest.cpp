#include "unitlink/JuceMidiPortSystem.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
 #include <cstdio>
 #include <unistd.h>
#endif

namespace JuceMidiPortSystemTest
{
#if JUCE_LINUX
    // What the process writes to its standard error while `run` runs.
    template <typename Function>
    juce::String standardErrorOf (Function&& run)
    {
        std::fflush (stderr);
        const auto file = juce::File::createTempFile ("stderr");
        auto* capture = std::fopen (file.getFullPathName().toRawUTF8(), "w");
        if (capture == nullptr)
            return "no capture file";

        const int saved = ::dup (STDERR_FILENO);
        ::dup2 (::fileno (capture), STDERR_FILENO);
        run();
        std::fflush (stderr);
        ::dup2 (saved, STDERR_FILENO);
        ::close (saved);
        std::fclose (capture);

        const auto text = file.loadFileAsString();
        file.deleteFile();
        return text;
    }

    // Every look at the computer's ports asks the system's MIDI sequencer. Where it is missing (or
    // fails to open) the failure reaches the terminal once, not once per look.
    TEST (JuceMidiPorts, ASequencerThatFailsIsReportedOnceNotOnEveryLook)
    {
        NsTaldo::JuceMidiPortSystem system;

        const auto written = standardErrorOf ([&]
        {
            for (int look = 0; look < 10; ++look)
            {
                system.inputs();
                system.outputs();
            }
        });

        juce::StringArray lines;
        lines.addLines (written);
        lines.removeEmptyStrings();
        EXPECT_LE (lines.size(), 1) << written;
    }
#endif
}
