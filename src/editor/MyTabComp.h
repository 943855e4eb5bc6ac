#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsTaldo
{
    // The editor's left tab panel; it only shows its pages and never deletes them.
    class MyTabComp final : public juce::TabbedComponent
    {
    public:
        MyTabComp() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop) {}

        void currentTabChanged (int newIndex, const juce::String&) override
        {
            shownTabIndex = newIndex;

            if (auto* parent = getParentComponent())
                parent->repaint();
        }

        int shownTabIndex = -1;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyTabComp)
    };
}
