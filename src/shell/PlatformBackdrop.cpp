#include "shell/Platform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
#endif

namespace Platform
{
    void setWindowBackdrop (juce::ComponentPeer& peer, juce::Colour colour)
    {
       #if JUCE_LINUX || JUCE_BSD
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        const auto window = (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());

        if (display == nullptr || window == 0)
            return;

        // The window's visual is true colour (24 or 32 bits): the pixel is the colour's ARGB value,
        // opaque.
        XSetWindowBackground (display, window, (unsigned long) colour.withAlpha (1.0f).getARGB());
        XFlush (display);
       #else
        juce::ignoreUnused (peer, colour);
       #endif
    }
}
