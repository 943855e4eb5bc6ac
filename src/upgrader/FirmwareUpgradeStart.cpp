/*
 * Works as one pass whose findings gather in a local Search; the closing part turns them into the
 * return value and the message box. Products of method 3 are looked for by port count and, failing
 * that, through the flashing tool; the others by polling the MIDI input list. A unit settled by
 * that search goes straight to continueWithProduct. Otherwise the user picks a port in
 * DeviceSelectComponent, and the pick is checked against the requested product, other connected
 * units and the processor. The product id and method flags set here steer onUpgrade later, and
 * cancelRequested can cut the waiting loops short.
 */
#include "upgrader/FirmwareUpgradeComponent.h"

#include "shell/Prompts.h"
#include "unitlink/PortNames.h"
#include "unitlink/ProductRegistry.h"
#include "unitlink/Wait.h"
#include "upgrader/DeviceSelectComponent.h"
#include "upgrader/FlashTool.h"
#include "upgrader/UnitSearch.h"
#include "upgrader/UpgraderPorts.h"
#include "upgrader/UpgraderState.h"

// The Start step: finds the one unit to upgrade, through its MIDI ports or the flashing tool,
// lets the user confirm it, checks the choice and hands the product to the later steps.
namespace quorlax
{
    namespace StartStep
    {
        // The tool runs of this step all go through runTool with these same three arguments; just
        // the command word, "keep" or "reset", differs.
        constexpr const char* toolSize = "524288";
        constexpr const char* toolAddress = "0x60010000";
        constexpr const char* toolLast = "3";

        constexpr int bootloaderTries = 12;
        constexpr float bootloaderRetryMs = 500.0f;
        constexpr int midiPortChecks = 5;
        constexpr float midiPortRetryMs = 1000.0f;
        // The unit's port after the flashing tool restarted it: about ten seconds.
        constexpr int restartPolls = 43;
        constexpr float restartPollMs = 235.0f;
        // With 1000 ms between polls a round lasts four seconds: three rounds make 12 polls, the
        // four of auto mode 16.
        constexpr int inputPollsPerRound = 4;
        constexpr float inputPollMs = 1000.0f;

        const juce::String boxTitle ("Firmware Upgrade");
        const juce::String upgradeModeQuestion ("It looks like some of your units are already in firmware upgrade mode. \n"
                                                " Do you want to let them leave firmware upgrade mode?");
        const juce::String wrongProduct ("Target MIDI device not found!");
        const juce::String onlyOne ("Connect ONLY the device you want to update.");

        // One run's findings.
        struct Search
        {
            // Also carries the question asked when upgradeModeUnitsSeen is set. If it is still
            // empty at the end, the step closes without a message.
            juce::String errorText;
            // Changes meaning halfway: first that the search saw a unit, then, once the chooser is
            // needed, that the chosen unit passed the checks.
            bool found = false;
            bool chooserNeeded = true;
            bool upgradeModeUnitsSeen = false;
            bool systemUnsupported = false;
            juce::String toolProblem;   // why the flashing tool could not be started
        };

        int runTool (const char* command, Search& s)
        {
            return runFlashTool (command, toolSize, {}, toolAddress, toolLast, s.toolProblem);
        }

        // A tool that could not be started is reported as such, not as a missing unit.
        juce::String toolFailure (const Search& s, const juce::String& text)
        {
            return s.toolProblem.isNotEmpty() ? s.toolProblem : text;
        }

        // True when cancelRequested was set; it is cleared then.
        bool takeCancel()
        {
            // Reading and clearing are one atomic exchange, so a cancel set by another thread in
            // between is not lost. As the flag is used up here, a later loop does not stop on the
            // same cancel.
            return cancelRequested.exchange (false);
        }

        void box (Prompts::Icon icon, const juce::String& text, juce::Component* window)
        {
            Prompts::get().showMessage (icon, boxTitle, text, {}, window);
        }
    }

    // Returns 1 once continueWithProduct has been called for a unit, and 0 in every other case.
    // The value of attempts is a gate, not a repeat count: onStart (2) searches once, just as
    // onStart (1) does.
    int FirmwareUpgradeComponent::onStart (int attempts)
    {
        using namespace StartStep;

        if (attempts <= 0)
            return 0;

        setStep (1);
        setBusy (true);
        // The three ids start equal. A port name may later replace productId and foundProductId,
        // while requestedProductId stays as the measure they are compared with.
        productId = foundProductId = requestedProductId;
        unitPortName = {};
        // A cancel left over from an earlier step would otherwise end the first wait of this
        // search at once.
        cancelRequested = false;
        unitVersion = -1.0f;
        method = NsTaldo::upgradeMethod (requestedProductId);
        toolMethod = method == 3;
        usesUpgradePort = method != 4;

        Search s;

        if (toolMethod)
        {
            bool portSeen = false;   // the unit is there (its port, or its bootloader)
            bool searchEnded = false;
            // Stays 0 whenever the tool has to be asked, and so serves as the baseline for
            // noticing the port that appears after the restart.
            productPortCount = 0;

            if (! flashToolPresent (toolPath))
            {
                s.errorText = "Lacked of upgrade tool!";
                searchEnded = true;
            }
            else
            {
                productPortCount = countProductPorts (productId);
                portSeen = productPortCount != 0;
            }

            bool askTool = ! searchEnded && ! portSeen;

            if (askTool && probeMode)
            {
                // Twelve tries have eleven waits of 500 ms between them, so 5.5 seconds plus the
                // time the tool itself takes. If none succeeds, askTool stays true and the keep
                // and reset sequence further down still runs.
                for (int attempt = 0; attempt < bootloaderTries; ++attempt)
                {
                    if (runTool ("keep", s) == 1)
                    {
                        inBootloader = true;
                        portSeen = true;
                        askTool = false;
                        break;
                    }

                    // takeCancel stands last because it clears the flag: it is reached just when
                    // neither a tool problem nor the last try has already ended the loop.
                    if (s.toolProblem.isNotEmpty() || attempt == bootloaderTries - 1 || takeCancel())
                    {
                        s.errorText = toolFailure (s, targetNotFoundMessage (productId));
                        break;
                    }

                    // Integer division turns half-second tries into whole seconds: attempts 0 to 4
                    // show 0, 1, 1, 2, 2.
                    showStatus ("Waiting for the target device..." + juce::String ((attempt + 1) / 2));
                    NsTaldo::waitMs (bootloaderRetryMs);
                }
            }
            else if (askTool)
            {
                for (int check = 1; check <= midiPortChecks; ++check)
                {
                    if (countProductPorts (productId) > 0)
                    {
                        portSeen = true;
                        askTool = false;
                        break;
                    }

                    // The last check leaves without another wait, so five checks span four
                    // seconds. A cancel ends the waiting alone: askTool is still true and the tool
                    // is asked next.
                    if (check == midiPortChecks || takeCancel())
                        break;

                    showStatus ("Waiting for the target MIDI device..." + juce::String (check));
                    NsTaldo::waitMs (midiPortRetryMs);
                }
            }

            bool checkPorts = portSeen;

            if (askTool)
            {
                // The flashing tool finds a unit that sits in its bootloader and restarts it.
                checkPorts = true;

                // The order matters: "keep" first tells whether the tool reaches a unit at all,
                // and "reset" is sent only if that did not give -1. Each failure thus gets its own
                // text, unless the tool could not be started.
                if (runTool ("keep", s) == -1)
                {
                    s.errorText = toolFailure (s, targetNotFoundMessage (productId));
                }
                else if (runTool ("reset", s) != 1)
                {
                    s.errorText = toolFailure (s, "Cannot get product model!");
                    inBootloader = false;
                }
                else
                {
                    inBootloader = false;
                    // Set in advance and emptied when the port appears, so that running out of
                    // polls and a cancel both leave the right message without code of their own.
                    s.errorText = targetNotFoundMessage (productId);

                    for (int poll = 0; poll < restartPolls && ! takeCancel(); ++poll)
                    {
                        const int count = countProductPorts (productId);
                        // The baseline is 0 here, so the first port of the product to show ends
                        // the wait; a count of 1 is enough.
                        if (count > productPortCount)
                        {
                            productPortCount = count;
                            portSeen = true;
                            s.errorText = {};
                            break;
                        }

                        NsTaldo::waitMs (restartPollMs);
                    }
                }
            }

            if (portSeen)
                s.found = true;

            if (checkPorts)
            {
                showStatus ({});
                // Counted afresh because a port may have come or gone during the waits, and the
                // MIDI port checks above do not store their count.
                productPortCount = countProductPorts (productId);

                if (productPortCount < 1)
                {
                    if (s.found && probeMode)
                    {
                        // In its bootloader the unit has no MIDI port.
                        foundProductId = productId = requestedProductId;
                        s.chooserNeeded = false;
                    }
                    else if (s.found)
                    {
                        // The port was seen earlier but has vanished since. Without probe mode
                        // nothing is left to choose from, so the search counts as failed.
                        s.found = false;
                        s.errorText = targetNotFoundMessage (productId);
                    }
                }
                else if (autoMode)
                {
                    // Auto mode asks nobody: the port is picked by code and the product is read
                    // back from its name, so productId may end up different from the requested
                    // one.
                    unitPortName = NsTaldo::choosePortName (displayPortList (true, true, false), productId, true);
                    foundProductId = productId = NsTaldo::productIdFromPortName (unitPortName).get();
                    s.chooserNeeded = false;
                }
            }
        }
        else
        {
            const int rounds = autoMode ? 4 : 3;
            int polls = 0;

            for (int poll = 0; poll < rounds * inputPollsPerRound; ++poll)
            {
                // Any listed input ends the wait. Whether it belongs to the right product is
                // settled after the user has chosen.
                if (! chooserPortList (false, ! probeMode).isEmpty())
                {
                    s.found = true;
                    break;
                }

                // Read without clearing, unlike takeCancel, so the flag is still set after this
                // loop.
                if (cancelRequested)
                    break;

                NsTaldo::waitMs (inputPollMs);
                showStatus (juce::String::formatted ("(%d)", ++polls));
            }
        }

        showStatus ({});
        // The busy state has to end before the chooser or a message box opens, since both need the
        // user.
        setBusy (false);
        setStep (1);

        bool chooseNow = false;

        if (! s.found)
        {
            // The MIDI input search sets no text of its own, so its timeout and its cancel are
            // both reported with this one.
            if (s.errorText.isEmpty())
                s.errorText = "Target device not found!";
        }
        else if (! s.chooserNeeded)
        {
            s.errorText = {};
            continueWithProduct (productId);
        }
        else
        {
            s.errorText = {};
            // From here on each check must earn found again; a branch that leaves it false ends
            // the step with 0.
            s.found = false;
            chooseNow = true;
        }

        if (chooseNow)
        {
            int result = 0;
            {
                // The inner scope destroys the dialog before the checks begin, so the selected
                // text has to be copied out within it.
                auto chooser = std::make_unique<DeviceSelectComponent> (productId, juce::String());
                result = Prompts::get().runDialog (*chooser, "Choose Your Quorlax Device",
                                                   findColour (juce::ResizableWindow::backgroundColourId), true, false);
                if (result == 1)
                    unitPortName = chooser->selectedPortText;
            }

            if (result != 1)
            {
                showStatus ({});
                setStep (1);
                return 0;
            }

            foundProductId = productId = NsTaldo::productIdFromPortName (unitPortName).get();
            const int chosenId = productId;

            // Product 29 is treated like an unknown one: its id is not relied on, and the port
            // name decides in the other branch.
            if (chosenId != NsTaldo::UNKNOWN_PRODUCT_ID && chosenId != 29)
            {
                if (cpuNeedsCare (processorModel()) && productId <= 324)
                {
                    // This computer cannot upgrade the product: the checks end here.
                    s.systemUnsupported = true;
                }
                else if (usesUpgradePort)
                {
                    // Comes before the product comparison: while any upgrade-mode port is present,
                    // the user is offered its release, even if the chosen unit would match.
                    if (countPortsContaining (upgradeModePortText, true) > 0)
                    {
                        s.errorText = upgradeModeQuestion;
                        s.upgradeModeUnitsSeen = true;
                    }
                    else if (! looseProductMatch && foundProductId != requestedProductId)
                        s.errorText = wrongProduct;
                    else if (countProductPorts (foundProductId) > 1)
                        s.errorText = onlyOne;
                    else
                    {
                        s.found = true;
                        continueWithProduct (foundProductId);
                    }
                }
                else if (! looseProductMatch && foundProductId != requestedProductId)
                {
                    // A unit of another product would be upgraded as the requested one.
                    s.errorText = wrongProduct;
                }
                else if (countProductPorts (foundProductId) > 1)
                {
                    s.errorText = onlyOne;
                }
                else if (probeMode)
                {
                    currentFirmwareVersion = -1.0f;
                    s.found = true;
                    // Probe mode goes on with the requested product and asks the unit for no
                    // version, hence the -1 above; the branch below passes on the found product.
                    continueWithProduct (requestedProductId);
                }
                else
                {
                    // A unit that answers nothing may sit in its bootloader after a failed
                    // transfer: it is taken as found with no known version, so that the
                    // next steps can bring it back with a new image (the Enter step takes a
                    // unit without a version to be in upgrade mode already).
                    const int r = reopenAfterReset (productId);
                    // A result above 0 means unitVersion holds the answer. Otherwise the result
                    // itself becomes the version, so -1 is stored as -1.0, which later steps read
                    // as unknown.
                    currentFirmwareVersion = r > 0 ? unitVersion.load() : (float) r;
                    s.found = true;
                    continueWithProduct (foundProductId);
                }
            }
            else
            {
                // The port name gave no usable product, so the id must come from what was known
                // before: the previous product under loose matching, else the requested one.
                const int takenId = looseProductMatch ? previousProductId : requestedProductId;

                if (usesUpgradePort && isUpgradeModePort (unitPortName))
                {
                    // Outside probe mode a unit already in upgrade mode is not taken on but
                    // offered its release. Probe mode accepts it, provided it is the sole such
                    // port.
                    if (! probeMode)
                    {
                        s.errorText = upgradeModeQuestion;
                        s.upgradeModeUnitsSeen = true;
                    }
                    else if (countPortsContaining (upgradeModePortText, true) >= 2)
                        s.errorText = onlyOne;
                    else if (upgradePortName (unitPortName).matchesWildcard ("quorlax?firmware?upgrade?taldo*", true)
                             && cpuNeedsCare (processorModel()))
                        s.systemUnsupported = true;
                    else
                    {
                        s.found = true;
                        continueWithProduct (takenId);
                    }
                }
                else if (unitPortName.matchesWildcard ("QUORLAX*Midi*", true) && probeMode)
                {
                    // A generic name is enough in probe mode; the match ignores case, so "Quorlax
                    // USB MIDI" passes.
                    s.found = true;
                    continueWithProduct (takenId);
                }
                else
                {
                    s.errorText = wrongProduct;
                }
            }
        }

        if (! toolMethod && s.systemUnsupported)
        {
            box (Prompts::Icon::WarningIcon,
                 "Cannot upgrade firmware!\n \nSince your system does not support to upgrade firmware for this product.", this);
            return 0;
        }

        if (s.found)
            return 1;

        if (s.upgradeModeUnitsSeen)
        {
            // Auto mode takes the answer as yes and goes straight to the release.
            if (! autoMode && ! Prompts::get().askOkCancel (Prompts::Icon::InfoIcon, boxTitle, s.errorText, "Yes", "No", this))
                return 0;

            if (! quorlax::releaseUpgradeModeUnits())
                box (Prompts::Icon::WarningIcon,
                     "It looks like your device is still in firmware upgrade mode. \n"
                     "Please turn off and turn on the device and try again.", this);
            // Even a successful release ends with 0: the units change their ports, so the step has
            // to be started again to find them.
            return 0;
        }

        // The icon is chosen by comparing texts, so a wrong product must be reported with this
        // very constant to appear as a warning.
        if (s.errorText == wrongProduct)
            box (Prompts::Icon::WarningIcon, s.errorText, this);
        else if (s.errorText.isNotEmpty())
            box (Prompts::Icon::InfoIcon, s.errorText, this);

        return 0;
    }
}
