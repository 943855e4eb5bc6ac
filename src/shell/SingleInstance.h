#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// Keeps the program to one running instance per user. The first instance takes a per-user lock and
// listens on a per-user local pipe; a later start finds the lock taken, hands its command line to
// the running instance through the pipe and ends. Other users of the machine have locks and pipes
// of their own, so they are not blocked.
class SingleInstance final
{
public:
    // Called on the message thread with the command line of every later start.
    using CommandLineHandler = std::function<void (const juce::String&)>;

    SingleInstance();
    ~SingleInstance();

    // Takes the lock and starts listening; false when another instance of this user runs.
    bool claim (CommandLineHandler onAnotherInstance);

    // Hands a command line to the running instance; false when it cannot be reached.
    static bool sendToRunningInstance (const juce::String& commandLine);

    // The per-user names of the lock and the pipe. The environment variable PLEXA_INSTANCE_KEY,
    // when set, is added to both, so test runs keep apart from each other and from the user's own
    // running program.
    static juce::String lockName();
    static juce::String pipeName();

private:
    class Listener;

    std::unique_ptr<juce::InterProcessLock> lock;
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleInstance)
};
