#include "shell/WineRepaints.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace WineRepaintsTest
{
#if JUCE_WINDOWS
    // A window of one colour, that the test changes.
    class Swatch final : public juce::Component
    {
    public:
        juce::Colour colour { juce::Colours::red };
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
    };

    // The colour the window's surface shows at a point, as the display has it.
    juce::Colour shownAt (juce::Component& window, juce::Point<int> local)
    {
        auto* hwnd = (HWND) window.getPeer()->getNativeHandle();
        auto* dc = GetDC (hwnd);
        const auto pixel = GetPixel (dc, local.x, local.y);
        ReleaseDC (hwnd, dc);
        return juce::Colour (GetRValue (pixel), GetGValue (pixel), GetBValue (pixel));
    }

    void runLoop (int ms)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }
#endif

    // A change shows in the window as a user sees it: under Wine, whose display never reports the
    // vertical blank that JUCE hands repaints over on, the program's own timer hands them over.
    TEST (WineRepaints, AChangeShowsInTheWindowAfterItsFirstPicture_RealWindow)
    {
#if JUCE_WINDOWS
        if (! WineRepaints::runningUnderWine())
            GTEST_SKIP() << "Windows itself reports the vertical blank";

        WineRepaints::startWhereNeeded();   // as the program does when it starts

        Swatch swatch;
        swatch.setBounds (100, 100, 160, 120);
        swatch.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        swatch.setVisible (true);
        runLoop (300);
        ASSERT_EQ (shownAt (swatch, { 80, 60 }), juce::Colours::red);

        const juce::Colour changes[] { juce::Colours::blue, juce::Colours::lime };

        for (const auto& next : changes)
        {
            swatch.colour = next;
            swatch.repaint();
            runLoop (150);
            EXPECT_EQ (shownAt (swatch, { 80, 60 }), next);
        }
#else
        EXPECT_FALSE (WineRepaints::runningUnderWine());
#endif
    }
}
