#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

#if JUCE_LINUX
 #include <sys/resource.h>
#endif

// The peak memory of loading a mapping file, each load in a process of its own so that no other
// benchmark's memory counts: this program runs itself again with "--load-once <file>".
namespace PlexaBench
{
    inline constexpr const char* loadOnceArgument = "--load-once";

    // Loads the file once into a new host state; 0 when it loaded.
    int loadOnce (const juce::File& file);

    // The peak resident size of this process so far, in megabytes (0 where it cannot be read).
    inline double peakMegabytesOfThisProcess()
    {
       #if JUCE_LINUX
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_maxrss / 1024.0;
       #else
        return 0.0;
       #endif
    }

    // The child's part: loads the file and prints its peak; its exit code says whether it loaded.
    inline int loadOnceAndPrintPeak (const char* path)
    {
        const auto result = loadOnce (juce::File (juce::String (juce::CharPointer_UTF8 (path))));
        std::printf ("%.1f\n", peakMegabytesOfThisProcess());
        return result;
    }

    // The peak of a child process that loads the file once; 0 when that could not be measured.
    inline double peakMegabytesOfLoad (const juce::File& file)
    {
        juce::ChildProcess child;
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

        if (! child.start (juce::StringArray { self.getFullPathName(), loadOnceArgument, file.getFullPathName() }))
            return 0;

        const auto output = child.readAllProcessOutput();
        return child.getExitCode() == 0 ? output.trim().getDoubleValue() : 0;
    }
}
