/*
 * Checks how the CPU model text is turned into a family word, with the text supplied through
 * setCpuModelSource instead of the machine's own. That source outlives a single test, so each test
 * here hands back an empty function at its end, which restores the system's text.
 */
#include "unitlink/CpuFamily.h"

#include <gtest/gtest.h>

using namespace NsTaldo;

namespace
{
    struct CpuModelScope
    {
        explicit CpuModelScope (juce::String text)
        {
            setCpuModelSource ([text] { return text; });
        }
        ~CpuModelScope() { setCpuModelSource ({}); }
    };
}

TEST(LinkCpuFamily, FamilyWordFromModelText)
{
    struct Case { const char* model; const char* word; };
    // Intel and AMD match in lower case too and win over a later "M1", while "apple m1" in lower
    // case gives nothing.
    const Case cases[] = {
        { "Intel(R) Core(TM) i7-9750H CPU @ 2.60GHz", "Intel" },
        { "AMD Ryzen 7 5800X", "AMD" },
        { "amd ryzen", "AMD" },
        { "intel xeon", "Intel" },
        { "Apple M1", "M1" },
        { "Apple M1 Pro", "Pro" },
        { "Apple M2 Max", "Max" },
        { "Apple M2 Ultra", "Ultra" },
        { "Apple M1 Ultra", "Ultra" },
        { "Apple M2", "M2" },
        { "VirtualApple @ 2.50GHz", "M1" },
        { "VirtualApple Pro", "" },
        { "", "" },
        { "apple m1", "" },
        { "Intel M1 hybrid", "Intel" },
        { "Pro Max Ultra", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        CpuModelScope model (c.model);
        EXPECT_EQ (cpuFamilyName(), c.word);
    }
}

TEST(LinkCpuFamily, EachTestReadsTheModelAfresh)
{
    juce::String model = "Apple M2";
    // Captured by reference, so the change below must show at the next query.
    setCpuModelSource ([&model] { return model; });

    EXPECT_TRUE (isPlainM2Cpu());
    model = "Apple M2 Pro";
    EXPECT_FALSE (isPlainM2Cpu());
    EXPECT_TRUE (isProCpu());
    EXPECT_FALSE (isMaxCpu());

    setCpuModelSource ({});
    EXPECT_EQ (cpuModelText(), juce::SystemStats::getCpuModel());
}
