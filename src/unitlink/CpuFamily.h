#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The family word of the computer's processor, shown in the window title and the CPU box.
namespace NsTaldo
{
    // The processor model text that the operating system reports (SystemStats::getCpuModel),
    // unless a test has set its own source.
    juce::String cpuModelText();

    // Replaces the model text source for tests; an empty function restores the system's.
    void setCpuModelSource (std::function<juce::String()> source);

    bool isIntelCpu();
    bool isAmdCpu();
    bool isPlainM1Cpu();
    bool isPlainM2Cpu();
    bool isProCpu();
    bool isMaxCpu();
    bool isUltraCpu();

    // "Intel", "AMD", "M1", "M2", "Pro", "Max", "Ultra" (the first test that holds), or empty.
    juce::String cpuFamilyName();
}
