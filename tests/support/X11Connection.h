#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>

// The tests' own client of the X display, through which they send input (X11Input) and read the
// screen (WindowPixels) as any other program would. One connection serves both, so reading the
// screen also sends whatever input is queued. The window manager of the tests' server keeps a
// connection of its own. Include it only in files kept out of the unity batches: the X headers'
// macros (KeyPress, None, Status) must not reach other files.
namespace PlexaTest::X11Connection
{
    // The connection, opened on first use; null without an X display.
    inline Display* display()
    {
        static Display* const connection = XOpenDisplay (nullptr);
        return connection;
    }

    // The X window of a peer of this process.
    inline ::Window windowOf (juce::ComponentPeer& peer)
    {
        return (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());
    }
}
#endif
