/*
 * Sorts the processor model text into one family word by looking for substrings. Each test fetches
 * the text again through cpuModelText, so a newly set source takes effect at the next call.
 */
#include "unitlink/CpuFamily.h"

namespace NsTaldo
{
    namespace
    {
        // A local static exists from its first use, so a source can be set however early; the
        // reference lets the setter replace it in place.
        std::function<juce::String()>& modelSource()
        {
            static std::function<juce::String()> source;
            return source;
        }

        bool isAppleSilicon (const juce::String& c)
        {
            return c.contains ("M1") || c.contains ("M2");
        }

        bool hasTierWord (const juce::String& c)
        {
            return c.contains ("Pro") || c.contains ("Max") || c.contains ("Ultra");
        }
    }

    juce::String cpuModelText()
    {
        if (const auto& source = modelSource())
            return source();

        // Read once: the system reads it from a file each time, and the window title asks for it
        // at every tick of the connection timer.
        static const juce::String systemModel = juce::SystemStats::getCpuModel();
        return systemModel;
    }

    void setCpuModelSource (std::function<juce::String()> source)
    {
        modelSource() = std::move (source);
    }

    bool isIntelCpu()  { return cpuModelText().containsIgnoreCase ("Intel"); }
    bool isAmdCpu()    { return cpuModelText().containsIgnoreCase ("AMD"); }

    bool isPlainM1Cpu()
    {
        const auto c = cpuModelText();
        // "Apple M1 Pro" also contains M1, so the tier word has to rule it out here.
        return (c.contains ("M1") || c.contains ("VirtualApple")) && ! hasTierWord (c);
    }

    bool isPlainM2Cpu()
    {
        const auto c = cpuModelText();
        return c.contains ("M2") && ! hasTierWord (c);
    }

    // The chip name is required too, because "Pro" alone also matches "Processor" in other makers'
    // texts.
    bool isProCpu()   { const auto c = cpuModelText(); return isAppleSilicon (c) && c.contains ("Pro"); }
    bool isMaxCpu()   { const auto c = cpuModelText(); return isAppleSilicon (c) && c.contains ("Max"); }
    bool isUltraCpu() { const auto c = cpuModelText(); return isAppleSilicon (c) && c.contains ("Ultra"); }

    juce::String cpuFamilyName()
    {
        struct Test { bool (*holds)(); const char* word; };
        static const Test tests[] = {
            { isIntelCpu, "Intel" }, { isAmdCpu, "AMD" }, { isPlainM1Cpu, "M1" }, { isPlainM2Cpu, "M2" },
            { isProCpu, "Pro" }, { isMaxCpu, "Max" }, { isUltraCpu, "Ultra" },
        };

        // "Apple M2 Max" fails the plain M2 test on its tier word and gives "Max"; a text that no
        // test accepts gives an empty string.
        for (const auto& test : tests)
            if (test.holds())
                return test.word;

        return {};
    }
}
