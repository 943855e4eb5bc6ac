#include "support/MaximisingWindowManager.h"

#include "support/WindowPixels.h"

#if JUCE_LINUX
 #include "support/X11Connection.h"
#elif JUCE_WINDOWS
 #include <windows.h>
#endif

namespace PlexaTest
{
#if JUCE_LINUX
    namespace
    {
        // A connection of its own: the manager's redirect and error handling stay apart from the
        // tests' client.
        Display* managerDisplay()
        {
            static Display* const connection = XOpenDisplay (nullptr);
            return connection;
        }

        bool redirectRefused = false;

        int noteRefusal (Display*, XErrorEvent* error)
        {
            redirectRefused = redirectRefused || error->error_code == BadAccess;
            return 0;
        }
    }

    MaximisingWindowManager::MaximisingWindowManager()
    {
        auto* display = managerDisplay();

        if (display == nullptr)
            return;

        // Only one client may take the root's redirection: the one that is the window manager.
        XSync (display, False);
        redirectRefused = false;
        auto* previous = XSetErrorHandler (noteRefusal);
        XSelectInput (display, DefaultRootWindow (display), SubstructureRedirectMask);
        XSync (display, False);
        XSetErrorHandler (previous);
        running = ! redirectRefused;
    }

    MaximisingWindowManager::~MaximisingWindowManager()
    {
        if (! running)
            return;

        handlePending();
        XSelectInput (managerDisplay(), DefaultRootWindow (managerDisplay()), NoEventMask);
        XSync (managerDisplay(), False);
    }

    void MaximisingWindowManager::maximise (juce::ComponentPeer& peer, juce::Rectangle<int> area)
    {
        if (! running)
            return;

        held = (juce::pointer_sized_uint) X11Connection::windowOf (peer);
        heldArea = area;
        XMoveResizeWindow (managerDisplay(), X11Connection::windowOf (peer), area.getX(), area.getY(),
                           (unsigned int) area.getWidth(), (unsigned int) area.getHeight());
        XSync (managerDisplay(), False);
    }

    void MaximisingWindowManager::coverAndUncover (juce::Rectangle<int> area)
    {
        if (! running)
            return;

        auto* display = managerDisplay();
        raiseHeld();

        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = 0xff00ff;   // a colour the program never paints
        const auto cover = XCreateWindow (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                          (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), 0,
                                          CopyFromParent, InputOutput, CopyFromParent,
                                          CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised (display, cover);
        XSync (display, False);
        XDestroyWindow (display, cover);
        XSync (display, False);
    }

    void MaximisingWindowManager::raiseHeld()
    {
        // Where the display is shared, a window of another program may lie over this one. The window
        // manager's own requests are not redirected, and no other window is mapped or raised until
        // the next handlePending, so the held window stays on top of every managed one meanwhile.
        if (held != 0)
        {
            XRaiseWindow (managerDisplay(), (::Window) held);
            XSync (managerDisplay(), False);
        }
    }

    void MaximisingWindowManager::handlePending()
    {
        if (! running)
            return;

        auto* display = managerDisplay();
        XSync (display, False);

        while (XPending (display) > 0)
        {
            XEvent event {};
            XNextEvent (display, &event);

            if (event.type == MapRequest)
            {
                XMapWindow (display, event.xmaprequest.window);
            }
            else if (event.type == ConfigureRequest)
            {
                const auto& request = event.xconfigurerequest;

                if ((juce::pointer_sized_uint) request.window == held)
                {
                    // Refused: the window keeps its size, and is told so.
                    XEvent answer {};
                    answer.xconfigure.type = ConfigureNotify;
                    answer.xconfigure.display = display;
                    answer.xconfigure.event = request.window;
                    answer.xconfigure.window = request.window;
                    answer.xconfigure.x = heldArea.getX();
                    answer.xconfigure.y = heldArea.getY();
                    answer.xconfigure.width = heldArea.getWidth();
                    answer.xconfigure.height = heldArea.getHeight();
                    answer.xconfigure.border_width = 0;
                    answer.xconfigure.above = None;
                    answer.xconfigure.override_redirect = False;
                    XSendEvent (display, request.window, False, StructureNotifyMask, &answer);
                }
                else
                {
                    XWindowChanges changes {};
                    changes.x = request.x;
                    changes.y = request.y;
                    changes.width = request.width;
                    changes.height = request.height;
                    changes.border_width = request.border_width;
                    changes.sibling = request.above;
                    changes.stack_mode = request.detail;
                    XConfigureWindow (display, request.window, (unsigned int) request.value_mask, &changes);
                }
            }
        }

        XSync (display, False);
    }

    juce::Image MaximisingWindowManager::grab (juce::ComponentPeer& peer)
    {
        if (! running)
            return {};

        raiseHeld();
        return WindowPixels::grab (peer);
    }
#elif JUCE_WINDOWS
    namespace
    {
        // The window held maximised: its own window procedure, and the place it was maximised to.
        struct Held
        {
            HWND window = nullptr;
            WNDPROC original = nullptr;
            bool placed = false;
            RECT place {};
        };

        Held heldWindow;

        // As a window manager keeps a maximised window: once the window is maximised, every change
        // of its place or size is turned back to the place it was maximised to.
        LRESULT CALLBACK holdMaximised (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
        {
            if (message == WM_WINDOWPOSCHANGING && IsZoomed (window))
            {
                auto& pos = *reinterpret_cast<WINDOWPOS*> (lParam);

                if ((pos.flags & SWP_NOSIZE) == 0 && (pos.flags & SWP_NOMOVE) == 0 && ! heldWindow.placed)
                {
                    heldWindow.place = { pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy };
                    heldWindow.placed = true;
                }
                else if (heldWindow.placed)
                {
                    pos.x = heldWindow.place.left;
                    pos.y = heldWindow.place.top;
                    pos.cx = heldWindow.place.right - heldWindow.place.left;
                    pos.cy = heldWindow.place.bottom - heldWindow.place.top;
                }
            }

            return CallWindowProcW (heldWindow.original, window, message, wParam, lParam);
        }
    }

    MaximisingWindowManager::MaximisingWindowManager() : running (true) {}

    MaximisingWindowManager::~MaximisingWindowManager()
    {
        if (heldWindow.window != nullptr && IsWindow (heldWindow.window))
        {
            SetWindowLongPtrW (heldWindow.window, GWLP_WNDPROC, (LONG_PTR) heldWindow.original);
            SetWindowPos (heldWindow.window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }

        heldWindow = {};
    }

    void MaximisingWindowManager::raiseHeld() {}

    void MaximisingWindowManager::maximise (juce::ComponentPeer& peer, juce::Rectangle<int>)
    {
        auto* window = (HWND) peer.getNativeHandle();
        heldWindow = {};
        heldWindow.window = window;
        heldWindow.original = (WNDPROC) SetWindowLongPtrW (window, GWLP_WNDPROC, (LONG_PTR) holdMaximised);
        ShowWindow (window, SW_MAXIMIZE);

        // The tests share one screen: the window is kept above the other tests' windows while it
        // is held, so the screen shows it whole.
        SetWindowPos (window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    void MaximisingWindowManager::coverAndUncover (juce::Rectangle<int>) {}
    void MaximisingWindowManager::handlePending() {}

    juce::Image MaximisingWindowManager::grab (juce::ComponentPeer& peer)
    {
        return WindowPixels::grab (peer);
    }
#else
    MaximisingWindowManager::MaximisingWindowManager() {}
    MaximisingWindowManager::~MaximisingWindowManager() {}
    void MaximisingWindowManager::raiseHeld() {}
    void MaximisingWindowManager::maximise (juce::ComponentPeer&, juce::Rectangle<int>) {}
    void MaximisingWindowManager::coverAndUncover (juce::Rectangle<int>) {}
    void MaximisingWindowManager::handlePending() {}
    juce::Image MaximisingWindowManager::grab (juce::ComponentPeer&) { return {}; }
#endif
}
