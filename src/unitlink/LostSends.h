#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// Sends that ended with "Time out!" or "Cannot open ". Their unit may have been unplugged and
// plugged back in between two looks at the port list: it is listed under the same name again, but
// the pairs opened before still hold its dead ports, and what the send was offering never reached
// it. The connection timer then opens fresh ports at its next tick and, once for each unit, offers
// every slot again as after a change of the output list: a unit that stays silent is not offered
// the slots over and over, until a send to it gets through again. Message thread only.
namespace NsTaldo::LostSends
{
    // Called at the end of every send with the name and identifier of the unit's output. Only the
    // units whose pairs the link opens can be lost: a send to another target (the maker's MIDI
    // class device) always ends "Cannot open ". Nor is a send lost that ended with the link off
    // (the editor gone): nothing is noted then.
    void noteSendResult (const juce::MidiDeviceInfo& output, const juce::Result& result);

    // Taken by the tick: a send was lost since the last tick, so the pairs are to be opened afresh.
    bool takeFreshPortsNeeded();

    // Taken by the tick: a send to a unit that was not offered the slots again yet was lost.
    bool takeOfferAgain();

    // As at start.
    void reset();
}
