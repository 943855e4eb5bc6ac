// The program's quit while requests to the firmware server are stopped in every phase. For each
// address on its command line (after the work folder) it starts a firmware download, stops it
// once it has been under way a while, and then quits the way the program does: the program's own
// end of the server work, JUCE's shutdown, the return from main and the static objects'
// destructors. A name ending in ".held.test" is never answered until the very end of the exit,
// when a last exit handler lets it go and gives the threads left behind time to run on, so that
// one meeting an object that the exit destroyed shows (a crash, a sanitizer's report, JUCE's
// count of leaked objects). Ends with 0, or 2 when a download did not end as stopped.
#include "shell/DemoRunnerApplication.h"
#include "upgrader/FirmwareDownload.h"
#include "upgrader/ServerNameLookup.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

namespace
{
    // Never destroyed, as the held lookups may still wait on it when the exit handlers run.
    struct HeldNames
    {
        std::mutex mutex;
        std::condition_variable released;
        bool ended = false;
    };

    HeldNames& heldNames()
    {
        static auto* held = new HeldNames;
        return *held;
    }

    quorlax::ServerNameLookupResult probeLookup (const juce::String& host)
    {
        if (! host.endsWith (".held.test"))
            return quorlax::isLoopbackAddress (host) ? quorlax::systemServerNameLookup (host)
                                                     : quorlax::ServerNameLookupResult();

        auto& held = heldNames();
        std::unique_lock<std::mutex> lock (held.mutex);
        held.released.wait_for (lock, std::chrono::seconds (20), [&held] { return held.ended; });
        return {};
    }

    // Registered first, so run last: after every static object made since is gone.
    void lastExitHandler()
    {
        {
            auto& held = heldNames();
            const std::lock_guard<std::mutex> lock (held.mutex);
            held.ended = true;
            held.released.notify_all();
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    }

    class ServerQuitProbe final : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override    { return "ServerQuitProbe"; }
        const juce::String getApplicationVersion() override { return "1"; }
        bool moreThanOneInstanceAllowed() override          { return true; }

        void initialise (const juce::String& commandLine) override
        {
            auto args = juce::StringArray::fromTokens (commandLine, true);
            for (auto& a : args)
                a = a.unquoted();

            quorlax::setServerNameLookup (probeLookup);
            const juce::File folder (args[0]);
            constexpr NsTaldo::FirmwareSizeRange sizes { 512, 1048576 };

            for (int i = 1; i < args.size(); ++i)
            {
                const auto started = juce::Time::getMillisecondCounterHiRes();
                const auto result = quorlax::downloadFirmwareFile (args[i], folder.getChildFile ("taldo_m_2.07.bin"), sizes, [started]
                {
                    return juce::Time::getMillisecondCounterHiRes() - started > 500.0;
                });

                if (result.getErrorMessage() != quorlax::downloadStoppedText)
                {
                    std::cerr << args[i] << ": " << result.getErrorMessage() << std::endl;
                    setApplicationReturnValue (2);
                }
            }

            quit();
        }

        void shutdown() override
        {
            DemoRunnerApplication::endServerWork (getApplicationReturnValue());
        }

        void systemRequestedQuit() override { quit(); }
        void anotherInstanceStarted (const juce::String&) override {}
    };

    juce::JUCEApplicationBase* createProbe() { return new ServerQuitProbe(); }
}

int main (int argc, char* argv[])
{
    std::atexit (lastExitHandler);
    juce::JUCEApplicationBase::createInstance = &createProbe;

   #if JUCE_WINDOWS
    juce::ignoreUnused (argc, argv);
    return juce::JUCEApplicationBase::main();
   #else
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
   #endif
}
