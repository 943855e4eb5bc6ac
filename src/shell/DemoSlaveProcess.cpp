#include "shell/DemoSlaveProcess.h"

#include <limits>

juce::MemoryBlock treeToMessageBlock (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out (256);
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

juce::ValueTree DemoSlaveProcess::makeReply (const juce::ValueTree& received)
{
    // Counted in 64 bits, so the largest int is answered with its true successor.
    const auto next = static_cast<juce::int64> (static_cast<int> (received.getProperty ("count"))) + 1;

    juce::ValueTree reply ("REPLY");

    if (next > std::numeric_limits<int>::max())
        reply.setProperty ("countPlusOne", next, nullptr);
    else
        reply.setProperty ("countPlusOne", static_cast<int> (next), nullptr);

    return reply;
}

void DemoSlaveProcess::handleMessageFromCoordinator (const juce::MemoryBlock& block)
{
    auto received = juce::ValueTree::readFromData (block.getData(), block.getSize());
    sendMessageToCoordinator (treeToMessageBlock (makeReply (received)));
}

void DemoSlaveProcess::handleConnectionMade()
{
    sendMessageToCoordinator (treeToMessageBlock (juce::ValueTree ("HelloWorld")));
}

void DemoSlaveProcess::handleConnectionLost()
{
    juce::JUCEApplicationBase::quit();
}

bool runAsChildWorkerIfRequested (const juce::String& commandLine)
{
    auto worker = std::make_unique<DemoSlaveProcess>();

    if (! worker->initialiseFromCommandLine (commandLine, "demoUID"))
        return false;

    worker.release(); // deleted by JUCE at shutdown
    return true;
}
