#include "EditorFixture.h"

#include "support/Screenshots.h"
#include "support/WindowPixels.h"

#include <functional>

namespace EditorExposureTest
{
    using namespace PlexaTest;

    // The editor's window as the display shows it, after one of the program's own windows over it
    // went away: the area it covered shows the editor again, with nothing more happening (no click,
    // no move over the window) to make the program paint.
    class EditorExposure : public EditorWindowTest
    {
    protected:
        // A labelled button of the editor, with the pointer over it as a person's is.
        juce::Component& hoverALabelledButton()
        {
            setSlotDaws (2, 0, 0);
            auto* labelled = unitControlButtons().getFirst();
            for (auto* b : unitControlButtons())
                if (b->getTooltip().isNotEmpty())
                {
                    labelled = b;
                    break;
                }

            auto& button = *labelled;
            const auto centre = button.getScreenBounds().getCentre();
            juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (centre.toFloat());

            auto* peer = window->getPeer();
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (centre.toFloat()),
                                    {}, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
            return button;
        }

        // How many pixels of the area (the window's coordinates) the display shows unlike the
        // editor's own picture of it.
        int pixelsUnlikeTheEditor (const juce::Image& shown, juce::Rectangle<int> area) const
        {
            area = area.getIntersection (shown.getBounds()).getIntersection (window->getLocalBounds());
            const auto drawn = window->createComponentSnapshot (area, true, 1.0f);
            int unlike = 0;

            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    const auto a = shown.getPixelAt (area.getX() + x, area.getY() + y);
                    const auto b = drawn.getPixelAt (x, y);
                    if (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                            + std::abs (a.getBlue() - b.getBlue()) > 12)
                        ++unlike;
                }

            return unlike;
        }
    };

    TEST_F (EditorExposure, WhereAClosedWindowOfTheProgramWasTheEditorShowsAgain_RealWindow)
    {
        if (! WindowPixels::available())
            GTEST_SKIP() << "needs an X display, or Windows";

        struct Case
        {
            const char* what;
            const char* picture;
            // Shows a window of the program's own over the editor, closes it, and returns the area
            // it covered, in screen coordinates.
            std::function<juce::Rectangle<int>()> showAndClose;
        };

        const Case cases[] = {
            { "a tooltip, the pointer then leaving the window in one move", "window-after-tooltip", [this]
              {
                  hoverALabelledButton();
                  for (int i = 0; i < 20 && ! editor().tooltipWindow.isVisible(); ++i)
                      pump (50);
                  EXPECT_TRUE (editor().tooltipWindow.isVisible());
                  const auto covered = editor().tooltipWindow.getScreenBounds();
                  moveMouseAway (editor());
                  for (int i = 0; i < 20 && editor().tooltipWindow.isVisible(); ++i)
                      pump (50);
                  EXPECT_FALSE (editor().tooltipWindow.isVisible());
                  return covered;
              } },
            { "a message box, dismissed", "window-after-message-box", [this]
              {
                  juce::AlertWindow box ({}, "DAW Mapping Saved Successfully!", juce::MessageBoxIconType::NoIcon);
                  box.addButton ("OK", 1);
                  box.addToDesktop();
                  box.centreAroundComponent (&editor(), box.getWidth(), box.getHeight());
                  box.setVisible (true);
                  box.toFront (false);
                  pump (300);
                  const auto covered = box.getScreenBounds();
                  box.removeFromDesktop();
                  return covered;
              } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            auto& peer = *window->getPeer();
            window->toFront (false);
            moveMouseAway (editor());
            pump (300);

            const auto covered = window->getLocalArea (nullptr, c.showAndClose());
            ASSERT_FALSE (covered.isEmpty());

            // Time for the program to paint what the display asked for, with nothing else sent.
            pump (400);
            const auto shown = WindowPixels::grab (peer);
            ASSERT_TRUE (shown.isValid());
            savePicture (shown, c.picture);

            // A stray pixel of text drawn by the system (under Wine) may differ; a box left in the
            // backdrop's colour differs almost everywhere.
            const auto area = covered.getIntersection (window->getLocalBounds());
            EXPECT_LE (pixelsUnlikeTheEditor (shown, covered), area.getWidth() * area.getHeight() / 100) << covered.toString();
        }
    }
}
