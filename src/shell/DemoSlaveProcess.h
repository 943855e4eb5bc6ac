#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

// The child-worker mode: started with JUCE's child-process token for "demoUID", the program shows
// no window, greets the process that started it, answers every message carrying "count" with
// "countPlusOne", and ends when the connection is lost. JUCE deletes the worker at shutdown.
class DemoSlaveProcess final : public juce::ChildProcessWorker,
                               private juce::DeletedAtShutdown
{
public:
    DemoSlaveProcess() = default;
    ~DemoSlaveProcess() override = default;

    void handleMessageFromCoordinator (const juce::MemoryBlock& block) override;
    void handleConnectionMade() override;
    void handleConnectionLost() override;

    // The reply to one message of the master: a "REPLY" tree whose "countPlusOne" is the received
    // "count" plus one (1 when "count" is missing).
    static juce::ValueTree makeReply (const juce::ValueTree& received);

    // The largest message read; the master's trees are a few bytes.
    static constexpr size_t maxMessageBytes = 64 * 1024;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoSlaveProcess)
};

// True when the command line starts with the token for "demoUID": the process was started as a
// child worker, whether or not its pipes can be used.
bool isChildWorkerCommandLine (const juce::String& commandLine);

// Turns the process into a child worker when the command line carries the token for "demoUID".
bool runAsChildWorkerIfRequested (const juce::String& commandLine);

// A tree serialised the way the worker and its master exchange them.
juce::MemoryBlock treeToMessageBlock (const juce::ValueTree& tree);
