/*
 * Moves a unit out of its running firmware so that new firmware can be loaded, and checks over
 * MIDI which state it is in. onEnter picks its route from toolMethod, then usesUpgradePort: the
 * flashing tool's keep call, the appearance of an upgrade-mode port, or the unit's version answers
 * through bringToUpgradeMode. Its routes meet in one success flag, which selects step 3 or a
 * return to step 2. productId and unitPortName must be set before it runs. bringToUpgradeMode and
 * reopenAfterReset may replace midiHandler, so a pointer taken from currentMidiHandler earlier
 * must not be kept across them.
 */
#include "upgrader/FirmwareUpgradeComponent.h"

#include "shell/Prompts.h"
#include "unitlink/MidiPorts.h"
#include "unitlink/Wait.h"
#include "upgrader/FirmwareLink.h"
#include "upgrader/FlashTool.h"
#include "upgrader/UnitSearch.h"
#include "upgrader/UpgraderPorts.h"
#include "upgrader/UpgraderState.h"

#include <cmath>

// The Enter step: brings the unit that Start found out of its firmware, into its bootloader for
// the flashing tool or into its MIDI upgrade mode; and the MIDI link's own entry and reopening.
namespace quorlax
{
    namespace EnterStep
    {
        // Limits for the tool route. One round waits at most 30 x 3 ms for the acknowledgement,
        // then 235 ms, then four pauses between five keep calls: 90 + 235 + 2000 = 2325 ms at the
        // 500 ms interval, plus the tool's own run time.
        constexpr int toolRounds = 3;
        constexpr int keepTries = 5;
        constexpr int ackPolls = 30;
        // Limits for the upgrade-port route. One attempt waits 100 ms and then up to 8 x 5 x 100
        // ms, so three attempts take about 12.3 s before the step fails.
        constexpr int midiAttempts = 3;
        constexpr int midiChecks = 8;
        constexpr int waitsPerCheck = 5;
        constexpr float portWaitIntervalMs = 100.0f;
        constexpr float portWaitTotalMs = 2000.0f;

        const juce::String cannotEnter ("Device cannot enter Firmware Upgrade mode!");

        // The unit's answer to keep; a tool that could not be started leaves its reason in problem.
        int runKeep (juce::String& problem)
        {
            return runFlashTool ("keep", "524288", {}, "0x60010000", "3", problem);
        }

        // The output whose name is exactly the given one, opened; null when there is none.
        std::shared_ptr<NsTaldo::MidiOutputPort> openOutputNamed (const juce::Array<juce::MidiDeviceInfo>& outputs,
                                                                  const juce::String& name)
        {
            // The comparison is exact and case-sensitive. The first match ends the search whatever
            // openOutput returns, so a second port of the same name is not tried.
            for (const auto& info : outputs)
                if (info.name == name)
                    return NsTaldo::MidiPorts::openOutput (info);
            return nullptr;
        }

        // The unit's answer to one version request: 1 it runs its firmware, 0 it answered version 0
        // (upgrade mode), -1 it did not answer.
        int askVersion (VersionRequestSite& site)
        {
            return requestUnitVersion (site, 1, 500, 1500, -1);
        }
    }

    // tries is only tested for being above 0; the retries inside come from the constants above.
    // Returns 0 on failure and 1 on success, except in autoMode, where the result of onActivate is
    // passed on.
    int FirmwareUpgradeComponent::onEnter (int tries)
    {
        using namespace EnterStep;

        if (tries <= 0)
            return 0;

        setStep (2);
        // Only the upgrade-port route uses this early list; the tool route lists the outputs again
        // when it needs one.
        const auto outputsAtSetup = NsTaldo::MidiPorts::outputs();
        setBusy (true);
        const int code = productId;
        // The MIDI routes never replace this text, so any failure there shows the general message.
        juce::String errorText = cannotEnter;
        const float interval = probeMode ? 333.0f : 500.0f;
        bool success = false;

        if (toolMethod)
        {
            productPortCount = countProductPorts (code);

            // A visible product port gets the SysEx command before the keep calls. Without a port,
            // probeMode goes straight to keep, and otherwise the step fails.
            if (productPortCount > 0)
            {
                auto output = openOutputNamed (NsTaldo::MidiPorts::outputs(), unitPortName);

                if (output == nullptr)
                {
                    errorText = "Target device is occupied!";
                }
                else
                {
                    // A cancel left over from an earlier run would make the rounds below skip
                    // their keep calls.
                    cancelRequested = false;

                    for (int round = 0; round < toolRounds; ++round)
                    {
                        output->sendMessageNow (FirmwareLink::wakeMessage());
                        // Cleared before the enter command goes out, so an acknowledgement from
                        // the previous round cannot end the polling at once.
                        clearAckFlags();
                        output->sendMessageNow (makeEnterUpgradeSysEx (code));

                        for (int i = 0; i < ackPolls && ! isFlagSet (enterModeAck); ++i)
                            NsTaldo::waitMs (3.0f);

                        // Waited in full even when the acknowledgement came early or not at all;
                        // the keep call decides success, not the acknowledgement.
                        NsTaldo::waitMs (235.0f);

                        if (! cancelRequested)
                        {
                            for (int k = 1; k <= keepTries; ++k)
                            {
                                juce::String toolProblem;
                                const int answer = runKeep (toolProblem);
                                if (answer == 0 || answer == 1)
                                {
                                    success = true;
                                    inBootloader = true;
                                    break;
                                }

                                // A tool that could not be started ends this round's tries at
                                // once, and its reason is preferred to the general message.
                                if (toolProblem.isNotEmpty() || k == keepTries)
                                {
                                    errorText = toolProblem.isNotEmpty() ? toolProblem : cannotEnter;
                                    break;
                                }

                                // Turns the try number into seconds, rounded up. At 500 ms there
                                // are 2 tries per second, so tries 1 and 2 show 1, and tries 3 and
                                // 4 show 2.
                                const float perSecond = 1000.0f / interval;
                                showStatus ("Waiting to enter Firmware Upgrade mode..."
                                            + juce::String ((int) std::ceil ((float) k / perSecond)));
                                NsTaldo::waitMs (interval);

                                if (cancelRequested)
                                    break;
                            }
                        }

                        showStatus ({});
                    }
                }
            }
            else if (probeMode)
            {
                juce::String toolProblem;
                // No SysEx is sent on this route, and only the answer 1 counts, while the route
                // above also accepts 0.
                if (runKeep (toolProblem) == 1)
                {
                    NsTaldo::waitMs (interval);
                    inBootloader = true;
                    success = true;
                }
                else
                {
                    errorText = toolProblem.isNotEmpty() ? toolProblem : targetNotFoundMessage (code);
                }
            }
            else
            {
                errorText = "No target!";
            }
        }
        else
        {
            NsTaldo::waitMs (interval);

            if (usesUpgradePort)
            {
                auto output = openOutputNamed (outputsAtSetup, unitPortName);

                if (output == nullptr)
                {
                    // The unit's own port could not be opened, so an upgrade-mode port already
                    // present counts as success.
                    success = countPortsContaining (upgradeModePortText, true) > 0;
                }
                else if (isUpgradeModePort (unitPortName))
                {
                    success = true;
                }
                else
                {
                    for (int attempt = 0; attempt < midiAttempts && ! success && ! cancelRequested; ++attempt)
                    {
                        NsTaldo::waitMs (100.0f);
                        output->sendMessageNow (FirmwareLink::wakeMessage());
                        // Codes 26 and 81 get the makeUnitSysEx frame instead of the enter
                        // command. Codes 101 to 104 get both, the second after a 2 ms pause and
                        // another wake message.
                        output->sendMessageNow (code == 26 || code == 81 ? makeUnitSysEx (code, 8)
                                                                         : makeEnterUpgradeSysEx (code));
                        if (code >= 101 && code <= 104)
                        {
                            NsTaldo::waitMs (2.0f);
                            output->sendMessageNow (FirmwareLink::wakeMessage());
                            output->sendMessageNow (makeUnitSysEx (code, 8));
                        }

                        for (int check = 0; check < midiChecks && ! success && ! cancelRequested; ++check)
                        {
                            for (int w = 0; w < waitsPerCheck && ! cancelRequested; ++w)
                                NsTaldo::waitMs (100.0f);

                            // Ports are counted again after each half second, so a unit that
                            // returns early ends the wait early.
                            success = countPortsContaining (upgradeModePortText, true) > 0;
                        }
                    }
                }
            }
            else if (openUnitPorts ({}, code) && midiHandler != nullptr && midiHandler->getOutput() != nullptr)
            {
                auto output = midiHandler->getOutput();
                success = bringToUpgradeMode (*output) != 0;
            }
            // Without the unit's ports the step fails: the user starts again from Start.
        }

        setBusy (false);

        if (success)
        {
            setStep (3);
            return autoMode ? onActivate (2) : 1;
        }

        // In probeMode a matching port name, compared without regard to case, lets the user go on
        // to step 3 although entering failed.
        if (probeMode && unitPortName.matchesWildcard ("QUORLAX*Midi*", true))
        {
            setStep (3);
            return 1;
        }

        setStep (2);
        // In batchMode the return value 0 is the only sign of failure given here.
        if (! batchMode)
            Prompts::get().showMessage (Prompts::Icon::WarningIcon, "Firmware Upgrade", errorText, {}, this);
        return 0;
    }

    int FirmwareUpgradeComponent::bringToUpgradeMode (NsTaldo::MidiOutputPort& output)
    {
        using namespace EnterStep;

        // No version above 0: the unit is in upgrade mode already. One that answers nothing may sit
        // in its bootloader after a failed transfer; if it is not, the transfer finds no bootloader
        // to connect to and ends before anything is erased.
        if (askVersion (*this) <= 0)
            return 1;

        enterUpgradeMode (output, productId);

        // Both waits work from this one list of names, taken after the enter command, and each is
        // given a limit of 2000 ms.
        auto known = NsTaldo::MidiPorts::outputNames();
        waitForProductPort (known, productId, false, portWaitIntervalMs, portWaitTotalMs);
        waitForProductPort (known, productId, true, portWaitIntervalMs, portWaitTotalMs);

        // Reset first, because make_unique alone would build the new handler while the old one
        // still existed.
        midiHandler.reset();
        midiHandler = std::make_unique<MidiInputHandler> (*this, productId);

        if (! openUnitPorts ({}, productId))
            return 0;

        // In upgrade mode the unit answers version 0; a version means it stayed in its firmware,
        // and no answer means it did not come back.
        return askVersion (*this) == 0 ? 1 : 0;
    }

    int FirmwareUpgradeComponent::reopenAfterReset (int productCode)
    {
        midiHandler.reset();
        midiHandler = std::make_unique<MidiInputHandler> (*this, productId);

        if (! openUnitPorts ({}, productCode))
            return -1;

        const int r = requestUnitVersion (*this, 2, 500, 1500, -1);
        if (r == -1)
            return -1;
        // Any answer other than -1 and 0 counts as running firmware, so no reset is sent and the
        // open ports stay in use.
        if (r != 0)
            return 1;

        // It answered version 0: it sits in upgrade mode and restarts into its firmware.
        if (auto output = midiHandler->getOutput())
            sendResetFrame (*output, false);

        auto known = NsTaldo::MidiPorts::outputNames();
        waitForProductPort (known, productId, false, 100.0f, 2000.0f);
        waitForProductPort (known, productId, true, 100.0f, 2000.0f);

        midiHandler.reset();
        midiHandler = std::make_unique<MidiInputHandler> (*this, productId);
        // Asked through the new handler, this answer is returned unchanged: 0 means the unit is
        // still in upgrade mode after the restart.
        return requestUnitVersion (*this, 1, 500, 1500, -1);
    }
}
