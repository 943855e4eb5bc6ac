/*
 * Routes a screen saver switch to a function kept in one static slot when tests have filled it,
 * and otherwise to JUCE's desktop, provided a display answers there.
 */
#include "shell/Platform.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    std::function<void (bool)>& screenSaverSwitchForTests()
    {
        static std::function<void (bool)> onSwitch;
        return onSwitch;
    }

    // Whether a desktop answers: on Linux the desktop has displays only while an X display is open.
    bool desktopAvailable()
    {
       #if JUCE_LINUX || JUCE_BSD
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
       #else
        return true;
       #endif
    }
}

namespace Platform
{
    void setScreenSaverEnabled (bool enabled)
    {
        // An empty std::function tests false here; a set one is called before any display check,
        // so it works without a desktop.
        if (auto& onSwitch = screenSaverSwitchForTests())
        {
            onSwitch (enabled);
            return;
        }

        if (desktopAvailable())
            juce::Desktop::setScreenSaverEnabled (enabled);
    }

    void setScreenSaverSwitchForTests (std::function<void (bool)> onSwitch)
    {
        screenSaverSwitchForTests() = std::move (onSwitch);
    }
}
