#include "support/MaximisingWindowManager.h"

#include <vector>

#if JUCE_LINUX
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
#elif JUCE_WINDOWS
 #include <windows.h>
#endif

namespace PlexaTest
{
#if JUCE_LINUX
    namespace
    {
        Display* managerDisplay()
        {
            static Display* const connection = XOpenDisplay (nullptr);
            return connection;
        }

        ::Window windowOf (juce::ComponentPeer& peer)
        {
            return (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());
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

        held = (juce::pointer_sized_uint) windowOf (peer);
        heldArea = area;
        XMoveResizeWindow (managerDisplay(), windowOf (peer), area.getX(), area.getY(),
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
        // The tests share one display: a window of another test may lie over this one. The window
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

        auto* display = managerDisplay();
        raiseHeld();

        ::Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry (display, windowOf (peer), &root, &x, &y, &width, &height, &border, &depth);

        auto* shot = XGetImage (display, windowOf (peer), 0, 0, width, height, AllPlanes, ZPixmap);

        if (shot == nullptr)
            return {};

        juce::Image image (juce::Image::RGB, (int) width, (int) height, false);
        {
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            for (int py = 0; py < (int) height; ++py)
                for (int px = 0; px < (int) width; ++px)
                {
                    const auto value = XGetPixel (shot, px, py);
                    pixels.setPixelColour (px, py, juce::Colour ((juce::uint8) ((value >> 16) & 0xff),
                                                                 (juce::uint8) ((value >> 8) & 0xff),
                                                                 (juce::uint8) (value & 0xff)));
                }
        }

        XDestroyImage (shot);
        return image;
    }
#elif JUCE_WINDOWS
    MaximisingWindowManager::MaximisingWindowManager() : running (true) {}
    MaximisingWindowManager::~MaximisingWindowManager() {}
    void MaximisingWindowManager::raiseHeld() {}

    void MaximisingWindowManager::maximise (juce::ComponentPeer& peer, juce::Rectangle<int>)
    {
        ShowWindow ((HWND) peer.getNativeHandle(), SW_MAXIMIZE);
    }

    void MaximisingWindowManager::coverAndUncover (juce::Rectangle<int>) {}
    void MaximisingWindowManager::handlePending() {}

    juce::Image MaximisingWindowManager::grab (juce::ComponentPeer& peer)
    {
        auto* hwnd = (HWND) peer.getNativeHandle();
        RECT client {};
        GetClientRect (hwnd, &client);
        const int width = (int) (client.right - client.left), height = (int) (client.bottom - client.top);

        if (width <= 0 || height <= 0)
            return {};

        // The screen under the window's client area copied into a bitmap of our own, then read
        // pixel by pixel.
        POINT origin { 0, 0 };
        ClientToScreen (hwnd, &origin);
        auto* windowDc = GetDC (nullptr);
        auto* copyDc = CreateCompatibleDC (windowDc);
        auto* bitmap = CreateCompatibleBitmap (windowDc, width, height);
        auto* old = SelectObject (copyDc, bitmap);
        BitBlt (copyDc, 0, 0, width, height, windowDc, origin.x, origin.y, SRCCOPY);
        SelectObject (copyDc, old);

        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;   // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        std::vector<juce::uint32> bits ((size_t) width * (size_t) height);
        GetDIBits (copyDc, bitmap, 0, (UINT) height, bits.data(), &info, DIB_RGB_COLORS);

        DeleteObject (bitmap);
        DeleteDC (copyDc);
        ReleaseDC (nullptr, windowDc);

        juce::Image image (juce::Image::RGB, width, height, false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto value = bits[(size_t) (y * width + x)];
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((value >> 16) & 0xff),
                                                           (juce::uint8) ((value >> 8) & 0xff),
                                                           (juce::uint8) (value & 0xff)));
            }

        return image;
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
