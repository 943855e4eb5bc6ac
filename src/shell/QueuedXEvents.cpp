#include "shell/QueuedXEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
#endif

namespace QueuedXEvents
{
#if JUCE_LINUX || JUCE_BSD
    namespace
    {
        constexpr int checksPerSecond = 50;

        // A window of our own that no one sees: an event sent to it comes back through the
        // connection, which makes the connection readable, and JUCE's reader then handles every
        // event queued before it in order. JUCE passes over events of windows it does not know.
        class Waker final
        {
        public:
            explicit Waker (::Display* d) : display (d)
            {
                XSetWindowAttributes attributes {};
                window = XCreateWindow (display, DefaultRootWindow (display), -10, -10, 1, 1, 0, 0,
                                        InputOnly, CopyFromParent, 0, &attributes);
            }

            ~Waker()
            {
                if (window != 0)
                    XDestroyWindow (display, window);
            }

            void wake() const
            {
                XEvent event {};
                event.xclient.type = ClientMessage;
                event.xclient.display = display;
                event.xclient.window = window;
                event.xclient.format = 32;
                // With no event mask the server sends it to the window's creator: this program.
                XSendEvent (display, window, False, NoEventMask, &event);
                XFlush (display);
            }

        private:
            ::Display* display;
            ::Window window = 0;

            JUCE_DECLARE_NON_COPYABLE (Waker)
        };

        ::Display* displayIfAny()
        {
            if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
                return windowSystem->getDisplay();
            return nullptr;
        }

        // Deleted with JUCE's other objects at shutdown, before the display is closed.
        class CheckTimer final : public juce::Timer, private juce::DeletedAtShutdown
        {
        public:
            explicit CheckTimer (::Display* d) : display (d), waker (d) { startTimerHz (checksPerSecond); }
            ~CheckTimer() override { stopTimer(); }

            void timerCallback() override
            {
                const juce::XWindowSystemUtilities::ScopedXLock lock;

                // Only what Xlib already holds: this asks the server nothing.
                if (XEventsQueued (display, QueuedAlready) > 0)
                    waker.wake();
            }

        private:
            ::Display* display;
            Waker waker;
        };
    }

    void startWhereNeeded()
    {
        JUCE_ASSERT_MESSAGE_THREAD

        static bool started = false;
        auto* display = displayIfAny();

        if (started || display == nullptr)
            return;

        started = true;
        new CheckTimer (display);
    }
#else
    void startWhereNeeded() {}
#endif
}
