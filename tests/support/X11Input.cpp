/*
 * Builds X button, motion and key events by hand and sends them to a peer's window over the tests'
 * own connection. The queue functions fill an event and pass it to send(), which leaves it in
 * Xlib's output buffer; flush() pushes out what the buffer holds. Pointer events are preceded by a
 * real pointer move, so the event and the live pointer position agree. Without a display nothing
 * is queued.
 */
#include "support/X11Input.h"

#include "support/X11Connection.h"

namespace PlexaTest::X11Input
{
#if JUCE_LINUX
    namespace
    {
        // The events are sent to the window like any other client's, and the program reads them
        // from its own connection as the display server writes them.
        using X11Connection::display;
        using X11Connection::windowOf;

        juce::Point<int> onScreen (juce::ComponentPeer& peer, juce::Point<int> local)
        {
            return peer.localToGlobal (local);
        }

        // Works for each event kind, since the xany fields lie at the start of them all. Callers
        // set the type and the other fields first. The mask picks which clients of the window
        // receive the event, and False keeps it from passing on to parent windows.
        void send (juce::ComponentPeer& peer, XEvent& event, long mask)
        {
            event.xany.display = display();
            event.xany.window = windowOf (peer);
            XSendEvent (display(), windowOf (peer), False, mask, &event);
        }

        void fillPointerEvent (juce::ComponentPeer& peer, juce::Point<int> local, XEvent& event)
        {
            const auto screen = onScreen (peer, local);
            auto& button = event.xbutton;   // the pointer fields lie alike in button and motion events
            button.root = DefaultRootWindow (display());
            button.subwindow = None;
            button.time = CurrentTime;
            button.x = local.x;
            button.y = local.y;
            button.x_root = screen.x;
            button.y_root = screen.y;
            button.same_screen = True;
        }

        void movePointer (juce::ComponentPeer& peer, juce::Point<int> local)
        {
            const auto screen = onScreen (peer, local);
            // With no source window the move is unconditional, and with the root as destination
            // the coordinates are absolute.
            XWarpPointer (display(), None, DefaultRootWindow (display()), 0, 0, 0, 0, screen.x, screen.y);
        }

        // Any number other than 1 or 2 counts as the right button.
        unsigned int buttonMask (int button)
        {
            return button == 1 ? Button1Mask : button == 2 ? Button2Mask : Button3Mask;
        }
    }

    bool available()
    {
        return display() != nullptr;
    }

    void queueButton (juce::ComponentPeer& peer, juce::Point<int> local, int button, bool down)
    {
        if (! available())
            return;

        movePointer (peer, local);
        XEvent event {};
        event.type = down ? ButtonPress : ButtonRelease;
        fillPointerEvent (peer, local, event);
        event.xbutton.button = (unsigned int) button;
        // X reports the buttons as they were just before the event: none for a press, the button
        // itself for a release.
        event.xbutton.state = down ? 0 : buttonMask (button);
        send (peer, event, down ? ButtonPressMask : ButtonReleaseMask);
    }

    void queueMove (juce::ComponentPeer& peer, juce::Point<int> local)
    {
        if (! available())
            return;

        movePointer (peer, local);
        XEvent event {};
        event.type = MotionNotify;
        fillPointerEvent (peer, local, event);
        event.xmotion.state = 0;
        event.xmotion.is_hint = NotifyNormal;
        send (peer, event, PointerMotionMask);
    }

    void queueEscapeKey (juce::ComponentPeer& peer)
    {
        queueKey (peer, "Escape");
    }

    void queueKey (juce::ComponentPeer& peer, const char* keyName)
    {
        if (! available())
            return;

        // The zeroed state means no modifiers are held, so a name such as "A" does not add Shift.
        for (const bool down : { true, false })
        {
            XEvent event {};
            event.type = down ? KeyPress : KeyRelease;
            event.xkey.root = DefaultRootWindow (display());
            event.xkey.subwindow = None;
            event.xkey.time = CurrentTime;
            event.xkey.same_screen = True;
            event.xkey.keycode = XKeysymToKeycode (display(), XStringToKeysym (keyName));
            send (peer, event, down ? KeyPressMask : KeyReleaseMask);
        }
    }

    void flush()
    {
        // XFlush does not wait for the server to handle the events.
        if (available())
            XFlush (display());
    }
#else
    bool available() { return false; }
    void queueButton (juce::ComponentPeer&, juce::Point<int>, int, bool) {}
    void queueMove (juce::ComponentPeer&, juce::Point<int>) {}
    void queueEscapeKey (juce::ComponentPeer&) {}
    void queueKey (juce::ComponentPeer&, const char*) {}
    void flush() {}
#endif
}
