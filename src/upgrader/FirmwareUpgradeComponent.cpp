/*
 * Builds the upgrade window and keeps the state its steps share: the current step decides which
 * buttons can be pressed, the busy flag locks them while a step runs, and cancelRequested is the
 * one signal that stops a running step. A button press runs its step inside the click handler,
 * while key presses and the dialog's disappearance change the flags that the step looks at. A
 * transfer reports back through the observer methods. Once the dialog has closed, releaseUnits()
 * must run before the window is destroyed, as the destructor sends nothing to the units.
 */
#include "upgrader/FirmwareUpgradeComponent.h"

#include "shell/ProgramSettings.h"
#include "unitlink/MidiPorts.h"
#include "unitlink/PortNames.h"
#include "unitlink/ProductRegistry.h"
#include "unitlink/Wait.h"
#include "upgrader/FlashTool.h"
#include "upgrader/UpgraderPorts.h"
#include "upgrader/UpgraderState.h"

#include <algorithm>
#include <iterator>

namespace quorlax
{
    namespace FirmwareUpgradeWindow
    {
        const juce::Colour labelColour { 0xff000000 };
        const juce::Colour progressColour { 0xff87ceeb };
        constexpr int statusMargin = 12;   // the status line keeps clear of the window's edges

        // The steps whose operations exist; the others' buttons stay disabled.
        std::array<bool, FirmwareUpgradeComponent::stepCount> builtSteps { true, true, true, true, true };
        // Makes isStepBuilt() accept every valid index, whatever builtSteps says.
        bool allStepsBuiltForTests = false;

        // The fixed arguments that go with the flashing tool's keep and reset commands.
        constexpr const char* toolSize = "524288";
        constexpr const char* toolAddress = "0x60010000";
        constexpr const char* toolLast = "3";

        juce::String quoted (const juce::String& name)
        {
            return "\"" + name + "\"";
        }

        // The link's reset frame, which makes a unit in firmware upgrade mode leave it: the wake
        // message, then the frame's 17 bytes one note-on each (channel 16, high and low nibble).
        void sendUnitResetFrame (NsTaldo::MidiOutputPort& output, bool paced)
        {
            std::array<juce::uint8, 17> frame {};
            for (int i = 0; i < 10; ++i)
                frame[static_cast<size_t> (i)] = 0x55;
            frame[10] = 0x1D; frame[11] = 0x03; frame[12] = 0x00; frame[13] = 0x49; frame[14] = 0x02; frame[15] = 0x00;

            int sum = 0;
            // The sum covers all 16 bytes before it, the ten 0x55 included: 850 + 107 = 957, or
            // 0x3BD, of which the low byte 0xBD is sent as the checksum.
            for (size_t i = 0; i < 16; ++i)
                sum += frame[i];
            frame[16] = static_cast<juce::uint8> (sum & 0xFF);

            if (paced)
                NsTaldo::waitMs (1.0f);
            // The wake message is a pitch bend on channel 16 with both data bytes at their
            // maximum, so it cannot be taken for one of the note-ons that carry the frame.
            output.sendMessageNow (juce::MidiMessage (0xEF, 0x7F, 0x7F));

            for (size_t i = 0; i < frame.size(); ++i)
            {
                // Pauses before each byte with an odd index, which makes 8 waits of 1 ms over the
                // 17 bytes, besides the one before the wake message.
                if (paced && (i % 2) == 1)
                    NsTaldo::waitMs (1.0f);
                // MIDI data bytes must stay below 0x80, so a full byte needs two of them: 0xBD
                // goes out as 0x9F 0x0B 0x0D.
                output.sendMessageNow (juce::MidiMessage (0x9F, frame[i] >> 4, frame[i] & 0x0F));
            }
        }
    }

    juce::String makerWebAddress()
    {
        return ProgramSettings::get (ProgramSettings::makerWebAddressKey, "https://www.quorlax.com");
    }

    FirmwareUpgradeComponent::FirmwareUpgradeComponent (int productIdToUpgrade, bool onlineAtStart)
        : productId (productIdToUpgrade),
          requestedProductId (productIdToUpgrade)
    {
        tooltipWindow.setMillisecondsBeforeTipAppears (0);

        // updateStepButtons() treats -1 like step 1, so a new window offers just the Start button.
        currentStep = -1;
        unitVersion = 0.0f;
        currentFirmwareVersion = -1.0f;
        firmwareReady = false;
        unitActivated = false;

        NsTaldo::alternateFamilySelected = NsTaldo::isAlternateFamily (requestedProductId) ? 1 : 0;

        // The method, the tool family and the port kind come from the id the window was opened
        // with. They are not worked out again when continueWithProduct() changes productId.
        method = NsTaldo::upgradeMethod (requestedProductId);
        toolMethod = inToolFamily (requestedProductId);
        usesUpgradePort = method != 4;
        // These products run their steps as a chain from the start; for the others autoMode stays
        // as it stands, and the A key toggles it.
        if (toolMethod || method == 4)
            autoMode = true;

        toolPath = configuredToolPath();

        probeMode = false;
        // The flag is shared with code outside the window and outlives it, so a cancel from an
        // earlier window has to be cleared here.
        cancelRequested = false;
        batchUnitCount = 0;
        looseProductMatch = true;
        online = onlineMode = onlineAtStart;
        previousProductId = requestedProductId;

        if (online)
            catalogue = juce::ValueTree ("firmwares");

        foundProductId = productId;

        progressTitleLabel.setText ("Upgrade Progress", juce::dontSendNotification);
        progressTitleLabel.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (progressTitleLabel);

        progressBar.setPercentageDisplay (true);
        progressBar.setColour (juce::ProgressBar::foregroundColourId, FirmwareUpgradeWindow::progressColour);
        // The bar borrows this look without owning it, so the look must stay alive for as long as
        // the bar uses it.
        progressBar.setLookAndFeel (&progressBarLook);
        addAndMakeVisible (progressBar);

        for (int i = 0; i < stepCount; ++i)
        {
            const auto n = static_cast<size_t> (i);
            const auto stepText = "Step " + juce::String (i + 1);

            stepNumberLabels[n].setText (stepText, juce::dontSendNotification);
            stepNumberLabels[n].setJustificationType (juce::Justification::centred);
            addAndMakeVisible (stepNumberLabels[n]);

            stepCaptionLabels[n].setText (stepText + ":", juce::dontSendNotification);
            stepCaptionLabels[n].setJustificationType (juce::Justification::topLeft);
            addAndMakeVisible (stepCaptionLabels[n]);

            stepInstructionLabels[n].setText (stepInstruction (i, online), juce::dontSendNotification);
            stepInstructionLabels[n].setJustificationType (juce::Justification::topLeft);
            // A scale of 1.0 keeps JUCE from squeezing long instructions horizontally; they wrap
            // within the label's height instead.
            stepInstructionLabels[n].setMinimumHorizontalScale (1.0f);
            addAndMakeVisible (stepInstructionLabels[n]);
        }

        noteLabel.setText ("Note:", juce::dontSendNotification);
        noteLabel.setJustificationType (juce::Justification::topLeft);
        // addChildComponent() adds the label without showing it, unlike addAndMakeVisible() used
        // for the step labels.
        addChildComponent (noteLabel);

        noteTextLabel.setText ("If your connected Quorlax product model name does not appear on the pull-down menu, "
                               "select \"USB Audio Device\" as the MIDI In/Out device",
                               juce::dontSendNotification);
        noteTextLabel.setJustificationType (juce::Justification::topLeft);
        addChildComponent (noteTextLabel);

        for (int i = 0; i < stepCount; ++i)
        {
            auto& button = stepButtons[static_cast<size_t> (i)];
            button.setButtonText (stepName (i, online));
            button.addListener (this);
            addAndMakeVisible (button);
        }

        releaseNotesButton.addListener (this);
        addChildComponent (releaseNotesButton);
        updateDeviceNameButton.addListener (this);
        addAndMakeVisible (updateDeviceNameButton);

        // Runs after the labels have been added, hidden ones included; a label added below this
        // loop would keep its default colour.
        for (auto* child : getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->setColour (juce::Label::textColourId, FirmwareUpgradeWindow::labelColour);

        setWantsKeyboardFocus (true);

        // The erase's message of the flashing tool shows in the progress title, on its one line.
        setFlashToolMessageDisplay ([safeThis = juce::Component::SafePointer<FirmwareUpgradeComponent> (this)] (const juce::String& text)
        {
            if (safeThis != nullptr)
                safeThis->progressTitleLabel.setText (eraseMessageOnOneLine (text), juce::dontSendNotification);
        });

        updateStepButtons();
        setSize (windowWidth, windowHeight);
        resized();
    }

    FirmwareUpgradeComponent::~FirmwareUpgradeComponent()
    {
        // Nothing here runs the message loop: the units were released after the dialog's loop.
        setFlashToolMessageDisplay (nullptr);
        // Takes this window off the dialog's listener list, as the dialog would otherwise call a
        // deleted listener.
        watchDialog (nullptr);
        // The handler was built with a reference to this window, so it is destroyed while the
        // window's members are still intact.
        midiHandler.reset();
    }

    //==============================================================================
    juce::String FirmwareUpgradeComponent::stepName (int index, bool isOnline)
    {
        switch (index)
        {
            case 0: return "Start";
            case 1: return "Enter";
            case 2: return "Activate";
            case 3: return isOnline ? "Select Version" : "Load File";
            case 4: return "Upgrade";
            default: return "Invalid Step";
        }
    }

    juce::String FirmwareUpgradeComponent::stepInstruction (int index, bool isOnline)
    {
        using FirmwareUpgradeWindow::quoted;

        // Button names come from stepName() with the same online flag, so an instruction names its
        // button as the button itself does.
        switch (index)
        {
            case 0: return "Please connect your Quorlax device and click " + quoted (stepName (0, isOnline))
                           + " button \nto create the connection";
            case 1: return "Click " + quoted (stepName (1, isOnline)) + " button to enter into firmware upgrade mode";
            case 2: return "Click " + quoted (stepName (2, isOnline)) + " button to activate the firmware upgrade \nmode";
            case 3:
                if (isOnline)
                    return "Click " + quoted (stepName (3, true))
                           + ", the process will automatically search \nfor the latest firmware for your device at our server";
                return "Download the latest firmware on " + quoted (makerWebAddress()) + ", then click the "
                       + quoted (stepName (3, false)) + " button to browse the firmware file";
            case 4: return "Click " + quoted (stepName (4, isOnline)) + " to start the file upload process";
            default: return {};
        }
    }

    bool FirmwareUpgradeComponent::isStepBuilt (int index)
    {
        // Tested before the cast below, which would turn a negative index into a huge one.
        if (index < 0 || index >= stepCount)
            return false;
        return FirmwareUpgradeWindow::allStepsBuiltForTests || FirmwareUpgradeWindow::builtSteps[static_cast<size_t> (index)];
    }

    void FirmwareUpgradeComponent::setStepsBuiltForTests (bool built)
    {
        FirmwareUpgradeWindow::allStepsBuiltForTests = built;
    }

    //==============================================================================
    void FirmwareUpgradeComponent::resized()
    {
        const int w = getWidth();

        progressTitleLabel.setBounds (FirmwareUpgradeWindow::statusMargin, 10, w - 2 * FirmwareUpgradeWindow::statusMargin, 20);
        progressBar.setBounds (40, 36, w - 80, 24);

        // Five columns of 90 at a pitch of 96 span 474 pixels, so starting 240 left of the middle
        // roughly centres them. In a window 600 wide they run from 60 to 534.
        const int x0 = w / 2 - 240;
        for (int i = 0; i < stepCount; ++i)
        {
            const auto n = static_cast<size_t> (i);
            const int x = x0 + 96 * i;
            stepNumberLabels[n].setBounds (x, 66, 90, 20);
            stepButtons[n].setBounds (x, 92, 90, 20);

            const int y = 155 + 56 * i;
            stepCaptionLabels[n].setBounds (x0, y, 70, 20);
            // The text starts at x0 + 76 and is w - x0 - 90 wide, which leaves 14 pixels free at
            // the right edge for any width.
            stepInstructionLabels[n].setBounds (x0 + 76, y, w - x0 - 90, 50);
        }

        releaseNotesButton.setBounds (x0 + 96 * 2, 118, 90, 20);
    }

    void FirmwareUpgradeComponent::buttonClicked (juce::Button* button)
    {
        constexpr int attempts = 2;

        const auto pressed = std::find_if (stepButtons.begin(), stepButtons.end(),
                                           [button] (const juce::TextButton& b) { return &b == button; });
        // The release notes and device name buttons report to this listener too and end here,
        // before the cancel flag is touched.
        if (pressed == stepButtons.end())
            return;

        // Each press is a request of its own, with the steps it chains: an Escape that came
        // before it (ending an earlier request, or while nothing ran) does not cancel it, and the
        // Escape that ends it does not outlast it.
        cancelRequested = false;

        switch (std::distance (stepButtons.begin(), pressed))
        {
            case 0:  onStart (attempts); break;
            case 1:  onEnter (attempts); break;
            case 2:  onActivate (attempts); break;
            case 3:  onSelectFirmware (attempts); break;
            default: onUpgrade (attempts); break;
        }

        // The step and those it chained have returned by now, since they run inside this call.
        cancelRequested = false;
    }

    bool FirmwareUpgradeComponent::keyPressed (const juce::KeyPress& key)
    {
        const auto code = key.getKeyCode();
        const auto isLetter = [code] (char upper) { return code == upper || code == upper - 'A' + 'a'; };

        if (code == juce::KeyPress::escapeKey)
        {
            // Just sets the flag: a running step stops when it next looks at it. Batch mode ends
            // as well, so no further unit is begun.
            cancelRequested = true;
            batchMode = false;
        }
        else if (isLetter ('A'))
        {
            autoMode = ! autoMode;
        }
        else if (isLetter ('M'))
        {
            onlineMode = ! onlineMode;
            online = onlineMode;
            showStatus ({});
        }
        else if (isLetter ('O'))
        {
            looseProductMatch = ! looseProductMatch;
        }
        else if (isLetter ('S'))
        {
            // Clears a cancel still pending, which would otherwise stop the batch being switched
            // on.
            cancelRequested = false;
            batchMode = ! batchMode;
        }
        else if (isLetter ('T'))
        {
            probeMode = ! probeMode;
            if (probeMode)
            {
                // Probing starts from the product now in use and accepts loose matches, whatever
                // the O key had set.
                foundProductId = productId;
                looseProductMatch = true;
            }
            else
            {
                // Leaving the probe mode does not bring back the earlier setting: flashing-tool
                // products go to the strict match and the others to the loose one.
                looseProductMatch = ! toolMethod;
            }
            showStatus ({});
        }
        else if (code == juce::KeyPress::F1Key)
        {
            showAbout();
        }

        // The key is passed on even when it was handled above, so Escape also reaches the dialog.
        return juce::Component::keyPressed (key);
    }

    void FirmwareUpgradeComponent::userTriedToCloseWindow()
    {
        // A close request is ignored while a step runs or in auto mode, where one step leads into
        // the next; the A key turns auto mode off.
        if (! autoMode && ! stepBusy)
            closeEnclosingDialog();
    }

    void FirmwareUpgradeComponent::closeEnclosingDialog()
    {
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->closeButtonPressed();
    }

    //==============================================================================
    void FirmwareUpgradeComponent::setStep (int stepNumber)
    {
        // Going back to the first step also forgets the chosen firmware and the activation, so
        // both have to be done again for the next attempt.
        if (stepNumber <= 1)
        {
            currentStep = 1;
            progress = 0.0;
            firmwareReady = false;
            unitActivated = false;
            updateStepButtons();
            return;
        }

        const juce::ScopedLock lock (stepLock);
        currentStep = stepNumber;
        // Each step is worth a fifth of the bar: step 3 shows 0.4 and step 5 shows 0.8, from where
        // the transfer's own reports carry on to 1.0 at step 6.
        progress = (stepNumber - 1) / 5.0;
        updateStepButtons();

        // A step above 5 means that a unit is finished; the count appears in the title in batch
        // mode.
        if (autoMode && stepNumber > 5)
            ++batchUnitCount;
    }

    void FirmwareUpgradeComponent::updateStepButtons()
    {
        // The limit is how many buttons are offered, counted from the left. Step 3 enables the
        // first three, so earlier steps can be repeated; step 6 covers all five, and anything
        // higher disables them all.
        const int limit = currentStep <= 1 ? 1 : currentStep <= 6 ? currentStep : 0;

        for (int i = 0; i < stepCount; ++i)
            stepButtons[static_cast<size_t> (i)].setEnabled (i < limit && isStepBuilt (i));
    }

    void FirmwareUpgradeComponent::setBusy (bool busy)
    {
        stepBusy = busy;

        // Releasing enables every built step without regard to currentStep, so callers that want
        // the step's own limit must call setStep() afterwards.
        for (int i = 0; i < stepCount; ++i)
            stepButtons[static_cast<size_t> (i)].setEnabled (! busy && isStepBuilt (i));
    }

    juce::String FirmwareUpgradeComponent::upgraderTitle() const
    {
        juce::String title ("Firmware Upgrade");

        if (probeMode)
            title << ".";
        if (! onlineMode)
            title << " [M]";
        // In probe mode, offline and on the second unit of a batch of ten, the title reads
        // "Firmware Upgrade. [M][2/10]".
        if (batchMode)
            title << juce::String::formatted ("[%d/%d]", batchUnitCount, batchUnitLimit);

        return title;
    }

    void FirmwareUpgradeComponent::showStatus (const juce::String& text)
    {
        auto title = upgraderTitle();
        if (text.isNotEmpty())
            title << ": " << text;

        // The dialog is looked for first because a DialogWindow is itself a DocumentWindow. With
        // neither as a parent, the text is dropped.
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->setName (title);
        else if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->setName (title);
    }

    bool FirmwareUpgradeComponent::continueWithProduct (int newProductId)
    {
        // requestedProductId keeps its value, and versionRequestCode() relies on that in probe
        // mode.
        productId = foundProductId = newProductId;

        const auto title = upgraderTitle() + ": " + NsTaldo::productDisplayName (productId);
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->setName (title);
        else if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->setName (title);

        // In probe mode the product's family decides whether to go on to Enter by itself, and
        // autoMode is not consulted.
        const bool chainEnter = probeMode ? inToolFamily (productId) : autoMode;
        if (chainEnter)
            onEnter (2);
        else
            setStep (2);

        return true;
    }

    //==============================================================================
    void FirmwareUpgradeComponent::transferProgress (double newProgress)
    {
        // The same lock as in setStep(), as both write progress.
        const juce::ScopedLock lock (stepLock);
        progress = newProgress;
    }

    void FirmwareUpgradeComponent::transferStatus (const juce::String& text)
    {
        progressTitleLabel.setText (text, juce::dontSendNotification);
    }

    bool FirmwareUpgradeComponent::transferCancelled() const
    {
        // Escape and the closing of the dialog both set this flag, so a transfer need not know
        // which of them happened.
        return cancelRequested;
    }

    //==============================================================================
    void FirmwareUpgradeComponent::dialogClosing()
    {
        // With no step running there is nothing to stop, so the flag is left alone.
        if (stepBusy)
            cancelRequested = true;
    }

    void FirmwareUpgradeComponent::parentHierarchyChanged()
    {
        watchDialog (findParentComponentOfClass<juce::DialogWindow>());
    }

    void FirmwareUpgradeComponent::watchDialog (juce::Component* dialog)
    {
        // The hierarchy can change without a change of dialog; returning here avoids needless
        // removing and adding of the listener.
        if (watchedDialog.getComponent() == dialog)
            return;

        if (auto* old = watchedDialog.getComponent())
            old->removeComponentListener (this);

        watchedDialog = dialog;

        if (dialog != nullptr)
            dialog->addComponentListener (this);
    }

    void FirmwareUpgradeComponent::componentVisibilityChanged (juce::Component& component)
    {
        if (&component != watchedDialog.getComponent())
            return;

        // Keyboard focus is needed for the shortcut keys to arrive. A dialog that becomes
        // invisible is treated as closing, which reaches a running step before the window is
        // destroyed.
        if (component.isVisible())
            grabKeyboardFocus();
        else
            dialogClosing();
    }

    void FirmwareUpgradeComponent::componentBeingDeleted (juce::Component& component)
    {
        // Forgets the dialog while it is being deleted, so watchDialog() does not go back to it
        // later.
        if (&component == watchedDialog.getComponent())
            watchedDialog = nullptr;
    }

    //==============================================================================
    void FirmwareUpgradeComponent::releaseUnits()
    {
        using namespace FirmwareUpgradeWindow;

        // These units are reached through the tool, so the MIDI clean-up below is skipped. The
        // reset runs just for a unit still marked as in its bootloader.
        if (toolMethod)
        {
            // A unit left in its bootloader restarts into its firmware.
            if (inBootloader && runFlashTool ("reset", toolSize, {}, toolAddress, toolLast) == 1)
                inBootloader = false;
            return;
        }

        if (midiHandler != nullptr)
        {
            // The handler gives up its ports first, because the release below opens outputs of its
            // own, possibly the same ones.
            midiHandler.reset();
            NsTaldo::waitMs (3.0f);
        }

        releaseUpgradeModeUnits();
        NsTaldo::waitMs (50.0f);
    }

    void FirmwareUpgradeComponent::releaseUpgradeModeUnits()
    {
        // Names already dealt with: outputs that share a name get one reset frame between them,
        // sent through the first in the list.
        juce::StringArray done;

        for (const auto& info : NsTaldo::MidiPorts::outputs())
        {
            const auto& name = info.name;
            if (name.trim().isEmpty() || done.contains (name))
                continue;

            // For method 4 an ordinary product port is looked for, and port number 1 is required
            // so that a unit with several ports is not reset once per port.
            const bool keep = usesUpgradePort
                                ? upgraderPortFilter (name, false, false, false)
                                : NsTaldo::upgradeMethod (NsTaldo::productIdFromPortName (name).get()) == 4
                                      && NsTaldo::portNumberFromName (name) == 1;
            if (! keep)
                continue;

            // Noted before the port is opened, so a port that cannot be opened is not tried again
            // under the same name.
            done.add (name);

            if (auto output = NsTaldo::MidiPorts::openOutput (info))
                FirmwareUpgradeWindow::sendUnitResetFrame (*output, true);
        }
    }
}

namespace quorlax
{
    bool FirmwareUpgradeComponent::openUnitPorts (const juce::String& portName, int forProductId)
    {
        // A handler that already exists is kept and used again, in contrast to the Activate step,
        // which replaces it.
        if (midiHandler == nullptr)
            midiHandler = std::make_unique<MidiInputHandler> (*this, productId);

        NsTaldo::waitMs (3.0f);

        auto name = portName;
        // An empty name asks for the first output that fits forProductId. If there is none the
        // result is false, and the handler stays in place without a call to openPorts().
        if (name.isEmpty())
        {
            name = firstProductOutputName (forProductId);
            if (name.isEmpty())
                return false;
        }

        midiHandler->openPorts (name);
        return midiHandler->hasBothPorts();
    }

    int FirmwareUpgradeComponent::versionRequestCode() const
    {
        // While probing, productId may have moved to the unit that was found, so the request keeps
        // to the id the window was opened with.
        return probeMode ? requestedProductId : productId;
    }
}
