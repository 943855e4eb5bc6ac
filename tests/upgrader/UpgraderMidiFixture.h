#pragma once

#include "support/TempFolder.h"
#include "support/UpgradableUnit.h"
#include "support/VirtualClock.h"
#include "support/VirtualMidiPorts.h"
#include "unitlink/MidiPorts.h"
#include "unitlink/Pacing.h"
#include "unitlink/ProductRegistry.h"
#include "unitlink/Wait.h"
#include "upgrader/UnitVersionRequest.h"
#include "upgrader/UpgraderMidiHandler.h"

#include <functional>
#include <gtest/gtest.h>

namespace UpgraderMidiTest
{
    // The product of the first MIDI upgrade form (erase parameter 71).
    constexpr int kestra49 = 94;

    // The upgrade window as the handler sees it: records the progress and the status texts, holds
    // the reported version and the handler, and opens the unit's ports the way the window does.
    class RecordingWindow final : public quorlax::VersionRequestSite
    {
    public:
        explicit RecordingWindow (int product, int upgradeMethod) : productId (product), method (upgradeMethod) {}

        void transferProgress (double value) override
        {
            progress.push_back (value);
            if (onProgress)
                onProgress (value);
        }

        void transferStatus (const juce::String& text) override { statuses.add (text); }
        bool transferCancelled() const override { return cancelRequested; }
        std::atomic<float>& reportedVersion() override { return unitVersion; }
        int transferMethod() const override { return method; }

        quorlax::UpgraderMidiHandler* currentMidiHandler() override { return midiHandler.get(); }
        int versionRequestCode() const override { return productId; }

        bool openUnitPorts (const juce::String& portName, int product) override
        {
            if (midiHandler == nullptr)
                newHandler();

            NsTaldo::waitMs (3);
            auto name = portName;

            if (name.isEmpty())
            {
                for (const auto& output : NsTaldo::MidiPorts::outputNames())
                {
                    if (NsTaldo::productIdFromPortName (output).get() == product)
                    {
                        name = output;
                        break;
                    }
                }

                if (name.isEmpty())
                    return false;
            }

            midiHandler->openPorts (name);
            return midiHandler->hasBothPorts();
        }

        quorlax::UpgraderMidiHandler& newHandler()
        {
            midiHandler.reset();
            midiHandler = std::make_unique<quorlax::UpgraderMidiHandler> (*this, productId);
            return *midiHandler;
        }

        int productId;
        int method;
        bool cancelRequested = false;
        std::atomic<float> unitVersion { 0.0f };
        std::vector<double> progress;
        juce::StringArray statuses;
        std::function<void (double)> onProgress;
        std::unique_ptr<quorlax::UpgraderMidiHandler> midiHandler;
    };

    // Sets the program's Windows version index for a test: 7 paces MIDI output, 6 does not.
    class ScopedOsIndex
    {
    public:
        explicit ScopedOsIndex (int value) : previous (NsTaldo::osIndex) { NsTaldo::osIndex = value; }
        ~ScopedOsIndex() { NsTaldo::osIndex = previous; }

    private:
        int previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOsIndex)
    };

    // An image whose bytes differ from block to block and from their neighbours.
    inline juce::MemoryBlock patternImage (int size, int seed = 7)
    {
        juce::MemoryBlock image ((size_t) size);
        auto* bytes = static_cast<juce::uint8*> (image.getData());

        for (int i = 0; i < size; ++i)
            bytes[i] = (juce::uint8) ((i * 31 + (i >> 9) * 17 + seed) & 0xFF);

        return image;
    }

    // The raw bytes of every message in a list.
    inline std::vector<std::vector<juce::uint8>> bytesOf (const std::vector<juce::MidiMessage>& messages)
    {
        std::vector<std::vector<juce::uint8>> all;
        for (const auto& m : messages)
            all.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
        return all;
    }
}
