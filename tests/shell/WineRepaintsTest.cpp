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

    // The colour the screen shows at a point of the window, as a user sees it.
    juce::Colour shownAt (juce::Component& window, juce::Point<int> local)
    {
        auto* hwnd = (HWND) window.getPeer()->getNativeHandle();
        POINT point { local.x, local.y };
        ClientToScreen (hwnd, &point);
        auto* screen = GetDC (nullptr);
        const auto pixel = GetPixel (screen, point.x, point.y);
        ReleaseDC (nullptr, screen);
        return juce::Colour (GetRValue (pixel), GetGValue (pixel), GetBValue (pixel));
    }

    // Runs the message loop until the window shows the colour, for at most about two seconds;
    // returns what it shows then.
    juce::Colour runUntilShown (juce::Component& window, juce::Colour wanted)
    {
        auto shown = shownAt (window, { 80, 60 });

        for (int i = 0; i < 40 && shown != wanted; ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            shown = shownAt (window, { 80, 60 });
        }

        return shown;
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
        ASSERT_EQ (runUntilShown (swatch, juce::Colours::red), juce::Colours::red);

        const juce::Colour changes[] { juce::Colours::blue, juce::Colours::lime };

        for (const auto& next : changes)
        {
            swatch.colour = next;
            swatch.repaint();
            EXPECT_EQ (runUntilShown (swatch, next), next);
        }
#else
        EXPECT_FALSE (WineRepaints::runningUnderWine());
#endif
    }
}
