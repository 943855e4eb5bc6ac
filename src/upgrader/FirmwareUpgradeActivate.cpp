/*
 * Readies the unit for writing and records how the image has to be laid out. onActivate() splits
 * on toolMethod: one way writes a small test image in up to two forms and gets a Verdict back,
 * which it turns into writeMode, a message and the step to show; the other replaces the window's
 * MIDI handler and opens the port the user picked. Success on either way sets unitActivated and,
 * in auto mode, goes straight on to choosing the firmware. A failure puts the window back to a
 * step from which the user can try again.
 */
#include "upgrader/FirmwareUpgradeComponent.h"

#include "shell/Prompts.h"
#include "unitlink/PortNames.h"
#include "unitlink/Wait.h"
#include "upgrader/CompatibilityCheck.h"
#include "upgrader/DeviceSelectComponent.h"
#include "upgrader/FlashTool.h"
#include "upgrader/ProgramImage.h"
#include "upgrader/UnitSearch.h"
#include "upgrader/UnitVersionRequest.h"
#include "upgrader/UpgraderPorts.h"
#include "upgrader/UpgraderState.h"

#include <optional>

// The Activate step: on the flashing-tool path the compatibility check, which finds the image
// form the unit's bootloader takes before any firmware is touched; on the MIDI path the choice and
// opening of the unit's upgrade-mode port.
namespace quorlax
{
    // Filled by the first check that finds it empty and reused by later ones; a path set
    // beforehand is taken as it is.
    juce::String testImagePath;

    namespace ActivateStep
    {
        constexpr const char* testImageName = "check.bin";
        // testRegionAddress() counts back from here, so the test region ends at this address
        // whatever the image's size.
        constexpr juce::int64 testRegionEnd = 0x603FF000;
        constexpr const char* boxTitle = "Firmware Upgrade";
        constexpr const char* missingTestImage = "Warning: Cannot find the check.bin!";
        constexpr const char* checkCancelled = "The compatibility check was cancelled. Nothing was recorded.";

        // The fixed values that go with the tool's reset command, which uses none of them.
        constexpr const char* toolSize = "524288";
        constexpr const char* toolAddress = "0x60010000";
        constexpr const char* toolLast = "3";

        juce::String incompatibleMessage()
        {
            return juce::String ("WARNING\n\nYour system environment ") + "can"
                   + "not be compatible with the Plexa firmware upgrade process.\nForbit upgrade firmware!\n\n"
                     "Please close the current upgrade window";
        }

        // What the check found.
        struct Verdict
        {
            enum class Kind { plainWorks, spreadWorks, incompatible, noTestImage, notFound, cancelled, error };
            Kind kind;
            // Left empty for plainWorks, spreadWorks and notFound; onActivate() words the notFound
            // message itself, since that needs the product.
            juce::String text;
        };

        // A stage that ended without a verdict on the unit: cancelled, the tool hung or could not
        // be started, or a work file could not be made. Nothing follows such a stage.
        std::optional<Verdict> interrupted (const ProgramResult& stage)
        {
            switch (stage.outcome)
            {
                case ProgramOutcome::cancelled: return Verdict { Verdict::Kind::cancelled, checkCancelled };
                // These three carry their own explanation in the stage's result, which is shown to
                // the user as it stands.
                case ProgramOutcome::timedOut:
                case ProgramOutcome::notStarted:
                case ProgramOutcome::refused:   return Verdict { Verdict::Kind::error, stage.result.getErrorMessage() };
                case ProgramOutcome::written:
                case ProgramOutcome::resetFailed:
                case ProgramOutcome::noAnswer:
                case ProgramOutcome::failed:    break;
            }
            // An empty return means the stage did say something about the unit, so the caller goes
            // on judging its outcome.
            return std::nullopt;
        }

        void eraseTestRegion (juce::int64 imageSize, const char* message, const char* pause)
        {
            // The start lies twice the image size below testRegionEnd and the length is that same
            // double, so the erase runs exactly to the region's end. The verdict is already
            // reached by then and does not depend on the tool's result.
            runFlashTool ("erase", juce::String (2 * imageSize), message, testRegionAddress (imageSize), pause);
        }

        Verdict checkCompatibility()
        {
            if (testImagePath.isEmpty())
                testImagePath = findTestImagePath();

            // juce::File expects an absolute path, so that is tested first. A relative path or a
            // missing file yields size 0, which usableTestImageSize() turns down, and the check
            // ends before the tool is run.
            const auto size = juce::File::isAbsolutePath (testImagePath) && juce::File (testImagePath).existsAsFile()
                                  ? juce::File (testImagePath).getSize() : 0;
            if (! usableTestImageSize (size))
                return { Verdict::Kind::noTestImage, missingTestImage };

            // Both stages write to the same address, so the second attempt goes over whatever the
            // first left, and one erase of the region clears up after either.
            const auto stage = [size] (bool spread, const char* message)
            {
                return programImageFile (testImagePath, spread, testRegionAddress (size), false, message, 3,
                                         maxTestImageBytes);
            };

            const auto plain = stage (false, "Starting stage 1 of compatibility checking");
            if (plain.outcome == ProgramOutcome::written)
            {
                eraseTestRegion (size, "Good compatibility.", "1");
                return { Verdict::Kind::plainWorks, {} };
            }

            if (auto stop = interrupted (plain))
                return *stop;

            // A cancel between the stages stops the check too.
            if (cancelRequested)
                return { Verdict::Kind::cancelled, checkCancelled };

            // A plain stage that failed or got no answer is not a verdict yet: the unit may still
            // take the spread form. That is why noAnswer is judged after this stage and not after
            // the first.
            const auto spread = stage (true, "Starting stage 2 of compatibility checking");
            if (spread.outcome == ProgramOutcome::written)
            {
                eraseTestRegion (size, "Good compatibility", "1");
                return { Verdict::Kind::spreadWorks, {} };
            }

            if (auto stop = interrupted (spread))
                return *stop;

            // Nothing answered: there is no unit in its bootloader to judge.
            if (spread.outcome == ProgramOutcome::noAnswer)
                return { Verdict::Kind::notFound, {} };

            // Reached when the unit answered but took neither form; the region is erased here as
            // well, since a failed stage may have written part of it.
            eraseTestRegion (size, "Bad compatibility!", "3");
            return { Verdict::Kind::incompatible, incompatibleMessage() };
        }

        // The MIDI path: the user confirms the unit's upgrade-mode port (method 2) or its port
        // (method 4), which the window's new handler opens for the transfer.
        int activateUpgradePort (FirmwareUpgradeComponent& window)
        {
            NsTaldo::waitMs (50.0f);
            // The old handler is dropped before the new one is built. Assigning directly would
            // construct the new one first, while the old one still held its ports.
            window.midiHandler.reset();
            window.midiHandler = std::make_unique<FirmwareUpgradeComponent::MidiInputHandler> (window, window.productId);

            int chosen = 0;
            juce::String selectedPort;
            {
                DeviceSelectComponent chooser (window.productId, window.usesUpgradePort ? juce::String (upgradeModePortText) : juce::String());
                chosen = Prompts::get().runDialog (chooser, "Choose Your Quorlax Device",
                                                   window.findColour (juce::ResizableWindow::backgroundColourId), true, false);
                // Copied out because the chooser is destroyed at the end of this block.
                selectedPort = chooser.selectedPortText;
            }

            // setBusy (false) enables the button of every built step, so setStep() has to follow
            // it to narrow them down to the first three again.
            window.setBusy (false);
            window.setStep (3);

            auto& startButton = window.getStepButton (0);
            // 1 is the result of a confirmed choice; anything else leaves the window at step 3
            // with no port opened.
            if (chosen != 1)
            {
                startButton.setEnabled (true);
                return 0;
            }

            bool opened = false;

            if (window.usesUpgradePort)
            {
                // Stored in the window before it is checked, so it holds the latest choice even
                // when that is turned down below.
                window.upgradeModePortName = upgradePortName (selectedPort);

                if (! NsTaldo::isMakerPortName (window.upgradeModePortName))
                {
                    Prompts::get().showMessage (Prompts::Icon::WarningIcon, "Step 3",
                                                "Please select the unit \"Quorlax firmware upgrade\"", {}, &window);
                    window.setStep (3);
                    startButton.setEnabled (true);
                    return 0;
                }

                // These two products share one upgrade-mode port; its bootloader's major version tells them apart.
                if (window.productId == 186 || window.productId == 2052)
                {
                    window.previousProductId = window.productId;
                    // A digit of 1 selects 186 and any other value 2052, whichever of the two the
                    // user started with. productId and foundProductId change together, and the id
                    // used until now is kept in previousProductId.
                    window.productId = window.foundProductId = digitBeforeFirstDot (window.upgradeModePortName) == 1 ? 186 : 2052;
                }

                NsTaldo::waitMs (3.0f);
                window.midiHandler->openPorts (window.upgradeModePortName);
                NsTaldo::waitMs (10.0f);

                if (window.midiHandler->hasBothPorts())
                {
                    window.setStep (4);
                    // Has to come after setStep (4), which enables the first four buttons, Start
                    // among them.
                    startButton.setEnabled (false);
                    opened = true;
                }
                else
                {
                    Prompts::get().showMessage (Prompts::Icon::InfoIcon, "Midi Device",
                                                "Could not open the selected MIDI input device: " + window.upgradeModePortName, {}, &window);
                    window.setStep (3);
                    startButton.setEnabled (true);
                }
            }
            else
            {
                NsTaldo::waitMs (3.0f);
                window.midiHandler->openPorts (selectedPort);
                NsTaldo::waitMs (10.0f);

                // In upgrade mode the unit reports no version above 0.
                const bool inUpgradeMode = requestUnitVersion (window, 1, 500, 1500, -1) <= 0;
                // The version request runs first and has access to the window, so the handler is
                // tested for null again before it is used.
                if (inUpgradeMode && window.midiHandler != nullptr && window.midiHandler->hasBothPorts())
                {
                    window.setStep (4);
                    startButton.setEnabled (false);
                    window.getStepButton (1).setEnabled (false);
                    opened = true;
                }
                else
                {
                    window.setStep (3);
                }
            }

            if (! opened)
                return 0;

            unitActivated = true;
            // In auto mode the outcome of the firmware selection becomes the result of this step;
            // otherwise 1 reports the activation itself.
            return autoMode ? window.onSelectFirmware (2) : 1;
        }

        void restartUnit()
        {
            // inBootloader is cleared on a confirmed reset alone. If the tool fails it stays set,
            // and releaseUnits() tries the reset again when the window is closed.
            if (runFlashTool ("reset", toolSize, {}, toolAddress, toolLast) == 1)
                inBootloader = false;
        }
    }

    juce::String findTestImagePath()
    {
        const juce::File programFolder (applicationFolderPath());
        const auto imageIn = [] (const juce::File& resources)
        {
            return resources.getChildFile ("Assets").getChildFile ("res").getChildFile (ActivateStep::testImageName);
        };

        const auto named = programFolder.getChildFile ("Resources");
        if (imageIn (named).existsAsFile())
            return imageIn (named).getFullPathName();

        // Reached when the exact name has no image: on a case-sensitive file system a folder
        // called "resources" would otherwise be missed.
        for (const auto& folder : programFolder.findChildFiles (juce::File::findDirectories, false, "*"))
            if (folder.getFileName().equalsIgnoreCase ("resources") && imageIn (folder).existsAsFile())
                return imageIn (folder).getFullPathName();

        // The usual place is returned even though nothing is there; the size test in
        // checkCompatibility() then reports the image as missing.
        return imageIn (named).getFullPathName();
    }

    bool usableTestImageSize (juce::int64 size)
    {
        // Zero needs its own test, because 0 is a multiple of any sector size and would pass the
        // last condition.
        return size > 0 && size <= maxTestImageBytes && size % flashSectorBytes == 0;
    }

    juce::String testRegionAddress (juce::int64 testImageSize)
    {
        // For a size of 0x1000 this is 0x603FF000 - 0x2000 = 0x603FD000, passed on in decimal as
        // "1614794752".
        return juce::String (ActivateStep::testRegionEnd - 2 * testImageSize);
    }

    int FirmwareUpgradeComponent::onActivate (int tries)
    {
        using namespace ActivateStep;

        // Cleared before anything can fail, so an earlier activation does not stand in for this
        // attempt.
        unitActivated = false;
        if (tries <= 0)
            return 0;

        setStep (3);
        setBusy (true);

        if (! toolMethod)
            return activateUpgradePort (*this);

        const auto verdict = checkCompatibility();

        // The verdict is handled in two passes: this one settles writeMode and the unit while the
        // window is still busy, the next shows the message and sets the step once the buttons are
        // back.
        switch (verdict.kind)
        {
            case Verdict::Kind::plainWorks:  writeMode = 1; break;
            case Verdict::Kind::spreadWorks: writeMode = 2; break;
            case Verdict::Kind::incompatible:
                // Holds while the unit restarts and the message is open; the second switch puts 1
                // back, ready for a new start.
                writeMode = -1;
                restartUnit();
                break;
            case Verdict::Kind::noTestImage:
                // Nothing was written; the unit goes back to its firmware as after a refusal.
                restartUnit();
                break;
            case Verdict::Kind::notFound:
                // No unit answered, so there is none for releaseUnits() to restart later.
                inBootloader = false;
                break;
            // inBootloader is left alone: the unit may still be waiting there, and step 3 lets the
            // user press Activate again.
            case Verdict::Kind::cancelled:
            case Verdict::Kind::error:
                break;
        }

        setBusy (false);

        switch (verdict.kind)
        {
            case Verdict::Kind::plainWorks:
            case Verdict::Kind::spreadWorks:
                unitActivated = true;
                if (autoMode)
                    onSelectFirmware (2);
                // Activation succeeded, so 1 is returned whatever the chained selection did,
                // unlike the MIDI path, which passes that result on.
                return 1;

            case Verdict::Kind::incompatible:
            case Verdict::Kind::noTestImage:
                Prompts::get().showMessage (Prompts::Icon::NoIcon, {}, verdict.text, {}, this);
                // Goes back to the very start, because the unit has been told to leave its
                // bootloader and must be entered again.
                setStep (1);
                writeMode = 1;
                return 0;

            case Verdict::Kind::notFound:
                Prompts::get().showMessage (Prompts::Icon::InfoIcon, boxTitle, targetNotFoundMessage (productId), {}, this);
                setStep (1);
                return 0;

            case Verdict::Kind::cancelled:
                Prompts::get().showMessage (Prompts::Icon::InfoIcon, boxTitle, verdict.text, {}, this);
                setStep (3);
                return 0;

            case Verdict::Kind::error:
                Prompts::get().showMessage (Prompts::Icon::WarningIcon, boxTitle, verdict.text, {}, this);
                setStep (3);
                return 0;
        }

        return 0;
    }
}
