#include "shell/DemoSlaveProcess.h"

#include "shell/Platform.h"
#include "shell/TreeMessageCheck.h"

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
    // A message that could not be read in bounded time and memory counts as one without "count".
    juce::ValueTree received;

    if (block.getSize() <= maxMessageBytes && TreeMessageCheck::isSafeToRead (block.getData(), block.getSize()))
        received = juce::ValueTree::readFromData (block.getData(), block.getSize());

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

namespace
{
    const juce::String workerPrefix ("--demoUID:");
}

bool isChildWorkerCommandLine (const juce::String& commandLine)
{
    return commandLine.trim().startsWith (workerPrefix);
}

bool runAsChildWorkerIfRequested (const juce::String& commandLine)
{
    constexpr int pipeWaitMs = 2000;
    const auto& prefix = workerPrefix;

    // The pipe named after the token must be the master's: a pair of named pipes of this user's,
    // which the master makes just after starting us. Anything else (an ordinary file, another
    // user's) is not opened at all.
    if (isChildWorkerCommandLine (commandLine))
    {
        const auto pipeName = commandLine.fromFirstOccurrenceOf (prefix, false, false)
                                         .upToFirstOccurrenceOf (" ", false, false).trim();

        if (pipeName.isNotEmpty() && ! Platform::isOwnPipePair (pipeName, pipeWaitMs))
            return false;
    }

    auto worker = std::make_unique<DemoSlaveProcess>();

    if (! worker->initialiseFromCommandLine (commandLine, "demoUID"))
        return false;

    worker.release(); // deleted by JUCE at shutdown
    return true;
}
