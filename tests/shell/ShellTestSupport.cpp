#include "ShellTestSupport.h"

#include <cstdlib>

namespace ShellTest
{
    juce::File programFile()
    {
       #if JUCE_WINDOWS
        return juce::File (PLEXA_BIN_DIR).getChildFile ("Taldo-M Plexa.exe");
       #else
        return juce::File (PLEXA_BIN_DIR).getChildFile ("Taldo-M Plexa");
       #endif
    }

    void useUniqueInstanceKey()
    {
        static const bool done = []
        {
            auto key = "test" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
           #if JUCE_WINDOWS
            _putenv_s ("PLEXA_INSTANCE_KEY", key.toRawUTF8());
           #else
            setenv ("PLEXA_INSTANCE_KEY", key.toRawUTF8(), 1);
           #endif
            return true;
        }();
        juce::ignoreUnused (done);
    }

    bool pumpUntil (const std::function<bool()>& condition, int limitMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return true;
    }
}
