#include "shell/SingleInstance.h"

#include "shell/Platform.h"

namespace SingleInstanceDetail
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

    // The text of a hand-over, cut to the size the running instance accepts.
    juce::MemoryBlock handOverBlock (const juce::String& commandLine)
    {
        const auto text = startLine + commandLine;
        juce::MemoryBlock block;
        block.append (text.toRawUTF8(), (size_t) juce::jmin (text.getNumBytesAsUTF8(), (size_t) SingleInstance::maxMessageBytes));
        return block;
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

    // Hands every accepted command line to the handler on the message thread, for as long as the
    // owner lives.
    class Delivery
    {
    public:
        explicit Delivery (SingleInstance::CommandLineHandler h)
            : handler (std::make_shared<SingleInstance::CommandLineHandler> (std::move (h))) {}

        void deliver (const juce::MemoryBlock& block) const
        {
            auto text = block.toString();

            if (! text.startsWith (startLine))
                return;

            juce::MessageManager::callAsync ([weak = std::weak_ptr<SingleInstance::CommandLineHandler> (handler),
                                              commandLine = text.substring (juce::String (startLine).length())]
            {
                if (auto h = weak.lock(); h != nullptr && *h)
                    (*h) (commandLine);
            });
        }

    private:
        std::shared_ptr<SingleInstance::CommandLineHandler> handler;
    };
}

#if JUCE_WINDOWS

// Windows keeps named pipes per session; the pipe serves one client at a time and is opened again
// for the next start.
class SingleInstance::Listener final : public juce::InterprocessConnection
{
public:
    explicit Listener (CommandLineHandler h)
        : juce::InterprocessConnection (true, SingleInstanceDetail::pipeMagic), delivery (std::move (h))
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
        delivery.deliver (block);
    }

private:
    SingleInstanceDetail::Delivery delivery;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
};

#else

// Reads hand-overs from a pipe pair made 0600 in the private folder. A message is a header (magic,
// size) and the text; a header that is not ours or announces more than maxMessageBytes, or a text
// that does not arrive in time, makes the listener drop the pipe and make it anew, so nothing left
// of a bad message can hold up the next start.
class SingleInstance::Listener final : private juce::Thread
{
public:
    explicit Listener (CommandLineHandler h)
        : juce::Thread ("Plexa hand-over"), delivery (std::move (h)), path (pipeName())
    {
    }

    ~Listener() override
    {
        stopThread (5000);
        pipe.close();
    }

    bool listen()
    {
        if (path.isEmpty() || ! openPipe())
            return false;

        startThread();
        return true;
    }

private:
    static constexpr int headerPollMs = 250;

    bool openPipe()
    {
        pipe.close();

        return Platform::makePrivatePipe (juce::File (path + "_in"))
            && Platform::makePrivatePipe (juce::File (path + "_out"))
            && pipe.createNewPipe (path, false);
    }

    void run() override
    {
        using namespace SingleInstanceDetail;

        while (! threadShouldExit())
        {
            juce::uint32 header[2] {};
            const auto got = pipe.read (header, (int) sizeof (header), headerPollMs);

            if (got < 0 && ! pipe.isOpen())
                return;

            if (got != (int) sizeof (header))
                continue; // nothing came (a header is written in one piece)

            const auto size = juce::ByteOrder::swapIfBigEndian (header[1]);

            if (juce::ByteOrder::swapIfBigEndian (header[0]) != pipeMagic || size == 0 || size > (juce::uint32) maxMessageBytes)
            {
                openPipe();
                continue;
            }

            juce::MemoryBlock block ((size_t) size);

            if (pipe.read (block.getData(), (int) size, pipeTimeoutMs) != (int) size)
            {
                openPipe();
                continue;
            }

            delivery.deliver (block);
        }
    }

    SingleInstanceDetail::Delivery delivery;
    const juce::String path;
    juce::NamedPipe pipe;
};

#endif

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    listener.reset();
    lock.reset();
}

juce::String SingleInstance::lockName()
{
   #if JUCE_WINDOWS
    return SingleInstanceDetail::instanceKey();
   #else
    const auto folder = Platform::privateInstanceFolder();
    return folder == juce::File() ? juce::String() : folder.getChildFile (SingleInstanceDetail::instanceKey() + ".lock").getFullPathName();
   #endif
}

juce::String SingleInstance::pipeName()
{
   #if JUCE_WINDOWS
    return SingleInstanceDetail::instanceKey();
   #else
    const auto folder = Platform::privateInstanceFolder();
    return folder == juce::File() ? juce::String() : folder.getChildFile (SingleInstanceDetail::instanceKey()).getFullPathName();
   #endif
}

SingleInstance::Claim SingleInstance::claim (CommandLineHandler onAnotherInstance)
{
   #if JUCE_WINDOWS
    auto newLock = std::make_unique<juce::InterProcessLock> (lockName());

    if (! newLock->enter (0))
        return Claim::anotherRuns;
   #else
    const auto name = lockName();

    if (name.isEmpty())
        return Claim::unsafe;

    auto newLock = std::make_unique<Platform::FileLock> (juce::File (name));

    if (newLock->outcome() == Platform::FileLock::Outcome::heldElsewhere)
        return Claim::anotherRuns;

    if (newLock->outcome() != Platform::FileLock::Outcome::taken)
        return Claim::unsafe;
   #endif

    lock = std::move (newLock);
    listener = std::make_unique<Listener> (std::move (onAnotherInstance));

   #if JUCE_WINDOWS
    listener->listen();
   #else
    if (! listener->listen())
    {
        listener.reset();
        return Claim::unsafe;
    }
   #endif

    return Claim::first;
}

bool SingleInstance::sendToRunningInstance (const juce::String& commandLine)
{
    const auto name = pipeName();

    if (name.isEmpty())
        return false;

   #if ! JUCE_WINDOWS
    if (! Platform::isOwnPipe (juce::File (name + "_in")) || ! Platform::isOwnPipe (juce::File (name + "_out")))
        return false;
   #endif

    SingleInstanceDetail::Sender sender;

    if (! sender.connectToPipe (name, SingleInstanceDetail::pipeTimeoutMs))
        return false;

    return sender.sendMessage (SingleInstanceDetail::handOverBlock (commandLine));
}
