/*
 * Gives the shell tests the built program's path, an environment of their own and a wait that
 * keeps the message loop running. The environment is changed for the whole process, so
 * useUniqueInstanceKey has to run before the variables are read.
 */
#include "ShellTestSupport.h"
#include "support/TempFolder.h"

#include <cstdlib>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
   #if ! JUCE_WINDOWS
    struct PrivateRuntimeFolder
    {
        PrivateRuntimeFolder()
        {
            // The folder member is already initialised here. The closing chmod sets exactly 0700,
            // whatever the umask left.
            folder.createDirectory();
            folder.setExecutePermission (true);
            chmod (folder.getFullPathName().toRawUTF8(), 0700);
        }

        ~PrivateRuntimeFolder() { folder.deleteRecursively(); }

        const juce::File folder = PlexaTest::createUniqueTempFolder ("plexa-runtime");
    };
   #endif
}

namespace ShellTest
{
    juce::File programFile()
    {
        // The program carries the test runner's own file extension (".exe" on Windows).
        const auto extension = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileExtension();
        return juce::File (PLEXA_BIN_DIR).getChildFile ("Taldo-M Plexa" + extension);
    }

    void useUniqueInstanceKey()
    {
        // The static's initialiser runs once, so later calls keep the first key. The runtime
        // folder is static too and is removed when the process exits normally.
        static const bool done = []
        {
            auto key = "test" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
           #if JUCE_WINDOWS
            _putenv_s ("PLEXA_INSTANCE_KEY", key.toRawUTF8());
           #else
            setenv ("PLEXA_INSTANCE_KEY", key.toRawUTF8(), 1);

            // The lock and the pipe go into a private runtime folder of the run's own.
            static const PrivateRuntimeFolder runtime;
            setenv ("XDG_RUNTIME_DIR", runtime.folder.getFullPathName().toRawUTF8(), 1);
           #endif
            return true;
        }();
        juce::ignoreUnused (done);
    }

    bool pumpUntil (const std::function<bool()>& condition, int limitMs)
    {
        // A condition that already holds returns true without running the loop. The limit is
        // looked at only between slices of 10 ms, so the wait may overrun it slightly.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return true;
    }
}
