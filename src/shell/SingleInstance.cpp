#include "shell/SingleInstance.h"

#include "shell/Platform.h"

namespace
{
    // Any value works as long as both ends agree; it keeps stray pipe traffic out.
    constexpr juce::uint32 pipeMagic = 0x54616c64;
    constexpr int pipeTimeoutMs = 2000;

    // Every hand-over starts with this line, so an empty command line still makes a message.
    const char* const startLine = "start\n";

    juce::String instanceKey()
    {
        auto key = juce::SystemStats::getLogonName();

        auto extra = juce::SystemStats::getEnvironmentVariable ("PLEXA_INSTANCE_KEY", {});

        if (extra.isNotEmpty())
            key << "-" << extra;

        return juce::File::createLegalFileName ("TaldoMPlexa-" + key).replaceCharacter (' ', '_');
    }

    class Sender final : public juce::InterprocessConnection
    {
    public:
        Sender() : juce::InterprocessConnection (false, pipeMagic) {}
        ~Sender() override { disconnect(); }

        void connectionMade() override {}
        void connectionLost() override {}
        void messageReceived (const juce::MemoryBlock&) override {}
    };
}

class SingleInstance::Listener final : public juce::InterprocessConnection
{
public:
    explicit Listener (CommandLineHandler h)
        : juce::InterprocessConnection (true, pipeMagic), handler (std::move (h))
    {
    }

    ~Listener() override
    {
        disconnect();
    }

    bool listen()
    {
        return createPipe (pipeName(), -1, false);
    }

    void connectionMade() override {}

    // A pipe that serves one client at a time (Windows) is opened again for the next start.
    void connectionLost() override
    {
        juce::MessageManager::callAsync ([safe = juce::WeakReference<Listener> (this)]
        {
            if (safe != nullptr && ! safe->isConnected())
                safe->listen();
        });
    }

    void messageReceived (const juce::MemoryBlock& block) override
    {
        auto text = block.toString();

        if (handler && text.startsWith (startLine))
            handler (text.substring (juce::String (startLine).length()));
    }

private:
    CommandLineHandler handler;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
};

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    listener.reset();
    lock.reset();
}

juce::String SingleInstance::lockName()
{
    return instanceKey();
}

juce::String SingleInstance::pipeName()
{
    return Platform::instancePipeName (instanceKey());
}

bool SingleInstance::claim (CommandLineHandler onAnotherInstance)
{
    auto newLock = std::make_unique<juce::InterProcessLock> (lockName());

    if (! newLock->enter (0))
        return false;

    lock = std::move (newLock);
    listener = std::make_unique<Listener> (std::move (onAnotherInstance));
    listener->listen();
    return true;
}

bool SingleInstance::sendToRunningInstance (const juce::String& commandLine)
{
    Sender sender;

    if (! sender.connectToPipe (pipeName(), pipeTimeoutMs))
        return false;

    auto text = startLine + commandLine;
    juce::MemoryBlock block;
    block.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return sender.sendMessage (block);
}
