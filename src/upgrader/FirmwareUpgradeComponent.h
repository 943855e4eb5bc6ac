#pragma once

#include "upgrader/ProgressBarLook.h"
#include "upgrader/UnitVersionRequest.h"
#include "upgrader/UpgraderMidiHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>

namespace quorlax
{
    // The maker's web address (a program setting), shown in the offline instruction and the about boxes.
    juce::String makerWebAddress();

    // The firmware upgrade window: five steps in a row (Start, Enter, Activate, Select Version or
    // Load File, Upgrade) with their instructions, a progress bar with its title, the keys that
    // switch the upgrader's modes, and the rule that enables the step buttons. It runs inside a
    // modal dialog owned by startFirmwareUpgrade, which releases the units once the dialog's loop
    // has returned and only then deletes the window.
    class FirmwareUpgradeComponent final : public juce::Component,
                                           public juce::Button::Listener,
                                           public VersionRequestSite,
                                           private juce::ComponentListener
    {
    public:
        using MidiInputHandler = UpgraderMidiHandler;

        static constexpr int stepCount = 5;
        static constexpr int windowWidth = 514;
        static constexpr int windowHeight = 450;

        FirmwareUpgradeComponent (int productId, bool online);
        ~FirmwareUpgradeComponent() override;

        void userTriedToCloseWindow() override;
        bool keyPressed (const juce::KeyPress& key) override;
        void resized() override;
        void buttonClicked (juce::Button* button) override;

        // Step state: the step number (1 to 6) with its progress, the busy state of a running step,
        // and the step buttons' enabling that follows from both.
        void setStep (int stepNumber);
        void setBusy (bool busy);
        void updateStepButtons();

        // The window title: upgraderTitle, then ": " and the text when there is one.
        void showStatus (const juce::String& text);
        juce::String upgraderTitle() const;

        // Start has found the unit: the steps now work on productId.
        bool continueWithProduct (int productId);

        // The enclosing dialog's close action; nothing when there is none.
        void closeEnclosingDialog();

        static juce::String stepName (int index, bool online);
        static juce::String stepInstruction (int index, bool online);

        // Whether a step's operation exists yet; the buttons of the others stay disabled.
        static bool isStepBuilt (int index);
        static void setStepsBuiltForTests (bool built);

        // The steps, each given the attempts left; non-zero on success.
        int onStart (int attempts);
        int onEnter (int attempts);
        int onActivate (int attempts);
        int onSelectFirmware (int attempts);
        int onUpgrade (int attempts);
        void showAbout();

        // The MIDI link's method-4 entry into upgrade mode on the given output, 1 when the unit is
        // in upgrade mode afterwards; and the check after Start found a method-4 unit, which
        // restarts a unit left in upgrade mode: 1 the unit runs its firmware, 0 it stays in
        // upgrade mode, -1 no answer.
        int bringToUpgradeMode (NsTaldo::MidiOutputPort& output);
        int reopenAfterReset (int productCode);

        // Programs an image file into the unit in its bootloader through the flashing tool and
        // verifies it (programImageFile, ProgramImage.h), the image at most as large as the
        // product's firmware may be. Fails with the run's outcome text; never succeeds when
        // nothing was written.
        juce::Result programImage (const juce::String& imagePath, bool spread, const juce::String& address,
                                   bool reset, const juce::String& eraseMessage, int pauseCount);

        // The dialog around the window is closing: a running step is asked to stop at its next wait.
        void dialogClosing();

        // Run once the dialog's modal loop has returned, before the window is deleted: restarts a
        // unit left in its bootloader, or sends the reset frame to every unit still in firmware
        // upgrade mode. Runs the message loop for its short waits, which the destructor never does.
        void releaseUnits();

        // TransferObserver
        void transferProgress (double newProgress) override;
        void transferStatus (const juce::String& text) override;
        bool transferCancelled() const override;
        std::atomic<float>& reportedVersion() override { return unitVersion; }
        int transferMethod() const override { return method; }

        // VersionRequestSite
        UpgraderMidiHandler* currentMidiHandler() override { return midiHandler.get(); }
        bool openUnitPorts (const juce::String& portName, int productId) override;
        int versionRequestCode() const override;

        int getCurrentStep() const noexcept { return currentStep; }
        double getProgress() const noexcept { return progress; }
        juce::TextButton& getStepButton (int index) { return stepButtons[static_cast<size_t> (index)]; }
        juce::Label& getProgressTitleLabel() noexcept { return progressTitleLabel; }

        // Fields shared with the steps.
        bool usesUpgradePort = true;
        int method = 0;
        std::atomic<float> unitVersion { 0.0f };
        float currentFirmwareVersion = -1.0f;

        const juce::String upgraderName { "Quorlax Firmware Upgrader" };
        const juce::String upgraderVersion { "1.75" };
        const juce::String upgraderYears { "2018-2025" };

        bool online = true;

    private:
        juce::TooltipWindow tooltipWindow { nullptr, 700 };

    public:
        int foundProductId = 0;
        int productId = 0;
        const int requestedProductId;

    private:
        std::array<juce::Label, stepCount> stepNumberLabels;
        std::array<juce::Label, stepCount> stepCaptionLabels;
        std::array<juce::Label, stepCount> stepInstructionLabels;
        std::array<juce::TextButton, stepCount> stepButtons;
        juce::TextButton releaseNotesButton { "Release Notes" };
        juce::TextButton updateDeviceNameButton { "Update Device Name" };
        juce::Label noteLabel;
        juce::Label noteTextLabel;
        juce::Label progressTitleLabel;
        juce::CriticalSection stepLock;
        int currentStep = -1;
        double progress = 0.0;
        ProgressBarLook progressBarLook;
        juce::ProgressBar progressBar { progress };

    public:
        juce::String unitPortName;
        juce::String upgradeModePortName;
        bool downloadIsTemporary = false;
        juce::String downloadedFirmwarePath;
        float loadedFirmwareVersion = 0.0f;   // version of the image loaded for a MIDI transfer; 0 unknown
        int previousProductId = 0;
        juce::ValueTree catalogue;
        std::unique_ptr<MidiInputHandler> midiHandler;

    private:
        void componentVisibilityChanged (juce::Component& component) override;
        void componentBeingDeleted (juce::Component& component) override;
        void parentHierarchyChanged() override;
        void watchDialog (juce::Component* dialog);
        void releaseUpgradeModeUnits();

        juce::Component::SafePointer<juce::Component> watchedDialog;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareUpgradeComponent)
    };
}
