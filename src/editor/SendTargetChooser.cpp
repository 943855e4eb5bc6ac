#include "editor/SendTargetChooser.h"

// The send-target chooser comes with its own work; until then the hidden button does nothing.
namespace NsTaldo
{
    void chooseSendTarget (juce::Component*) {}
}
