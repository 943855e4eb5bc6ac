#include "unitlink/JuceMidiPortSystem.h"

namespace NsTaldo
{
    namespace
    {
        class JuceInput final : public MidiInputDevice
        {
        public:
            explicit JuceInput (std::unique_ptr<juce::MidiInput> in) : input (std::move (in)) {}
            ~JuceInput() override { input->stop(); }

            void start() override { input->start(); }
            void stop() override  { input->stop(); }

        private:
            std::unique_ptr<juce::MidiInput> input;
        };

        class JuceOutput final : public MidiOutputDevice
        {
        public:
            explicit JuceOutput (std::unique_ptr<juce::MidiOutput> out) : output (std::move (out)) {}

            void sendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }

        private:
            std::unique_ptr<juce::MidiOutput> output;
        };

    }

    juce::Array<juce::MidiDeviceInfo> JuceMidiPortSystem::inputs()
    {
        return juce::MidiInput::getAvailableDevices();
    }

    juce::Array<juce::MidiDeviceInfo> JuceMidiPortSystem::outputs()
    {
        return juce::MidiOutput::getAvailableDevices();
    }

    std::unique_ptr<MidiInputDevice> JuceMidiPortSystem::openInput (const juce::String& identifier,
                                                                    juce::MidiInputCallback& callback)
    {
        if (auto input = juce::MidiInput::openDevice (identifier, &callback))
            return std::make_unique<JuceInput> (std::move (input));

        return nullptr;
    }

    std::unique_ptr<MidiOutputDevice> JuceMidiPortSystem::openOutput (const juce::String& identifier)
    {
        if (auto output = juce::MidiOutput::openDevice (identifier))
            return std::make_unique<JuceOutput> (std::move (output));

        return nullptr;
    }
}
