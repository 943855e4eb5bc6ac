#pragma once

#include <juce_core/juce_core.h>

// How the program recognises, pairs and chooses the units' MIDI ports by name. On Windows a USB
// MIDI device names its port 1 after the device; from port 2 on the input is "MIDIIN<k> (<device>)"
// and the output "MIDIOUT<k> (<device>)". The link talks to each Taldo unit over its port 4.
namespace NsTaldo
{
    // The name of the other direction of the same port: "MIDIIN<k> (<device>)" to
    // "MIDIOUT<k> (<device>)" (toInput false) or back (toInput true); other names are unchanged.
    juce::String pairedPortName (const juce::String& name, bool toInput);

    // The port's digit in a "MIDIOUT?"/"MIDIIN?" name (-1 when it is no digit); 1 for other names.
    int portNumberFromName (const juce::String& name);

    // "MIDIIN? (*" / "MIDIOUT? (*", case counted.
    bool isMidiInPortName (const juce::String& name);
    bool isMidiOutPortName (const juce::String& name);

    // A port a mapping can be sent to: port 4 of a Taldo unit, or port 2 of the maker's MIDI class device.
    bool isLinkPortName (const juce::String& name);

    // The system's outputs that isLinkPortName accepts, without duplicates or blank names, in order.
    juce::StringArray listLinkOutputPorts();

    // Among the names of the product, the one with the highest port number (the first of equals);
    // else, with fallback, the last "QUORLAX*Midi*" name; else empty.
    juce::String choosePortName (const juce::StringArray& names, int productId, bool fallback);

    // A port of one of the maker's units in firmware upgrade mode (and, while the upgrader probes
    // outside auto mode, the maker's MIDI class ports).
    bool isMakerPortName (const juce::String& name);
}
