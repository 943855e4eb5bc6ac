#pragma once

#include "unitlink/MidiPorts.h"

#include <atomic>
#include <juce_core/juce_core.h>
#include <memory>

namespace quorlax
{
    // What a MIDI firmware transfer reports to the upgrade window while it runs, and the window
    // values the upgrader's MIDI handler writes. Message thread, except reportedVersion (below).
    class TransferObserver
    {
    public:
        virtual ~TransferObserver() = default;

        // 0.0 to 1.0, only rising during one transfer.
        virtual void transferProgress (double progress) = 0;

        // A status text for the window's progress title.
        virtual void transferStatus (const juce::String& text) = 0;

        // True once the user asked to cancel (Escape, or the window closing). A transfer gives up
        // only while it is still connecting: once the unit erases, stopping would leave it empty.
        virtual bool transferCancelled() const = 0;

        // The window's unitVersion: the version the unit reported last (-1 while none is known).
        // The handler's input callback writes it on the MIDI thread; the window reads it with acquire.
        virtual std::atomic<float>& reportedVersion() = 0;

        // The window's upgrade method (2 or 4): sets how the transfer paces its messages.
        virtual int transferMethod() const = 0;
    };

    // Flags of the MIDI firmware link, process-wide: set (1) by the handler's input callback on the
    // MIDI thread with release, cleared by the message thread and read there with acquire.
    extern std::atomic<juce::uint8> connectAck;   // 9F 7F v
    extern std::atomic<juce::uint8> eraseAck;     // 9F 00 v
    extern std::atomic<juce::uint8> blockAck;     // 9F 01 v
    extern std::atomic<juce::uint8> resetAck;     // 9F 02 v
    extern std::atomic<juce::uint8> refusalSeen;  // 9F n 7F: the unit refused a frame
    extern std::atomic<juce::uint8> enterModeAck; // EC 2D v: 1 when v is 1, else 0

    // All link flags to 0.
    void clearAckFlags();

    bool isFlagSet (const std::atomic<juce::uint8>& flag);

    // The upgrader's MIDI handler: the firmware link to one unit over its MIDI ports. The upgrade
    // window owns one (as FirmwareUpgradeComponent::MidiInputHandler) while a step needs the ports;
    // replacing it deletes the previous one with its ports and image.
    //
    // Ports come from the MIDI port seam (one listing, opened by identifier). Everything runs on the
    // message thread except handleIncomingMidiMessage, which only writes the link flags and the
    // window's reported version. A transfer that is running when the handler is deleted or its
    // ports are closed (by code running inside the transfer's waits) stops sending and ends with
    // its failure text.
    class UpgraderMidiHandler final : public juce::MidiInputCallback
    {
    public:
        // No ports, no image. productCode is the window's product id at this moment: it picks the
        // erase parameter and is the code the firmware file names are checked against.
        UpgraderMidiHandler (TransferObserver& owner, int productCode);
        ~UpgraderMidiHandler() override;

        // Closes the ports, then opens the input whose name equals portName (case ignored) and the
        // output whose name equals it (case counted). When both open, incoming messages are
        // handled; when only one opens it stays open, unused. Callers test hasInput/hasOutput.
        void openPorts (const juce::String& portName);

        // Stops handling input, then releases the input and the output.
        void closePorts();

        bool hasInput() const noexcept  { return input != nullptr; }
        bool hasOutput() const noexcept { return output != nullptr; }
        bool hasBothPorts() const noexcept { return hasInput() && hasOutput(); }

        // The open output, null when closed; shared so a caller can keep it while it sends.
        std::shared_ptr<NsTaldo::MidiOutputPort> getOutput() const { return output; }

        // Sends on the open output at once; false when there is none.
        bool sendNow (const juce::MidiMessage& message);

        // Reads the whole file as the image to transfer. A file that cannot be read leaves no image
        // (size 0), which the transfer refuses. Reading stops one byte beyond the largest image the
        // link takes, so a huge file is refused without being read into memory.
        void loadFirmware (const juce::File& file);

        const juce::File& getFirmwareFile() const noexcept { return firmwareFile; }
        int getFirmwareSize() const noexcept { return firmwareSize; }
        int getProductCode() const noexcept { return productCode; }

        // Carries the loaded image to the unit in acknowledged frames and restarts it. Fails with
        // exactly one of "No MIDI input device is open", "No MIDI output device is open",
        // "Firmware exception!", "Could not connect to hardware", "Could not write new firmware",
        // "OK. But reset failed!". The ports stay open.
        juce::Result transferFirmware();

        // MIDI thread: link acknowledgements set the flags, a version reply the window's version.
        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

        // Shared with a running transfer, so it sees the handler go or its ports change.
        struct Lifetime
        {
            bool alive = true;
            int portGeneration = 0;
        };

    private:
        std::shared_ptr<NsTaldo::MidiInputPort> input;
        std::shared_ptr<NsTaldo::MidiOutputPort> output;
        const int productCode;
        TransferObserver& owner;
        std::atomic<float>& unitVersion;
        std::atomic<int> inputSuspended { 0 };
        juce::File firmwareFile;
        std::shared_ptr<const juce::MemoryBlock> firmwareData; // image bytes and one zero byte
        int firmwareSize = 0;
        bool receiving = false;
        const std::shared_ptr<Lifetime> lifetime = std::make_shared<Lifetime>();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpgraderMidiHandler)
    };

    // Sends the wake message and the 9-byte upgrade-mode command for the product code, then waits
    // 2 ms. Returns 1.
    int enterUpgradeMode (NsTaldo::MidiOutputPort& output, int productCode);

    // Sends the wake message and the reset frame, which makes a unit in upgrade mode restart.
    // Paced: 1 ms before the wake message and before every second frame byte. Returns 1.
    int sendResetFrame (NsTaldo::MidiOutputPort& output, bool paced);

    // The transfer's pacing on Windows 10 and later: counts one message, and every n-th waits ms.
    void throttleSend (int& counter, int n, int ms);

    // Sends the reset frame to every output port of a unit in upgrade mode, then tells whether no
    // upgrade-mode port is left.
    bool releaseUpgradeModeUnits();
}
