#include "shell/SingleInstance.h"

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

    // The one platform difference of this class: where the pipe lives. Windows keeps named pipes
    // in its own namespace; elsewhere the pipe is a pair of files in the user's private runtime
    // folder (or, without one, the user's application-data folder).
    juce::String platformPipeName (const juce::String& key)
    {
       #if JUCE_WINDOWS
        return key;
       #else
        juce::File folder (juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {}));

        if (! juce::File::isAbsolutePath (folder.getFullPathName()) || ! folder.isDirectory())
            folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

        folder.createDirectory();
        return folder.getChildFile ("." + key).getFullPathName();
       #endif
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
    return platformPipeName (instanceKey());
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
