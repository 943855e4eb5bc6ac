/*
 * Carries out the port system's calls with JUCE's MIDI classes. Listing passes JUCE's lists on,
 * while opening wraps the JUCE device in a small class that owns it and forwards start, stop and
 * send. On Linux each of these calls first makes sure that the ALSA error handler is in place, so
 * that it also catches errors from the very first look at the ports.
 */
#include "unitlink/JuceMidiPortSystem.h"

#if JUCE_LINUX
 #include <alsa/asoundlib.h>

 #include <cstdarg>
 #include <cstdio>
 #include <mutex>
 #include <set>
 #include <string>
#endif

namespace NsTaldo
{
    namespace
    {
       #if JUCE_LINUX
        // ALSA writes every error it meets to the terminal, and every look at the port list opens
        // the sequencer anew: on a machine without one the same line would follow each look, ten
        // a second from the connection timer. Each distinct error is written once, as ALSA writes it.
        namespace AlsaErrors
        {
            constexpr size_t maxRemembered = 256;   // beyond that, new errors are no longer written

            // Guards the set, since ALSA calls the handler on whichever thread meets the error.
            std::mutex lock;
            std::set<std::string> written;

            // The finished line is the key for telling errors apart: the same message with another
            // error code or from another source line counts as a new error.
            void writeOnce (const char* file, int line, const char* function, int err, const char* format, ...)
            {
                char message[512] {};
                va_list args;
                va_start (args, format);
                // A longer message is cut to fit and still terminated, so errors that differ only
                // after the cut can count as one.
                std::vsnprintf (message, sizeof (message), format != nullptr ? format : "", args);
                va_end (args);

                char text[1024] {};
                // With err 0 the last two parts stay empty. With -2, for example, ": No such file
                // or directory" follows the message.
                std::snprintf (text, sizeof (text), "ALSA lib %s:%i:(%s) %s%s%s", file != nullptr ? file : "", line,
                               function != nullptr ? function : "", message, err != 0 ? ": " : "",
                               err != 0 ? snd_strerror (err) : "");

                {
                    const std::lock_guard<std::mutex> guard (lock);
                    // The size is tested first, so a full set neither grows nor lets another line
                    // through. For a line already in the set, insert gives false in second.
                    if (written.size() >= maxRemembered || ! written.insert (text).second)
                        return;
                }

                // Written after the lock is released, so a slow terminal does not hold up other
                // threads that only need to look in the set.
                std::fprintf (stderr, "%s\n", text);
            }

            void writeEachOnce()
            {
                // A static is initialised once, even when several threads arrive together, so the
                // handler is set by the first call alone. If that fails, it is not tried again.
                static const bool installed = [] { return snd_lib_error_set_handler (writeOnce) == 0; }();
                juce::ignoreUnused (installed);
            }
        }
       #endif

        // Before anything reaches the computer's MIDI system.
        void prepareMidiSystem()
        {
           #if JUCE_LINUX
            AlsaErrors::writeEachOnce();
           #endif
        }

        class JuceInput final : public MidiInputDevice
        {
        public:
            // openInput builds this only around a device that did open, so the methods use the
            // pointer without a test.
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
        prepareMidiSystem();
        return juce::MidiInput::getAvailableDevices();
    }

    juce::Array<juce::MidiDeviceInfo> JuceMidiPortSystem::outputs()
    {
        prepareMidiSystem();
        return juce::MidiOutput::getAvailableDevices();
    }

    std::unique_ptr<MidiInputDevice> JuceMidiPortSystem::openInput (const juce::String& identifier,
                                                                    juce::MidiInputCallback& callback)
    {
        prepareMidiSystem();
        // An empty result means that the port did not open, and is passed on as nullptr instead of
        // a wrapper around nothing. The callback is handed over as a bare pointer, so it must
        // outlive the device.
        if (auto input = juce::MidiInput::openDevice (identifier, &callback))
            return std::make_unique<JuceInput> (std::move (input));

        return nullptr;
    }

    std::unique_ptr<MidiOutputDevice> JuceMidiPortSystem::openOutput (const juce::String& identifier)
    {
        prepareMidiSystem();
        if (auto output = juce::MidiOutput::openDevice (identifier))
            return std::make_unique<JuceOutput> (std::move (output));

        return nullptr;
    }
}
