/*
 * Sends the short MIDI commands that take a unit into upgrade mode and out of it. Each sequence
 * starts with the wake message, and the reset frame follows as one message per byte. The senders
 * read no answer, so their 1 tells only that the messages were handed to the port;
 * releaseUpgradeModeUnits judges its success from the port names listed afterwards.
 */
#include "upgrader/FirmwareLink.h"
#include "upgrader/UpgraderMidiHandler.h"

#include "unitlink/Pacing.h"
#include "unitlink/PortNames.h"
#include "unitlink/Wait.h"

namespace quorlax
{
    int enterUpgradeMode (NsTaldo::MidiOutputPort& output, int productCode)
    {
        output.sendMessageNow (FirmwareLink::wakeMessage());
        output.sendMessageNow (makeEnterUpgradeSysEx (productCode));
        NsTaldo::waitMs (2);
        return 1;
    }

    int sendResetFrame (NsTaldo::MidiOutputPort& output, bool paced)
    {
        const auto frame = FirmwareLink::makeResetFrame();

        if (paced)
            NsTaldo::waitMs (1);

        output.sendMessageNow (FirmwareLink::wakeMessage());

        for (int i = 0; i < (int) frame.size(); ++i)
        {
            // Waiting at i = 1, 3, 5 sends byte 0 right behind the wake message and the rest in
            // pairs: 1 and 2, then 3 and 4.
            if (paced && (i % 2) == 1)
                NsTaldo::waitMs (1);

            output.sendMessageNow (FirmwareLink::byteMessage (frame[(size_t) i]));
        }

        return 1;
    }

    void throttleSend (int& counter, int n, int ms)
    {
        NsTaldo::throttledWait (counter, n, (float) ms);
    }

    bool releaseUpgradeModeUnits()
    {
        const auto frame = FirmwareLink::makeResetFrame();

        // One listing: each port is opened by the identifier it was listed with.
        for (const auto& info : NsTaldo::MidiPorts::outputs())
        {
            if (info.name.isEmpty() || ! NsTaldo::isMakerPortName (info.name))
                continue;

            // A port that does not open is skipped; the result depends only on the names listed at
            // the end.
            if (auto output = NsTaldo::MidiPorts::openOutput (info))
            {
                output->sendMessageNow (FirmwareLink::wakeMessage());
                NsTaldo::waitMs (1);

                for (const auto byte : frame)
                {
                    output->sendMessageNow (FirmwareLink::byteMessage (byte));
                    NsTaldo::waitMs (1);
                }
            }
        }

        // Gives restarting units time to drop their upgrade-mode port; a name still listed after
        // this wait makes the result false.
        NsTaldo::waitMs (50);

        for (const auto& name : NsTaldo::MidiPorts::outputNames())
            if (name.contains ("Quorlax firmware upgrade"))
                return false;

        return true;
    }
}
