#include "unitlink/ConnectionTimer.h"

#include "document/DocumentConstants.h"
#include "document/EditorValues.h"
#include "document/HostState.h"
#include "unitlink/Host.h"
#include "unitlink/LinkPorts.h"
#include "unitlink/LinkState.h"
#include "unitlink/LostSends.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/MidiPorts.h"
#include "unitlink/PortFilters.h"
#include "unitlink/PortNames.h"
#include "unitlink/ProductRegistry.h"
#include "unitlink/SendMapping.h"
#include "unitlink/SlotEncoder.h"
#include "unitlink/UnitMessages.h"
#include "unitlink/UnitReplies.h"
#include "unitlink/WindowTitle.h"

#include <algorithm>

namespace NsTaldo
{
    namespace ConnectionTimerParts
    {
        constexpr int handshakeEvery = 4;   // ticks between handshake attempts
        constexpr int maxRefusedHandshakes = 2;

        MyTimer* instance = nullptr;
        TimerClient* client = nullptr;
        MyTimer::Scheduler scheduler;

        bool anySet (const std::array<bool, 3>& flags)
        {
            return std::any_of (flags.begin(), flags.end(), [] (bool b) { return b; });
        }

        bool anyPairOpen()
        {
            return editorHost != nullptr && editorHost->midiHandler != nullptr
                && editorHost->midiHandler->openCount > 0;
        }


        // A change of the output list (count, order or any name) makes every slot pending and
        // starts the handshake over. So does a lost send to a unit not yet offered the slots again
        // since: it may have gone and come back unseen. Any lost send gets the pairs reopened.
        void noteOutputList()
        {
            const auto names = MidiPorts::outputNames();
            const auto offerAgain = LostSends::takeOfferAgain();

            if (LostSends::takeFreshPortsNeeded())
                portListChanged = true;

            if (names == knownOutputDevices && ! offerAgain)
                return;

            knownOutputDevices = names;
            portListChanged = true;
            linkConnected = false;
            handshakeDone = false;
            syncReady = false;
            handshakeTries = 0;
            slotPendingSend = { true, true, true };
        }

        void writeTitle()
        {
            const auto open = anyPairOpen();

            if (! open)
                linkConnected = false;

            client->setWindowTitle (windowTitleText (open ? "" : ".", client->productName(), "V" + client->versionText()));
        }

        void handshake()
        {
            if (handshakeDone)
                return;

            if (handshakeTickCounter % handshakeEvery != 0)
            {
                ++handshakeTickCounter;
                return;
            }

            if (handshakeTries <= maxRefusedHandshakes)
            {
                const auto sent = editorHost != nullptr
                               && editorHost->sendCommandToPorts (supportedUnitFilter, UnitMessages::handshake, 0);
                if (sent)
                    handshakeDone = syncReady = true;
                else
                    ++handshakeTries;
            }
            else
            {
                syncReady = true;
            }

            handshakeTickCounter = 2;
        }

        // The flag is taken before the slot is read, so a report that comes in while the switch is
        // passed on waits for the next tick instead of being lost; every unit is told the slot read
        // here. A slot the units do not have is not shown but still passed on as it came.
        void passOnSlotSwitch()
        {
            if (! unitSlotChanged.exchange (false, std::memory_order_acquire))
                return;

            const auto slot = unitReportedSlot.load (std::memory_order_relaxed);

            if (isValidSlot (slot))
                client->selectSlotFromUnit (slot);

            if (editorHost != nullptr)
            {
                editorHost->sendExtenderCommand (UnitMessages::slotSwitch, slot);
                editorHost->sendMainUnitCommand (UnitMessages::slotSwitch, slot);
            }
        }

        // Each slot's report is passed on, also when several slots reported before this tick.
        void passOnFaderLock()
        {
            if (! faderLockChanged.exchange (false, std::memory_order_acquire))
                return;

            client->refreshSlots();

            for (int slot = 1; slot <= 3; ++slot)
                if (faderLockReported[(size_t) slot - 1].exchange (false, std::memory_order_acquire)
                    && editorHost != nullptr)
                    editorHost->sendExtenderCommand (UnitMessages::faderLock, slot);
        }

        void storeUserDefault()
        {
            if (! storeRequested)
                return;

            if (editorHost != nullptr)
            {
                editorHost->sendMainUnitCommand (UnitMessages::store);
                editorHost->sendExtenderCommand (UnitMessages::store);
            }

            storeRequested = false;

            if (editorHost != nullptr)
                editorHost->getHostState().saveState();
        }

        // A unit's link output, or the maker's MIDI class device on its first port.
        bool isSyncTarget (const juce::String& name, int productId)
        {
            const auto port = portNumberFromName (name);
            return (isSupportedProductId (productId) && port >= 4)
                || (name.matchesWildcard ("QUORLAX*Midi*", true) && port <= 1);
        }
    }

    //==============================================================================
    MyTimer::~MyTimer()
    {
        if (ConnectionTimerParts::instance == this)
            ConnectionTimerParts::instance = nullptr;
    }

    void MyTimer::timerCallback()
    {
        tick();
    }

    void MyTimer::tick()
    {
        using namespace ConnectionTimerParts;

        const juce::ScopedValueSetter<bool> running (tickInProgress, true);

        stop();
        noteOutputList();
        writeTitle();

        if (sendInProgress)
        {
            restart (idleIntervalMs);
            return;
        }

        if (portListChanged || ! linkConnected)
        {
            reconnectDevicePorts (true, linkEnabled);
            portListChanged = false;
            linkConnected = true;
        }

        handshake();
        passOnSlotSwitch();
        passOnFaderLock();

        const auto active = anySet (slotChanged) || anySet (slotPendingSend);

        if (active && syncReady)
            syncChangedSlots();

        storeUserDefault();
        restart (active ? activeIntervalMs : idleIntervalMs);
    }

    void MyTimer::restart (int intervalMs)
    {
        restartIntervalMs = intervalMs;

        if (ConnectionTimerParts::scheduler)
            ConnectionTimerParts::scheduler (intervalMs);
        else
            startTimer (intervalMs);
    }

    void MyTimer::stop()
    {
        restartIntervalMs = -1;
        stopTimer();

        if (ConnectionTimerParts::scheduler)
            ConnectionTimerParts::scheduler (-1);
    }

    void MyTimer::setTickScheduler (Scheduler newScheduler)
    {
        using namespace ConnectionTimerParts;
        scheduler = std::move (newScheduler);

        if (instance != nullptr && scheduler && instance->restartIntervalMs >= 0)
        {
            instance->stopTimer();
            scheduler (instance->restartIntervalMs);
        }
    }

    //==============================================================================
    void startConnectionTimer (TimerClient& timerClient)
    {
        using namespace ConnectionTimerParts;

        if (instance != nullptr)
            return;

        client = &timerClient;
        instance = new MyTimer();
        instance->restart (0);
    }

    MyTimer* connectionTimer()
    {
        return ConnectionTimerParts::instance;
    }

    void syncChangedSlots()
    {
        using namespace ConnectionTimerParts;

        // With the link off (upgrader running, editor gone) the slots wait, changed, for it to be
        // enabled again.
        if (editorHost == nullptr || ! linkEnabled)
            return;

        for (int model = 1; model <= modelCount; ++model)
            encodeSlotData (model);

        for (size_t s = 0; s < slotPendingSend.size(); ++s)
        {
            if (slotChanged[s] && ! slotPendingSend[s])
            {
                slotPendingSend[s] = true;
                slotChanged[s] = false;
            }
        }

        if (! anySet (slotPendingSend))
            return;

        auto count = MidiPorts::outputs().size();
        reopenDevicePorts (false);

        // Ends early when the link goes off during a send (the editor going).
        for (int j = 0; j < count && linkEnabled; ++j)
        {
            const auto devices = MidiPorts::outputs();

            // A unit came or went during a send: start over on the new list.
            if (devices.size() != count)
            {
                count = devices.size();
                reopenDevicePorts (false);
                j = -1;
                continue;
            }

            const auto& device = devices.getReference (j);
            const auto productId = productIdFromPortName (device.name).get();

            if (! isSyncTarget (device.name, productId))
                continue;

            auto& state = editorHost->getHostState();
            state.deviceName = device.name;
            state.deviceIdentifier = device.identifier;
            sendMappingToDevice (isSupportedProductId (productId) ? productId : currentProductId);
        }

        slotPendingSend = { false, false, false };
    }

    void firmwareUpgradeFromEditor (juce::Component* editor)
    {
        static bool handlingClick = false;

        if (sendInProgress || tickInProgress || handlingClick)
            return;

        const juce::ScopedValueSetter<bool> handling (handlingClick, true);
        const juce::Component::SafePointer<juce::Component> editorAlive (editor);

        disableLink();

        if (auto* timerClient = ConnectionTimerParts::client)
            timerClient->runFirmwareUpgrade (currentProductId, editor);

        // An editor destroyed while the upgrader ran leaves the link disabled for good.
        if (editor != nullptr && editorAlive == nullptr)
            return;

        linkEnabled = true;
        linkConnected = false;
        handshakeDone = false;
        slotPendingSend = { true, true, true };
    }
}
