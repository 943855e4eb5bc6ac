#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>

// The peak memory and the time of loading a mapping file, each load in a process of its own so
// that no other benchmark's memory counts and the load finds a heap as a program's first load
// does: this program runs itself again with "--load-once <file>".
namespace PlexaBench
{
    inline constexpr const char* loadOnceArgument = "--load-once";

    // Loads the file once into a new host state, giving the processor time of the load alone in
    // loadMs; 0 when it loaded.
    int loadOnce (const juce::File& file, double& loadMs);

    // A size the kernel keeps of this process (a "Vm...:" line of /proc/self/status, such as
    // "VmRSS" or "VmHWM"), in megabytes; 0 where it cannot be read.
    inline double statusMegabytes (const char* field)
    {
       #if JUCE_LINUX
        if (auto* status = std::fopen ("/proc/self/status", "r"))
        {
            const auto length = std::strlen (field);
            char line[256];
            double kilobytes = 0;

            while (std::fgets (line, sizeof (line), status) != nullptr)
                if (std::strncmp (line, field, length) == 0 && line[length] == ':'
                    && std::sscanf (line + length + 1, "%lf", &kilobytes) == 1)
                    break;

            std::fclose (status);
            return kilobytes / 1024.0;
        }
       #else
        juce::ignoreUnused (field);
       #endif
        return 0.0;
    }

    // The peak resident size of this process's own memory so far, in megabytes (0 where it cannot
    // be read). The kernel's high-water mark of the process's address space, not getrusage's
    // maxrss: that one keeps, across the exec that starts a child, the peak of the copy of the
    // parent it was forked from, which would be counted as the child's own.
    inline double peakMegabytesOfThisProcess()
    {
        return statusMegabytes ("VmHWM");
    }

    // The child's part: loads the file and prints its peak and the load's time; its exit code says
    // whether it loaded.
    inline int loadOnceAndPrintPeak (const char* path)
    {
        double loadMs = 0;
        const auto result = loadOnce (juce::File (juce::String (juce::CharPointer_UTF8 (path))), loadMs);
        std::printf ("%.1f %.1f\n", peakMegabytesOfThisProcess(), loadMs);
        return result;
    }

    struct LoadFigures
    {
        double peakMegabytes = 0;   // 0 when it could not be measured
        double loadMs = 0;
    };

    // The figures of a child process that loads the file once.
    inline LoadFigures figuresOfLoad (const juce::File& file)
    {
        juce::ChildProcess child;
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

        if (! child.start (juce::StringArray { self.getFullPathName(), loadOnceArgument, file.getFullPathName() }))
            return {};

        const auto output = juce::StringArray::fromTokens (child.readAllProcessOutput().trim(), " ", "");

        if (child.getExitCode() != 0 || output.size() != 2)
            return {};

        return { output[0].getDoubleValue(), output[1].getDoubleValue() };
    }
}
