/*
 * Fills a combo box with ports and tries to preselect the unit's before the dialog runs. The
 * constructor settles preselected and the first selectedPortText; later clicks go through
 * buttonClicked to acceptSelection, which puts the port through the name filter, and endDialog
 * records the result and leaves the modal state. An automatic OK takes the same path as a user's,
 * so the filter holds for both.
 */
#include "upgrader/DeviceSelectComponent.h"

#include "shell/Prompts.h"
#include "unitlink/ProductRegistry.h"
#include "unitlink/Wait.h"
#include "upgrader/UpgraderPorts.h"
#include "upgrader/UpgraderState.h"

namespace quorlax
{
    namespace DeviceSelect
    {
        constexpr int preselectTries = 3;
        constexpr float preselectRetryMs = 150.0f;
        constexpr int upgradeWeight = 16;

        // The list position of the unit's port, or -1 when it cannot be told which one it is.
        int findPreselection (const juce::StringArray& shown, int productId, const juce::String& wanted)
        {
            if (wanted.isEmpty())
            {
                // Just the values 1 to 15 go on: 0 and anything from 16 up end without a
                // preselection, so 17 is turned down although 17 % 16 is 1.
                const int counts = countUnitAndUpgradePorts (productId, upgradeWeight);
                if (counts >= upgradeWeight || counts % upgradeWeight < 1)
                    return -1;

                for (int i = 0; i < shown.size(); ++i)
                    if (NsTaldo::productIdFromPortName (shown[i]).get() == productId)
                        return i;
                return -1;
            }

            if (countPortsContaining (wanted, true) != 1)
                return -1;

            // The position found in this list is used in the combo box, which was filled from
            // displayPortList with the same arguments, so both lists must keep the same order.
            const auto names = productPortList (true, true, true);
            for (int i = 0; i < names.size(); ++i)
                if (names[i].contains (wanted))
                    return i;
            return -1;
        }
    }

    DeviceSelectComponent::DeviceSelectComponent (int productToFind, const juce::String& wanted)
        : wantedPortText (wanted), productId (productToFind)
    {
        setName ("DeviceSelectComponent");
        addAndMakeVisible (okButton);
        addAndMakeVisible (cancelButton);
        addAndMakeVisible (comboBox);

        const auto shown = displayPortList (true, true, true);
        comboBox.addItemList (shown, 1);

        int index = -1;
        // A failed try is followed by a 150 ms wait, the third one too, so a unit that is not
        // found costs about 450 ms before the warning.
        for (int attempt = 0; attempt < DeviceSelect::preselectTries && index < 0; ++attempt)
        {
            index = DeviceSelect::findPreselection (shown, productId, wantedPortText);
            if (index < 0)
                NsTaldo::waitMs (DeviceSelect::preselectRetryMs);
        }

        preselected = index >= 0;
        if (! preselected)
        {
            Prompts::showMessage ({}, "Warning: Cannot find target unit!");
            index = 0;
        }

        // No notification is sent, and this object is not yet a listener, so selectedPortText is
        // set by hand below; with an empty list it stays empty.
        comboBox.setSelectedItemIndex (index, juce::dontSendNotification);
        selectedPortText = comboBox.getText();

        okButton.addListener (this);
        cancelButton.addListener (this);
        comboBox.addListener (this);
        setSize (300, 200);

        // In auto mode the chooser confirms itself once its dialog runs.
        if (preselected && autoMode)
            okButton.triggerClick();
    }

    DeviceSelectComponent::~DeviceSelectComponent()
    {
        okButton.removeListener (this);
        cancelButton.removeListener (this);
        comboBox.removeListener (this);
    }

    void DeviceSelectComponent::resized()
    {
        const int w = getWidth();
        const int h = getHeight();
        comboBox.setBounds (8, h / 2 - 24, w - 16, 24);
        cancelButton.setBounds (w - 110, h - 40, juce::jmin (100, w - 10), 30);
        okButton.setBounds (w - 210, h - 40, juce::jmin (100, juce::jmax (0, w - 110)), 30);
    }

    void DeviceSelectComponent::buttonClicked (juce::Button* button)
    {
        if (button == &okButton)
        {
            acceptSelection();
        }
        else if (button == &cancelButton)
        {
            // The result is set before the dialog is asked to close, so 0 already stands when the
            // dialog goes.
            result = 0;
            if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
                dialog->closeButtonPressed();
        }
    }

    void DeviceSelectComponent::comboBoxChanged (juce::ComboBox*)
    {
        selectedPortText = comboBox.getText();
    }

    void DeviceSelectComponent::acceptSelection()
    {
        const auto raw = upgradePortName (comboBox.getText());
        const bool passes = wantedPortText.isEmpty()
                                ? upgraderPortFilter (raw, true, probeMode, toolMethod)
                                : upgraderPortFilter (raw, false, true, toolMethod);
        // A port that fails leaves the dialog open and result as it was, so another can be chosen;
        // this also holds after an automatic OK.
        if (passes)
            endDialog (1);
    }

    void DeviceSelectComponent::endDialog (int code)
    {
        result = code;
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (code);
    }
}
