/*
 * Reads a window's pixels back from the display into an opaque RGB image. Each platform's grab()
 * takes a native copy, passes every pixel value through fromRgb and frees that copy before
 * returning. An empty image means that nothing could be read. On X the connection is shared with
 * the tests' input, so grab() syncs first and earlier requests take effect before the pixels are
 * taken.
 */
#include "support/WindowPixels.h"

#include <vector>

#if JUCE_LINUX
 #include "support/X11Connection.h"
 #include <X11/Xutil.h>
#elif JUCE_WINDOWS
 #include <windows.h>
#endif

namespace PlexaTest::WindowPixels
{
    namespace
    {
        // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x336699 gives 0x33, 0x66,
        // 0x99. Higher bits are dropped.
        juce::Colour fromRgb (unsigned long value)
        {
            return juce::Colour ((juce::uint8) ((value >> 16) & 0xff), (juce::uint8) ((value >> 8) & 0xff),
                                 (juce::uint8) (value & 0xff));
        }
    }

#if JUCE_LINUX
    using X11Connection::display;
    using X11Connection::windowOf;

    bool available() { return display() != nullptr; }

    void raise (juce::ComponentPeer& peer)
    {
        if (! available())
            return;

        XRaiseWindow (display(), windowOf (peer));
        // Sends the request and waits until the server has handled it, so it is not left in the
        // output buffer.
        XSync (display(), False);
    }

    juce::Image grab (juce::ComponentPeer& peer)
    {
        if (! available())
            return {};

        ::Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        XSync (display(), False);

        if (XGetGeometry (display(), windowOf (peer), &root, &x, &y, &width, &height, &border, &depth) == 0)
            return {};

        // The origin is the window's own corner, so x and y from the geometry, which are relative
        // to the parent, go unused.
        auto* shot = XGetImage (display(), windowOf (peer), 0, 0, width, height, AllPlanes, ZPixmap);

        if (shot == nullptr)
            return {};

        juce::Image image (juce::Image::RGB, (int) width, (int) height, false);
        {
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            for (int py = 0; py < (int) height; ++py)
                for (int px = 0; px < (int) width; ++px)
                    pixels.setPixelColour (px, py, fromRgb (XGetPixel (shot, px, py)));
        }

        XDestroyImage (shot);
        return image;
    }
#elif JUCE_WINDOWS
    bool available() { return true; }
    void raise (juce::ComponentPeer&) {}

    juce::Image grab (juce::ComponentPeer& peer)
    {
        auto* hwnd = (HWND) peer.getNativeHandle();
        RECT client {};
        GetClientRect (hwnd, &client);
        const int width = (int) (client.right - client.left), height = (int) (client.bottom - client.top);

        // Returns before any device context or bitmap exists, so there is nothing to release.
        if (width <= 0 || height <= 0)
            return {};

        // The pixels the system keeps of the window's client area (what it puts on the screen,
        // whatever other programs' windows lie over it) copied into a bitmap of our own, then read
        // pixel by pixel.
        auto* windowDc = GetDC (hwnd);
        auto* copyDc = CreateCompatibleDC (windowDc);
        // Made from the window's context, because a new memory context holds a monochrome bitmap
        // and would yield one without colour.
        auto* bitmap = CreateCompatibleBitmap (windowDc, width, height);
        auto* old = SelectObject (copyDc, bitmap);
        BitBlt (copyDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
        // GetDIBits needs the bitmap deselected, and so does DeleteObject below.
        SelectObject (copyDc, old);

        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;   // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Rows of 32-bit pixels need no padding, so pixel (5, 2) of a 100 wide window is element
        // 205.
        std::vector<juce::uint32> bits ((size_t) width * (size_t) height);
        GetDIBits (copyDc, bitmap, 0, (UINT) height, bits.data(), &info, DIB_RGB_COLORS);

        DeleteObject (bitmap);
        DeleteDC (copyDc);
        ReleaseDC (hwnd, windowDc);

        juce::Image image (juce::Image::RGB, width, height, false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.setPixelColour (x, y, fromRgb (bits[(size_t) (y * width + x)]));

        return image;
    }
#else
    bool available() { return false; }
    void raise (juce::ComponentPeer&) {}
    juce::Image grab (juce::ComponentPeer&) { return {}; }
#endif
}
