/*
 * Simulates MIDI ports in memory: the program lists, opens and sends through them, and a separate
 * thread calls its input callbacks. A sent message is logged and handed to the device's hook on
 * the sending thread. The hook may call reply(), which queues a message by due time; with a clock,
 * each advance releases what has come due and blocks until the callbacks have returned. Where
 * State::lock and State::deliveryLock are held together, State::lock is taken first.
 */
#include "VirtualMidiPorts.h"

#include "VirtualClock.h"

#include <algorithm>
#include <atomic>
#include <limits>

// Held by shared_ptr from the device, State's lists, open handles and queued replies, so a port
// outlives whichever of them goes first.
struct VirtualMidiPorts::Device::Port
{
    juce::MidiDeviceInfo info;
    Device* device = nullptr;
    int number = 0;
    bool isInput = false;

    std::atomic<bool> plugged { true };

    // Counts the unplugs: a handle opened before the last one is dead for good, as a real system's
    // handle of a device that went away stays dead after the device comes back. Written under both
    // State::lock and State::deliveryLock.
    std::atomic<int> generation { 0 };

    // Guarded by State::lock.
    bool failOpen = false;
    int timesOpened = 0;
    int openNow = 0;                 // live handles, of the current generation
    std::vector<juce::MidiMessage> sent;

    // Guarded by State::deliveryLock.
    juce::MidiInputCallback* callback = nullptr;
    // Replies that come due while this is false are dropped, not kept for a later start().
    bool started = false;
};

struct VirtualMidiPorts::State
{
    using Port = Device::Port;

    struct Pending
    {
        juce::int64 due;
        std::shared_ptr<Port> port;
        juce::MidiMessage message;
    };

    // Three locks, so that the MIDI thread shares none with the message thread's listing and
    // opening: a race between the program's threads is not hidden by a lock of the test ports.
    std::mutex deliveryLock;         // held while a callback runs; starting, stopping and closing an input take it
    std::mutex queueLock;            // the reply queue and the delivery state
    // One condition serves both the MIDI thread, waiting for work, and callers waiting for
    // delivery to end, so signals use notify_all: notify_one could wake the wrong waiter.
    std::condition_variable changed;
    std::mutex lock;                 // the port lists and the ports' open state and logs

    std::deque<Pending> queue;       // ordered by due time, then by arrival
    // Replies due up to this time may go out. The maximum, kept when there is no clock, lets any
    // reply go at once.
    juce::int64 released = std::numeric_limits<juce::int64>::max();
    bool delivering = false;
    bool quitting = false;
    int refusedOpens = 0;
    juce::uint64 nextSerial = 1;

    // Unplugged ports stay in this map, so their open counts can still be asked for; claimPort
    // tests plugged itself.
    std::map<juce::String, std::shared_ptr<Port>> byIdentifier;
    std::vector<std::shared_ptr<Port>> pluggedInputs, pluggedOutputs;
    std::map<const Device*, std::function<void (int, const juce::MidiMessage&)>> sentHooks;

    // Marks a plugged port of the given direction as open, as a system that refuses a second open
    // of a port does; null when it cannot be opened. The caller holds `lock`.
    std::shared_ptr<Port> claimPort (const juce::String& identifier, bool input)
    {
        const auto found = byIdentifier.find (identifier);

        if (found == byIdentifier.end() || found->second->isInput != input)
            return nullptr;

        auto& port = found->second;
        if (! port->plugged || port->failOpen)
            return nullptr;

        if (port->openNow > 0)
        {
            ++refusedOpens;
            return nullptr;
        }

        ++port->openNow;
        ++port->timesOpened;
        return port;
    }

    // The caller holds queueLock. An empty queue is not enough: deliverLoop takes a message out
    // before its callback runs, and delivering covers that gap.
    bool nothingDue() const
    {
        return ! delivering && (queue.empty() || queue.front().due > released);
    }

    void deliverLoop()
    {
        std::unique_lock<std::mutex> guard (queueLock);

        for (;;)
        {
            // A message due at 130 stays queued while released is 120 and goes out once it reaches
            // 130. The queue is sorted, so checking its front is enough.
            changed.wait (guard, [this] { return quitting || (! queue.empty() && queue.front().due <= released); });

            if (quitting)
                return;

            auto item = std::move (queue.front());
            queue.pop_front();
            delivering = true;
            guard.unlock();

            {
                // Holding deliveryLock through the callback makes stopping or closing an input
                // wait until it returns, so the callback object can then be destroyed. A callback
                // must not start, stop or close an input itself: the mutex is not recursive.
                const std::lock_guard<std::mutex> delivery (deliveryLock);
                if (item.port->plugged.load() && item.port->started && item.port->callback != nullptr)
                    item.port->callback->handleIncomingMidiMessage (nullptr, item.message);
            }

            guard.lock();
            delivering = false;
            changed.notify_all();
        }
    }
};

namespace
{
    using State = VirtualMidiPorts::State;
    using Port = VirtualMidiPorts::Device::Port;

    // What an open handle holds: its port, and the unplug count it was opened at. It is alive
    // while its port has not been unplugged since.
    class OpenHandle
    {
    protected:
        // Members are initialised in declaration order, so port is set before its generation is
        // read. Both open methods still hold State::lock here, which keeps an unplug from slipping
        // in between claiming the port and noting its count.
        OpenHandle (std::shared_ptr<State> s, std::shared_ptr<Port> p)
            : state (std::move (s)), port (std::move (p)), generation (port->generation.load())
        {
        }

        bool isAlive() const { return port->generation.load() == generation; }

        std::shared_ptr<State> state;
        std::shared_ptr<Port> port;
        const int generation;
    };

    class VirtualInput final : public NsTaldo::MidiInputDevice, private OpenHandle
    {
    public:
        VirtualInput (std::shared_ptr<State> s, std::shared_ptr<Port> p) : OpenHandle (std::move (s), std::move (p)) {}

        ~VirtualInput() override
        {
            // A dead handle leaves the port alone: it may have been opened again since.
            {
                const std::lock_guard<std::mutex> delivery (state->deliveryLock);
                if (! isAlive())
                    return;

                port->started = false;
                port->callback = nullptr;
            }

            // Taken after deliveryLock is released, since openInput and unplug take the two in the
            // opposite order and nesting them here could deadlock. An unplug may come in between
            // and set openNow to 0, so the handle is tested again to keep the count from going to
            // -1.
            const std::lock_guard<std::mutex> guard (state->lock);
            if (isAlive())
                --port->openNow;
        }

        void start() override { setStarted (true); }
        void stop() override  { setStarted (false); }

    private:
        void setStarted (bool started)
        {
            // Once stop() has this lock, no callback is running, and none begins for this port
            // until it is started again.
            const std::lock_guard<std::mutex> delivery (state->deliveryLock);
            if (isAlive())
                port->started = started;
        }
    };

    class VirtualOutput final : public NsTaldo::MidiOutputDevice, private OpenHandle
    {
    public:
        VirtualOutput (std::shared_ptr<State> s, std::shared_ptr<Port> p) : OpenHandle (std::move (s), std::move (p)) {}

        ~VirtualOutput() override
        {
            const std::lock_guard<std::mutex> guard (state->lock);
            if (isAlive())
                --port->openNow;
        }

        // A dead handle sends nothing, whether or not its device has come back.
        void sendMessageNow (const juce::MidiMessage& message) override
        {
            // Copied out under the lock and called after it is released: a hook may unplug the
            // device, as a restart of UpgradableUnit does, and unplug takes the same lock.
            std::function<void (int, const juce::MidiMessage&)> hook;
            {
                const std::lock_guard<std::mutex> guard (state->lock);
                if (! port->plugged || ! isAlive())
                    return;

                port->sent.push_back (message);
                const auto found = state->sentHooks.find (port->device);
                if (found != state->sentHooks.end())
                    hook = found->second;
            }

            if (hook)
                hook (port->number, message);
        }
    };

    juce::Array<juce::MidiDeviceInfo> infosOf (const std::vector<std::shared_ptr<Port>>& ports)
    {
        juce::Array<juce::MidiDeviceInfo> infos;
        for (const auto& port : ports)
            infos.add (port->info);
        return infos;
    }
}

//==============================================================================
VirtualMidiPorts::VirtualMidiPorts (VirtualClock* c)
    : state (std::make_shared<State>()), clock (c)
{
    if (clock != nullptr)
    {
        state->released = clock->now();
        clockHookId = clock->addAdvanceHook ([this] (juce::int64 now) { releaseUpTo (now); });
    }

    midiThread = std::thread ([s = state] { s->deliverLoop(); });
    NsTaldo::setMidiPortSystem (this);
}

VirtualMidiPorts::~VirtualMidiPorts()
{
    NsTaldo::setMidiPortSystem (nullptr);

    // The clock must still exist here. Its hook goes before the thread ends, because releaseUpTo
    // would otherwise wait for a delivery that nobody makes.
    if (clock != nullptr)
        clock->removeAdvanceHook (clockHookId);

    {
        // Set under queueLock, so the thread cannot test the flag, miss the signal and then sleep.
        // The lock is released again before join(), because the thread must retake it to leave its
        // loop.
        const std::lock_guard<std::mutex> guard (state->queueLock);
        state->quitting = true;
        state->changed.notify_all();
    }

    midiThread.join();
}

VirtualMidiPorts::Device& VirtualMidiPorts::plug (const juce::String& deviceName, int portCount)
{
    juce::StringArray inputNames, outputNames;

    for (int k = 1; k <= portCount; ++k)
    {
        inputNames.add (k == 1 ? deviceName : "MIDIIN" + juce::String (k) + " (" + deviceName + ")");
        outputNames.add (k == 1 ? deviceName : "MIDIOUT" + juce::String (k) + " (" + deviceName + ")");
    }

    return plugPorts (deviceName, inputNames, outputNames);
}

VirtualMidiPorts::Device& VirtualMidiPorts::plugPorts (const juce::String& deviceName,
                                                     const juce::StringArray& inputNames,
                                                     const juce::StringArray& outputNames)
{
    // Device's constructor is private, so make_unique cannot call it. The unique_ptr keeps the
    // address fixed as the vector grows, which returned references, Port::device and the keys of
    // sentHooks rely on.
    devices.push_back (std::unique_ptr<Device> (new Device (*this, deviceName)));
    auto& device = *devices.back();

    const std::lock_guard<std::mutex> guard (state->lock);
    const auto serial = state->nextSerial++;

    const auto makePorts = [&] (const juce::StringArray& names, const char* direction,
                                std::vector<std::shared_ptr<Port>>& devicePorts,
                                std::vector<std::shared_ptr<Port>>& systemList)
    {
        for (int k = 0; k < names.size(); ++k)
        {
            auto port = std::make_shared<Port>();
            port->info = juce::MidiDeviceInfo (names[k], "\\\\?\\virtual#" + juce::String (serial) + "#"
                                                             + direction + juce::String (k + 1));
            port->device = &device;
            port->number = k + 1;
            port->isInput = &devicePorts == &device.inputs;
            devicePorts.push_back (port);
            systemList.push_back (port);
            state->byIdentifier[port->info.identifier] = port;
        }
    };

    makePorts (inputNames, "in", device.inputs, state->pluggedInputs);
    makePorts (outputNames, "out", device.outputs, state->pluggedOutputs);
    return device;
}

void VirtualMidiPorts::unplug (Device& device)
{
    const std::lock_guard<std::mutex> guard (state->lock);

    const auto removeFrom = [] (std::vector<std::shared_ptr<Port>>& list, const std::shared_ptr<Port>& port)
    {
        list.erase (std::remove (list.begin(), list.end(), port), list.end());
    };

    // Every handle of the unit's ports dies with it; the system forgets them, so they no longer
    // keep the ports from being opened once the unit is back.
    const auto takeOut = [this, &removeFrom] (std::vector<std::shared_ptr<Port>>& list, const std::shared_ptr<Port>& port)
    {
        port->plugged = false;
        removeFrom (list, port);

        // Waits for a running callback to finish, so no callback of this port runs once unplug has
        // returned. For the same reason unplug must not be called from a MIDI callback, whose
        // thread already holds deliveryLock.
        const std::lock_guard<std::mutex> delivery (state->deliveryLock);
        ++port->generation;
        port->openNow = 0;
        port->callback = nullptr;
        port->started = false;
    };

    for (auto& port : device.inputs)  takeOut (state->pluggedInputs, port);
    for (auto& port : device.outputs) takeOut (state->pluggedOutputs, port);
}

void VirtualMidiPorts::replug (Device& device)
{
    const std::lock_guard<std::mutex> guard (state->lock);

    const auto addTo = [] (std::vector<std::shared_ptr<Port>>& list, const std::shared_ptr<Port>& port)
    {
        // Replugging a device that is still plugged adds no second entry. The generation is left
        // as unplug raised it.
        if (std::find (list.begin(), list.end(), port) == list.end())
            list.push_back (port);
        port->plugged = true;
    };

    for (auto& port : device.inputs)  addTo (state->pluggedInputs, port);
    for (auto& port : device.outputs) addTo (state->pluggedOutputs, port);
}

int VirtualMidiPorts::timesOpened (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> guard (state->lock);
    const auto found = state->byIdentifier.find (identifier);
    return found == state->byIdentifier.end() ? 0 : found->second->timesOpened;
}

int VirtualMidiPorts::openNow (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> guard (state->lock);
    const auto found = state->byIdentifier.find (identifier);
    return found == state->byIdentifier.end() ? 0 : found->second->openNow;
}

int VirtualMidiPorts::refusedSecondOpens() const
{
    const std::lock_guard<std::mutex> guard (state->lock);
    return state->refusedOpens;
}

// Runs as a clock hook on the message thread and holds it until delivery is done, so a callback
// that waits for the message thread would stall both. In an advance from 100 to 150 ms, replies
// due at 110 and 130 go out in that order, with the clock already at 150.
void VirtualMidiPorts::releaseUpTo (juce::int64 now)
{
    std::unique_lock<std::mutex> guard (state->queueLock);
    state->released = now;
    state->changed.notify_all();
    state->changed.wait (guard, [this] { return state->nothingDue(); });
}

void VirtualMidiPorts::waitUntilDelivered()
{
    std::unique_lock<std::mutex> guard (state->queueLock);
    state->changed.wait (guard, [this] { return state->nothingDue(); });
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPorts::inputs()
{
    const std::lock_guard<std::mutex> guard (state->lock);
    return infosOf (state->pluggedInputs);
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPorts::outputs()
{
    const std::lock_guard<std::mutex> guard (state->lock);
    return infosOf (state->pluggedOutputs);
}

std::unique_ptr<NsTaldo::MidiInputDevice> VirtualMidiPorts::openInput (const juce::String& identifier,
                                                                      juce::MidiInputCallback& callback)
{
    const std::lock_guard<std::mutex> guard (state->lock);
    auto port = state->claimPort (identifier, true);

    if (port == nullptr)
        return nullptr;

    {
        // The lock is needed because the MIDI thread reads both fields. The input opens stopped,
        // so nothing arrives before start().
        const std::lock_guard<std::mutex> delivery (state->deliveryLock);
        port->callback = &callback;
        port->started = false;
    }
    return std::make_unique<VirtualInput> (state, port);
}

std::unique_ptr<NsTaldo::MidiOutputDevice> VirtualMidiPorts::openOutput (const juce::String& identifier)
{
    const std::lock_guard<std::mutex> guard (state->lock);
    auto port = state->claimPort (identifier, false);

    if (port == nullptr)
        return nullptr;

    return std::make_unique<VirtualOutput> (state, port);
}

//==============================================================================
juce::MidiDeviceInfo VirtualMidiPorts::Device::inputInfo (int port) const
{
    // Port numbers start at 1. Port 0 turns into a huge size_t, so at() throws std::out_of_range
    // for it as for a number too high.
    return inputs.at (static_cast<size_t> (port - 1))->info;
}

juce::MidiDeviceInfo VirtualMidiPorts::Device::outputInfo (int port) const
{
    return outputs.at (static_cast<size_t> (port - 1))->info;
}

void VirtualMidiPorts::Device::onMessageSent (std::function<void (int, const juce::MidiMessage&)> hook)
{
    const std::lock_guard<std::mutex> guard (owner.state->lock);
    owner.state->sentHooks[this] = std::move (hook);
}

void VirtualMidiPorts::Device::reply (int port, const juce::MidiMessage& message, int delayMs)
{
    auto& state = *owner.state;
    // With no clock, time stands at 0 and released at its maximum, so a delay holds nothing back
    // and can merely affect the order of replies still queued.
    const auto now = owner.clock != nullptr ? owner.clock->now() : juce::int64 { 0 };
    const auto due = now + delayMs;

    const auto& target = inputs.at (static_cast<size_t> (port - 1));
    const std::lock_guard<std::mutex> guard (state.queueLock);
    // upper_bound goes past equal times and so keeps arrival order: with 10, 20 and 20 queued, a
    // new reply due at 20 goes fourth.
    const auto later = std::upper_bound (state.queue.begin(), state.queue.end(), due,
                                         [] (juce::int64 t, const State::Pending& p) { return t < p.due; });
    state.queue.insert (later, State::Pending { due, target, message });
    state.changed.notify_all();
}

std::vector<juce::MidiMessage> VirtualMidiPorts::Device::sentTo (int port) const
{
    const std::lock_guard<std::mutex> guard (owner.state->lock);
    // A copy made under the lock, so the caller can read it while sends go on. The log belongs to
    // the Device's port and continues after a replug.
    return outputs.at (static_cast<size_t> (port - 1))->sent;
}

void VirtualMidiPorts::Device::clearSent()
{
    const std::lock_guard<std::mutex> guard (owner.state->lock);
    for (auto& port : outputs)
        port->sent.clear();
}

void VirtualMidiPorts::Device::failOutputOpen (int port, bool fails)
{
    const std::lock_guard<std::mutex> guard (owner.state->lock);
    outputs.at (static_cast<size_t> (port - 1))->failOpen = fails;
}

void VirtualMidiPorts::Device::failInputOpen (int port, bool fails)
{
    const std::lock_guard<std::mutex> guard (owner.state->lock);
    inputs.at (static_cast<size_t> (port - 1))->failOpen = fails;
}

bool VirtualMidiPorts::Device::isPlugged() const
{
    const std::lock_guard<std::mutex> guard (owner.state->lock);
    // unplug and replug change a device's ports together under this lock, so the first speaks for
    // the rest. A device with no ports counts as unplugged.
    return ! inputs.empty() ? inputs.front()->plugged.load() : (! outputs.empty() && outputs.front()->plugged.load());
}
