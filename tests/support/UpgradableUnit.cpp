/*
 * Ties a simulated unit to a virtual port: sent messages go to unit.receive(), its answers go back
 * through reply(), and a hook on the clock drives both its time and its return after a restart.
 * Each plugging makes a new Device, so the old one keeps its own log.
 */
#include "UpgradableUnit.h"

#include "VirtualClock.h"

UpgradableUnit::UpgradableUnit (VirtualMidiPorts& p, VirtualClock& c, const juce::String& productName,
                                int productId, int upgradeMethod)
    : unit (productId), ports (p), clock (c), product (productName), method (upgradeMethod)
{
    unit.toProgramAfter = [this] (const juce::MidiMessage& message, int delayMs)
    {
        if (device != nullptr)
            device->reply (1, message, delayMs);
    };

    unit.onUnplug = [this] { unplugNow(); };

    bootloader().onRestart = [this] (bool upgradeMode)
    {
        unplugNow();
        nameWhenBack = upgradeMode ? upgradeName() : normalName();
        // With offlineMs at 200, a restart at 1000 ms brings the unit back in the first advance
        // that reaches 1200 ms.
        backAtMs = clock.now() + offlineMs;
    };

    clockHook = clock.addAdvanceHook ([this] (juce::int64 now)
    {
        unit.advanceTo (now);

        if (backAtMs >= 0 && now >= backAtMs)
        {
            // Cleared before plugging, so later advances do not plug the unit again; -1 means no
            // return is due.
            backAtMs = -1;
            plugAs (nameWhenBack);
        }
    });

    plugAs (normalName());
}

UpgradableUnit::~UpgradableUnit()
{
    clock.removeAdvanceHook (clockHook);
}

juce::String UpgradableUnit::upgradeName() const
{
    return method == 4 ? normalName() : "Quorlax firmware upgrade " + product + " V2.01";
}

void UpgradableUnit::startInUpgradeMode()
{
    unplugNow();
    bootloader().startInUpgradeMode();
    plugAs (upgradeName());
}

juce::String UpgradableUnit::portName() const
{
    return device != nullptr ? device->outputInfo (1).name : juce::String();
}

std::vector<juce::MidiMessage> UpgradableUnit::sentToPort() const
{
    return device != nullptr ? device->sentTo (1) : std::vector<juce::MidiMessage> {};
}

void UpgradableUnit::plugAs (const juce::String& name)
{
    device = &ports.plugPorts (name, { name }, { name });
    device->onMessageSent ([this] (int, const juce::MidiMessage& message) { unit.receive (message); });
}

void UpgradableUnit::unplugNow()
{
    if (device != nullptr)
        ports.unplug (*device);

    device = nullptr;
}
