#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsTaldo
{
    // The editor's right tab panel of the detail pages: the current tab stands out in sky blue,
    // the others are cadet blue. It never deletes its pages.
    class DistinctTabComp final : public juce::TabbedComponent
    {
    public:
        DistinctTabComp() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop) {}

        void currentTabChanged (int newIndex, const juce::String&) override
        {
            if (previousTabIndex != -1 && previousTabIndex < getNumTabs())
                setTabBackgroundColour (previousTabIndex, juce::Colour (0xff5f9ea0));

            previousTabIndex = newIndex;

            if (newIndex >= 0 && newIndex < getNumTabs())
                setTabBackgroundColour (newIndex, juce::Colour (0xff87ceeb));
        }

        int previousTabIndex = -1;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DistinctTabComp)
    };
}
