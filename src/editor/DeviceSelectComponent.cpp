/*
 * Lets the user pick an output port by name and stores the choice as the Host's send target.
 * chooseSendTarget() runs the component in a dialog; the buttons end that dialog through
 * endDialog(), and its return value decides whether selectedName is taken over.
 */
#include "editor/DeviceSelectComponent.h"

#include "document/HostState.h"
#include "shell/Prompts.h"
#include "unitlink/Host.h"
#include "unitlink/PortNames.h"

namespace NsTaldo
{
    DeviceSelectComponent::DeviceSelectComponent (const juce::String& currentName)
    {
        setName ("DeviceSelectComponent");
        addAndMakeVisible (confirmButton);
        addAndMakeVisible (cancelButton);
        addAndMakeVisible (portCombo);

        const auto names = listLinkOutputPorts();
        // Item ids start at 1 because a JUCE combo box keeps 0 for "nothing selected".
        for (int i = 0; i < names.size(); ++i)
            portCombo.addItem (names[i], i + 1);
        if (names.size() > 0)
            portCombo.setSelectedItemIndex (juce::jmax (0, names.indexOf (currentName)), juce::dontSendNotification);
        // The preselection above sends no notification, so comboBoxChanged() does not run for it
        // and the name has to be copied here.
        selectedName = portCombo.getText();

        confirmButton.addListener (this);
        cancelButton.addListener (this);
        portCombo.addListener (this);
        setSize (300, 200);
    }

    DeviceSelectComponent::~DeviceSelectComponent()
    {
        portCombo.removeListener (this);
        cancelButton.removeListener (this);
        confirmButton.removeListener (this);
    }

    void DeviceSelectComponent::resized()
    {
        const int w = getWidth(), h = getHeight();
        portCombo.setBounds (8, h / 2 - 24, w - 16, 24);

        // The button strip keeps 10 pixels from the right and bottom edges: at 300 x 200 "Cancel"
        // spans x 190 to 290 and "Select" 90 to 190.
        auto r = getLocalBounds().removeFromBottom (30).translated (-10, -10);
        cancelButton.setBounds (r.removeFromRight (100));
        confirmButton.setBounds (r.removeFromRight (100));
    }

    void DeviceSelectComponent::endDialog (int value)
    {
        result = value;
        // Cancelling takes the same route as the window's own close button. Outside a dialog just
        // the result is stored.
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        {
            if (value == 0)
                dialog->closeButtonPressed();
            else
                dialog->exitModalState (value);
        }
    }

    void DeviceSelectComponent::buttonClicked (juce::Button* button)
    {
        // "Select" is ignored while the shown text is no link port, for instance with an empty
        // list, and the dialog stays open.
        if (button == &cancelButton)
            endDialog (0);
        else if (button == &confirmButton && isLinkPortName (portCombo.getText()))
            endDialog (1);
    }

    void DeviceSelectComponent::comboBoxChanged (juce::ComboBox*)
    {
        selectedName = portCombo.getText();
    }

    void chooseSendTarget (juce::Component* editor)
    {
        if (editorHost == nullptr)
            return;

        DeviceSelectComponent chooser (editorHost->getDeviceName());
        const auto background = editor != nullptr
                                  ? editor->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId)
                                  : juce::Colours::darkgrey;
        const int result = Prompts::get().runDialog (chooser, "Select your device to connect", background, true, false);
        // A cancelled dialog gives 0 and leaves the earlier target as it was.
        if (result > 0)
            editorHost->getHostState().deviceName = chooser.selectedName;
    }
}
