#include "support/SimulatedBootloader.h"
#include "unitlink/MidiPorts.h"
#include "unitlink/Pacing.h"
#include "unitlink/Wait.h"
#include "upgrader/FirmwareLink.h"
#include "upgrader/FirmwareTransfer.h"
#include "upgrader/UpgraderMidiHandler.h"

#include <benchmark/benchmark.h>

#include "QuickRun.h"

namespace UpgraderTransferBench
{
    constexpr int feronA1 = 4128;         // second MIDI upgrade form: every eighth message paced
    // A typical image of the MIDI products; a sixteenth of it in the quick run.
    const int imageSize = PlexaBench::quickRun() ? 4 * 1024 : 64 * 1024;
    const juce::String portName { "QUORLAX Feron A1" };

    // One unit in upgrade mode on a port pair of its own, answering at once: what the program
    // sends reaches the simulated bootloader, and its answers reach the program's input before
    // the send returns, so the transfer never waits for an acknowledgement.
    class LoopbackPorts final : public NsTaldo::MidiPortSystem
    {
    public:
        LoopbackPorts()
        {
            bootloader.restartDelayMs = 0;
            bootloader.startInUpgradeMode();
            bootloader.reply = [this] (const SimulatedBootloader::Bytes& bytes, int)
            {
                if (receiver != nullptr && started)
                    receiver->handleIncomingMidiMessage (nullptr, juce::MidiMessage (bytes.data(), (int) bytes.size()));
            };
            // The reset restarts the unit into upgrade mode again, ready for the next run.
            bootloader.staysInUpgradeModeAfterReset = true;
        }

        juce::Array<juce::MidiDeviceInfo> inputs() override  { return { juce::MidiDeviceInfo (portName, "loop-in") }; }
        juce::Array<juce::MidiDeviceInfo> outputs() override { return { juce::MidiDeviceInfo (portName, "loop-out") }; }

        std::unique_ptr<NsTaldo::MidiInputDevice> openInput (const juce::String&, juce::MidiInputCallback& callback) override
        {
            receiver = &callback;
            return std::make_unique<Input> (*this);
        }

        std::unique_ptr<NsTaldo::MidiOutputDevice> openOutput (const juce::String&) override
        {
            return std::make_unique<Output> (*this);
        }

        SimulatedBootloader bootloader { feronA1 };

    private:
        struct Input final : NsTaldo::MidiInputDevice
        {
            explicit Input (LoopbackPorts& p) : ports (p) {}
            ~Input() override { ports.started = false; ports.receiver = nullptr; }
            void start() override { ports.started = true; }
            void stop() override  { ports.started = false; }
            LoopbackPorts& ports;
        };

        struct Output final : NsTaldo::MidiOutputDevice
        {
            explicit Output (LoopbackPorts& p) : ports (p) {}
            void sendMessageNow (const juce::MidiMessage& message) override { ports.bootloader.receive (message); }
            LoopbackPorts& ports;
        };

        juce::MidiInputCallback* receiver = nullptr;
        bool started = false;
    };

    class Window final : public quorlax::TransferObserver
    {
    public:
        void transferProgress (double) override {}
        void transferStatus (const juce::String&) override {}
        bool transferCancelled() const override { return false; }
        std::atomic<float>& reportedVersion() override { return version; }
        int transferMethod() const override { return 4; }

        std::atomic<float> version { 0.0f };
    };

    // The link's own waits for an image answered at once: one paced millisecond per eighth
    // message (wake and frame for connect, erase and reset; one 530-byte frame per block).
    int floorMs()
    {
        using namespace quorlax::FirmwareLink;
        const auto blocks = (imageSize + blockSize - 1) / blockSize;
        const auto messages = 3 * (1 + shortFrameSize) + blocks * blockFrameSize;
        return messages / 8 * quorlax::FirmwareTransfer::paceMs;
    }

    void BM_MidiFirmwareTransferAgainstFloor (benchmark::State& state)
    {
        const auto pacedIndex = NsTaldo::osIndex;
        NsTaldo::osIndex = 7; // Windows 10 pacing

        LoopbackPorts ports;
        NsTaldo::setMidiPortSystem (&ports);

        const auto file = juce::File::createTempFile (".bin");
        {
            juce::MemoryBlock image ((size_t) imageSize);
            for (int i = 0; i < imageSize; ++i)
                image[i] = (char) (i * 31 + 7);
            file.replaceWithData (image.getData(), image.getSize());
        }

        double totalMs = 0;
        int failures = 0;

        {
            Window window;
            quorlax::UpgraderMidiHandler handler (window, feronA1);
            handler.openPorts (portName);
            handler.loadFirmware (file);

            for (auto _ : state)
            {
                const auto start = juce::Time::getMillisecondCounterHiRes();
                failures += handler.transferFirmware().failed() ? 1 : 0;
                totalMs += juce::Time::getMillisecondCounterHiRes() - start;
            }

            failures += ports.bootloader.receivedImage().size() == (size_t) imageSize ? 0 : 1;
        }

        NsTaldo::setMidiPortSystem (nullptr);
        NsTaldo::osIndex = pacedIndex;
        file.deleteFile();

        const auto transferMs = totalMs / (double) state.iterations();
        state.counters["transfer_ms"] = transferMs;
        state.counters["floor_ms"] = floorMs();
        state.counters["ratio"] = transferMs / floorMs();
        state.counters["failures"] = failures;

        if (failures > 0)
            state.SkipWithError ("a transfer failed");
    }

    // The floor's waits alone, through the program's wait: what the platform makes of them.
    void BM_MidiFirmwareFloorWaitsOnly (benchmark::State& state)
    {
        double totalMs = 0;

        for (auto _ : state)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();

            for (int i = 0; i < floorMs(); ++i)
                NsTaldo::waitMs (1.0f);

            totalMs += juce::Time::getMillisecondCounterHiRes() - start;
        }

        const auto waitsMs = totalMs / (double) state.iterations();
        state.counters["waits_ms"] = waitsMs;
        state.counters["floor_ms"] = floorMs();
        state.counters["ratio"] = waitsMs / floorMs();
    }
}

BENCHMARK (UpgraderTransferBench::BM_MidiFirmwareTransferAgainstFloor)->Unit (benchmark::kMillisecond)->Iterations (PlexaBench::iterationsOf (3))->UseRealTime();
BENCHMARK (UpgraderTransferBench::BM_MidiFirmwareFloorWaitsOnly)->Unit (benchmark::kMillisecond)->Iterations (PlexaBench::iterationsOf (3))->UseRealTime();
