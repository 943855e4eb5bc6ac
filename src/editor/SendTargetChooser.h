#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsTaldo
{
    // The hidden "CONNECT" button's dialog: picks the unit output the editor sends to.
    void chooseSendTarget (juce::Component* editor);
}
