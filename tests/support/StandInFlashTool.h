#pragma once

#include "support/VirtualMidiPorts.h"
#include "tools/FlashToolUnitState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VirtualClock;

// The stand-in flashing tool, copied into a temporary folder of the test's own that also holds
// the simulated unit's state (the stand-in reads its state from the folder it sits in). While the
// object lives the program's tool path points at the copy. Message thread only.
class StandInFlashTool final
{
public:
    StandInFlashTool();
    ~StandInFlashTool();

    const juce::File& folder() const noexcept { return stateFolder; }
    juce::String path() const { return tool.getFullPathName(); }

    // A file beside the tool that is no program this system can run, to put in the tool's place.
    juce::File fileThatIsNoProgram() const;

    // The unit's state as the tool sees it; change it with update.
    FlashToolUnit::State state() const;
    void update (const std::function<void (FlashToolUnit::State&)>& change);

    // From now on the tool prints exactly this (no answer of its own); clearOutput ends that.
    void setOutput (const juce::String& text);
    void setOutputBytes (const std::string& bytes);
    void clearOutput();

    // Every run of the tool so far, with its arguments.
    std::vector<juce::StringArray> calls() const;

    // The process ids of the tool's runs so far, and of the processes they left behind.
    std::vector<long long> runProcessIds() const;
    std::vector<long long> leftProcessIds() const;

    // The handle values that the tool's listHandles checks on Windows (elsewhere it lists all).
    void setProbedHandles (const std::vector<unsigned long long>& handles);

    // The unit's flash memory.
    std::vector<unsigned char> flash (std::uint64_t address, std::uint64_t length) const;

    // The unit's MIDI side: while it runs its firmware (present and not in its bootloader) it shows
    // its ports on the virtual MIDI ports; in its bootloader it has none. Checked at every slice of
    // a wait on the clock, and by syncMidiPorts.
    void attachMidiPorts (VirtualMidiPorts& ports, VirtualClock& clock, const juce::String& deviceName);
    void syncMidiPorts();

    // The unit restarts into its bootloader (what it does on the MIDI command to enter upgrade mode,
    // F0 1D 03 h l 00 7F m F7, received on any of its ports).
    void enterBootloader();

    // Every message the program sent to the unit's MIDI ports so far, in order.
    std::vector<juce::MidiMessage> sentToUnit() const { return *receivedMessages; }

private:
    juce::File stateFolder;
    juce::File tool;
    VirtualMidiPorts* midiPorts = nullptr;
    VirtualClock* midiClock = nullptr;
    int clockHook = 0;
    juce::String midiDeviceName;
    VirtualMidiPorts::Device* pluggedDevice = nullptr;
    std::shared_ptr<std::vector<juce::MidiMessage>> receivedMessages = std::make_shared<std::vector<juce::MidiMessage>>();

    JUCE_DECLARE_NON_COPYABLE (StandInFlashTool)
};
