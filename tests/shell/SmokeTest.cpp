/*
 * Shows that a test using JUCE strings builds and runs.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

TEST(BuildSmoke, JuceStringsWork)
{
    EXPECT_EQ(juce::String("Taldo") + "-M", "Taldo-M");
}
