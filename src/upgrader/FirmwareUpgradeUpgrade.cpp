#include "upgrader/FirmwareUpgradeComponent.h"

#include "shell/Platform.h"
#include "shell/Prompts.h"
#include "unitlink/MidiPorts.h"
#include "unitlink/ProductRegistry.h"
#include "unitlink/Wait.h"
#include "upgrader/FirmwareCatalogue.h"
#include "upgrader/FlashTool.h"
#include "upgrader/ProgramImage.h"
#include "upgrader/UnitSearch.h"
#include "upgrader/UnitVersionRequest.h"
#include "upgrader/UpgraderPorts.h"
#include "upgrader/UpgraderState.h"

#include <cmath>

// The Upgrade step: writes the prepared firmware into the unit, through the flashing tool with
// read-back or over the MIDI firmware link, checks that a MIDI unit restarted with its new
// firmware, reports the outcome, returns the window to step 1 and, in batch mode, starts the next
// unit.
namespace quorlax
{
    namespace UpgradeStep
    {
        constexpr const char* resetFailed = ProgramMessages::resetFailed;   // the MIDI transfer's too
        constexpr const char* couldNotConnect = "Could not connect to hardware";
        constexpr const char* toolAddress = "0x60010000";
        constexpr const char* eraseMessage = "Ready to erase the old firmware...  &&echo. "
                                             "&&echo DO NOT CLOSE the command-line windows during firmware update!";
        constexpr int erasePauseCount = 4;
        constexpr const char* m2Warning = "Warning: The current device cannot upgrade firmware correctly,\n"
                                          " on the M2 series macOS. \n\nPlease close the current upgrade window!";

        constexpr float settleMs = 800.0f;
        constexpr float afterUpgradeMs = 300.0f;
        constexpr float afterSuccessMs = 600.0f;

        // Method 4: the unit's port goes within 400 ms of the reset and comes back within 2 s; it
        // is given 2 s more to start its firmware before it is asked for its version.
        constexpr float goneIntervalMs = 1.0f, goneTotalMs = 400.0f;
        constexpr float backIntervalMs = 50.0f, backTotalMs = 2000.0f;
        constexpr float startupMs = 2000.0f;

        // Method 2: the upgrade-mode port gives way to the unit's own port within 5 s.
        constexpr float methodTwoBackTotalMs = 5000.0f;

        const juce::String succeededTitle ("Firmware Upgrade Succeeded");
        const juce::String failedTitle ("Firmware Upgrade Failed");
        const juce::String cancelledTitle ("Firmware Upgrade Cancelled");
        const juce::String plainTitle ("Firmware Upgrade");

        // What one upgrade came to. The message box and whether the unit counts as upgraded follow
        // from it alone.
        struct Outcome
        {
            enum class Kind
            {
                upgraded,             // written (and verified or acknowledged), restart confirmed
                resetUnconfirmed,     // written, but the unit was not seen to restart
                versionUnconfirmed,   // written, restart seen, no new version reported
                cancelled,            // stopped on the user's request before anything was erased
                failed                // the unit does not hold the new firmware
            };

            Kind kind = Kind::upgraded;
            juce::String message;     // the failure's text
            float reportedVersion = -1.0f;
            bool cancelCameTooLate = false;  // the cancel came once the old firmware was erased

            static Outcome fromResult (const juce::Result& result)
            {
                Outcome o;
                if (result.wasOk())
                    return o;

                o.message = result.getErrorMessage();
                o.kind = o.message == resetFailed ? Kind::resetUnconfirmed : Kind::failed;
                return o;
            }

            bool succeeded() const noexcept { return kind == Kind::upgraded; }
        };

        // A reported version as the catalogue writes versions: "2.01", "1.10", "1.234".
        juce::String versionText (float version)
        {
            auto text = juce::String (version, 3);
            while (text.endsWithChar ('0') && text.length() - text.indexOfChar ('.') > 3)
                text = text.dropLastCharacters (1);
            return text;
        }

        // The box that reports the outcome; a success in auto batch mode shows none, and is followed
        // by a short pause whether shown or not.
        void report (const Outcome& outcome, juce::Component* window)
        {
            using Kind = Outcome::Kind;
            auto& prompts = Prompts::get();

            switch (outcome.kind)
            {
                case Kind::upgraded:
                {
                    if (autoMode && batchMode)
                    {
                        NsTaldo::waitMs (afterSuccessMs);
                        return;
                    }

                    juce::String text ("Your firmware has been upgraded!");
                    if (outcome.reportedVersion > 0.0f)
                        text << "\n\nThe unit now reports firmware version " << versionText (outcome.reportedVersion) << ".";
                    if (outcome.cancelCameTooLate)
                        text << "\n\nThe upgrade could not be cancelled once the old firmware was erased, so it was completed.";

                    prompts.showMessage (Prompts::Icon::InfoIcon, succeededTitle, text, {}, window);
                    NsTaldo::waitMs (afterSuccessMs);
                    return;
                }

                case Kind::resetUnconfirmed:
                    prompts.showMessage (Prompts::Icon::InfoIcon, succeededTitle,
                                         "Your firmware has been upgraded! Power off your unit and wait for 5 seconds, "
                                         "then turn back on for changes to take effect", {}, window);
                    return;

                case Kind::versionUnconfirmed:
                    prompts.showMessage (Prompts::Icon::InfoIcon, plainTitle, outcome.message.isNotEmpty() ? outcome.message :
                                         "The new firmware was sent and the unit restarted, but it did not report "
                                         "its new version, so the upgrade could not be confirmed.\n\n"
                                         "Power off your unit and wait for 5 seconds, then turn it back on. "
                                         "If it does not start normally, upgrade it again.", {}, window);
                    return;

                case Kind::cancelled:
                    prompts.showMessage (Prompts::Icon::WarningIcon, cancelledTitle,
                                         "The firmware upgrade was cancelled before anything was written.\n\n"
                                         "Your unit keeps its firmware.", {}, window);
                    return;

                case Kind::failed:
                    prompts.showMessage (Prompts::Icon::WarningIcon, failedTitle, outcome.message, {}, window);
                    return;
            }
        }

        // True while an output of the product shows that is not an upgrade-mode port: the unit
        // runs its own firmware.
        bool unitRunsItsFirmware (int productId)
        {
            for (const auto& name : NsTaldo::MidiPorts::outputNames())
                if (! isUpgradeModePort (name) && NsTaldo::productIdFromPortName (name).get() == productId)
                    return true;
            return false;
        }

        // Polls until the unit's own port shows with no upgrade-mode port of it left, or the time
        // is up. A cancel does not end it: the image is in the unit by now.
        bool waitForUnitInFirmware (int productId, const juce::String& upgradePort, float intervalMs, float totalMs)
        {
            const int polls = (int) std::lround (totalMs / intervalMs);

            for (int i = 0; i <= polls; ++i)
            {
                const bool upgradePortGone = upgradePort.isEmpty()
                                          || ! NsTaldo::MidiPorts::outputNames().contains (upgradePort);
                if (upgradePortGone && unitRunsItsFirmware (productId))
                    return true;

                if (i < polls)
                    NsTaldo::waitMs (intervalMs);
            }

            return false;
        }

        // The moment before the erase is the last at which the upgrade stops with the unit as it
        // was: the erase message shows for erasePauseCount - 1 seconds, and Escape ends the wait.
        // True when the upgrade is to go on.
        bool pauseBeforeErase (FirmwareUpgradeComponent& window)
        {
            window.getProgressTitleLabel().setText (eraseMessageOnOneLine (eraseMessageText (eraseMessage)), juce::dontSendNotification);

            for (int slice = 0; slice < (erasePauseCount - 1) * 10 && ! cancelRequested; ++slice)
                NsTaldo::waitMs (100.0f);

            return ! cancelRequested;
        }

        // Through the flashing tool: erase, write, read back and compare, restart; in the form the
        // Activate step found to work. A downloaded image is deleted afterwards.
        Outcome upgradeThroughTool (FirmwareUpgradeComponent& window)
        {
            Outcome o;

            if (! pauseBeforeErase (window))
            {
                o.kind = Outcome::Kind::cancelled;
            }
            else
            {
                // The pause has been taken: the erase follows at once.
                const auto result = window.programImage (firmwarePath, writeMode == 2, toolAddress, true, eraseMessage, 1);
                o = Outcome::fromResult (result);
                if (result.getErrorMessage() == ProgramMessages::cancelled)
                    o.kind = Outcome::Kind::cancelled;
            }

            if (window.downloadIsTemporary && juce::File::isAbsolutePath (window.downloadedFirmwarePath)
                && juce::File (window.downloadedFirmwarePath).deleteFile())
                window.downloadIsTemporary = false;

            return o;
        }

        // The unit's version once it is back in its firmware; 1 with a version above 0 in the
        // window's unitVersion, else 0 or -1 as the version request gives.
        int askNewVersion (FirmwareUpgradeComponent& window)
        {
            return requestUnitVersion (window, 2, 500, 1500, -1);
        }

        // The end of a transfer that left the image in the unit: a unit not seen to restart must be
        // restarted by hand; one that restarted but names no version cannot be confirmed, nor can
        // one whose image had no known version; one back with another version than the image's
        // kept its old firmware.
        Outcome judgeRestart (bool restartSeen, bool versionReported, float version, float imageVersion)
        {
            Outcome o;

            if (versionReported)
            {
                o.reportedVersion = version;

                if (imageVersion <= 0.0f)
                {
                    o.kind = Outcome::Kind::versionUnconfirmed;
                    o.message = "The new firmware was sent and the unit restarted with firmware version "
                              + versionText (version) + ", but the file that was sent names no version, so the "
                                "upgrade could not be confirmed.\n\nIf the unit does not work as expected, "
                                "upgrade it again with a firmware file from the server.";
                }
                else if (versionThousandths (version) != versionThousandths (imageVersion))
                {
                    o.kind = Outcome::Kind::failed;
                    o.message = "The unit restarted with firmware version " + versionText (version)
                              + ", not with version " + versionText (imageVersion) + " that was sent: its firmware "
                                "was not upgraded.\n\nPower off your unit and wait for 5 seconds, then turn it "
                                "back on and upgrade it again.";
                }
            }
            else if (restartSeen)
                o.kind = Outcome::Kind::versionUnconfirmed;
            else
            {
                o.kind = Outcome::Kind::resetUnconfirmed;
                o.message = resetFailed;
            }

            return o;
        }

        // A transfer that failed. It gives up on a cancel only while it is still connecting,
        // before anything is erased: that end is the user's, not a fault.
        Outcome judgeFailedTransfer (const juce::Result& result)
        {
            auto o = Outcome::fromResult (result);

            if (o.kind == Outcome::Kind::failed && cancelRequested && result.getErrorMessage() == couldNotConnect)
                o.kind = Outcome::Kind::cancelled;

            return o;
        }

        // Method 2: over the unit's upgrade-mode port that Activate opened; the unit then shows its
        // own port again and is asked for its version.
        Outcome upgradeMethodTwo (FirmwareUpgradeComponent& window)
        {
            if (window.midiHandler == nullptr)
                window.midiHandler = std::make_unique<FirmwareUpgradeComponent::MidiInputHandler> (window, window.productId);

            const auto result = window.midiHandler->transferFirmware();
            window.midiHandler->closePorts();

            if (result.failed())
                return judgeFailedTransfer (result);

            const bool back = waitForUnitInFirmware (window.productId, window.upgradeModePortName,
                                                     backIntervalMs, methodTwoBackTotalMs);
            const bool versionReported = back && askNewVersion (window) == 1;
            const auto version = window.unitVersion.load();

            if (window.midiHandler != nullptr)
                window.midiHandler->closePorts();

            return judgeRestart (back, versionReported, version, window.loadedFirmwareVersion);
        }

        // Method 4: over the unit's own port; its port goes and comes back as it restarts, and it
        // is asked for its version through a fresh handler.
        Outcome upgradeMethodFour (FirmwareUpgradeComponent& window)
        {
            if (window.midiHandler == nullptr)
            {
                window.midiHandler = std::make_unique<FirmwareUpgradeComponent::MidiInputHandler> (window, window.productId);
                window.openUnitPorts ({}, window.productId);
            }

            const auto result = window.midiHandler->transferFirmware();
            if (result.failed())
                return judgeFailedTransfer (result);

            auto known = NsTaldo::MidiPorts::outputNames();
            const bool gone = waitForProductPort (known, window.productId, false, goneIntervalMs, goneTotalMs) == 1;
            const bool back = waitForProductPort (known, window.productId, true, backIntervalMs, backTotalMs) == 1;
            NsTaldo::waitMs (startupMs);

            window.midiHandler = std::make_unique<FirmwareUpgradeComponent::MidiInputHandler> (window, window.productId);
            bool versionReported = false;

            if (window.openUnitPorts ({}, window.productId))
            {
                window.midiHandler->closePorts();
                window.midiHandler.reset();
                NsTaldo::waitMs (4.0f);
                versionReported = askNewVersion (window) == 1;
            }

            return judgeRestart (gone && back, versionReported, window.unitVersion.load(), window.loadedFirmwareVersion);
        }
    }

    int FirmwareUpgradeComponent::onUpgrade (int tries)
    {
        using namespace UpgradeStep;
        using Kind = Outcome::Kind;

        if (tries <= 0 || ! unitActivated || ! firmwareReady)
            return 0;

        setStep (5);
        getStepButton (0).setEnabled (false);
        getStepButton (1).setEnabled (false);
        toFront (true);
        Platform::setScreenSaverEnabled (false);
        setBusy (true);

        // An Escape pressed before this point belonged to an earlier step: this upgrade was asked
        // for afterwards (its button, or the chain, which runs only without a cancel).
        cancelRequested = false;

        const bool m2Processor = processorModel().contains ("M2");
        Outcome outcome;
        bool settle = false;

        if (toolMethod)
        {
            outcome = upgradeThroughTool (*this);
        }
        else if (usesUpgradePort)
        {
            if (m2Processor)
            {
                outcome.kind = Kind::failed;
                outcome.message = m2Warning;
            }
            else
            {
                outcome = upgradeMethodTwo (*this);
                settle = true;
            }
        }
        else
        {
            outcome = upgradeMethodFour (*this);
            settle = true;
        }

        if (settle)
            NsTaldo::waitMs (settleMs);

        outcome.cancelCameTooLate = cancelRequested && outcome.kind != Kind::cancelled;

        setBusy (false);
        Platform::setScreenSaverEnabled (true);
        getProgressTitleLabel().setText (plainTitle, juce::dontSendNotification);
        NsTaldo::waitMs (afterUpgradeMs);

        if (outcome.succeeded())
            setStep (6);

        report (outcome, this);

        showStatus ({});
        setStep (1);
        unitPortName = {};
        upgradeModePortName = {};
        getProgressTitleLabel().setText (plainTitle, juce::dontSendNotification);

        // The bar keeps showing the finished upgrade until the next one starts.
        if (outcome.succeeded())
            transferProgress (1.0);

        if (autoMode && batchMode && ! cancelRequested)
        {
            if (batchUnitCount >= batchUnitLimit)
                batchUnitCount = 0;
            else
                onStart (2);
        }

        return 1;
    }
}
