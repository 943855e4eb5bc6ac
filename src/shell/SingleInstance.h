#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace Platform { class FileLock; }

// Keeps the program to one running instance per user. The first instance takes a per-user lock and
// listens on a per-user local pipe; a later start finds the lock taken, hands its command line to
// the running instance through the pipe and ends. Elsewhere than on Windows the lock and the pipe
// lie in a folder that only the user can reach (Platform::privateInstanceFolder), so other users
// can neither block, read nor feed them; when no such folder can be had, the program runs as a
// lone instance.
class SingleInstance final
{
public:
    // Called on the message thread with the command line of every later start.
    using CommandLineHandler = std::function<void (const juce::String&)>;

    enum class Claim
    {
        first,        // the lock is ours and the pipe listens
        anotherRuns,  // another instance of this user holds the lock
        unsafe        // no private place for the lock and the pipe: run as a lone instance
    };

    // The largest hand-over accepted; a longer command line is cut to it.
    static constexpr int maxMessageBytes = 32 * 1024;

    SingleInstance();
    ~SingleInstance();

    // Takes the lock and starts listening.
    Claim claim (CommandLineHandler onAnotherInstance);

    // Hands a command line to the running instance; false when it cannot be reached safely.
    static bool sendToRunningInstance (const juce::String& commandLine);

    // The per-user names of the lock and the pipe (full paths in the private folder, empty when
    // there is none; plain names on Windows). The environment variable PLEXA_INSTANCE_KEY, when
    // set, is added to both, so test runs keep apart from each other and from the user's program.
    static juce::String lockName();
    static juce::String pipeName();

private:
    class Listener;

   #if JUCE_WINDOWS
    std::unique_ptr<juce::InterProcessLock> lock;
   #else
    std::unique_ptr<Platform::FileLock> lock;
   #endif
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleInstance)
};
