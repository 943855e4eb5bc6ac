/*
 * Drives the chooser for the host's send target against virtual MIDI ports. The fixture plugs in
 * the devices and publishes its host through editorHost; the tests then either build the chooser
 * directly and read its controls, or call chooseSendTarget with a scripted answer that works the
 * controls, and read the device name the host ends up with.
 */
#include "document/HostState.h"
#include "editor/DeviceSelectComponent.h"
#include "support/ScriptedPrompts.h"
#include "support/TempFolder.h"
#include "support/VirtualClock.h"
#include "support/VirtualMidiPorts.h"
#include "unitlink/Host.h"

#include <gtest/gtest.h>

using namespace NsTaldo;

namespace
{
    // Two units and a foreign device on virtual ports, with a Host whose send target the chooser sets.
    class SendTargetChooser : public ::testing::Test
    {
    protected:
        // The global points at a member of this fixture, so it is cleared in the destructor body,
        // before host itself is destroyed.
        SendTargetChooser() { editorHost = &host; }
        ~SendTargetChooser() override { editorHost = nullptr; }

        static juce::String port4 (const char* device) { return juce::String ("MIDIOUT4 (") + device + ")"; }

        PlexaTest::TempFolder folder;
        VirtualMidiPorts ports;
        // Plug order fixes the list order the tests rely on: Taldo-M is item 0 and Taldo-X2 item
        // 1, with the foreign device between them adding no item.
        VirtualMidiPorts::Device& mainUnit = ports.plug ("QUORLAX Taldo-M");
        VirtualMidiPorts::Device& foreign = ports.plug ("Some Synth");
        VirtualMidiPorts::Device& extender = ports.plug ("QUORLAX Taldo-X2");
        Host host;
        ScriptedPrompts prompts;
    };
}

TEST_F (SendTargetChooser, ListsTheLinkPortsAndPreselectsTheCurrentTarget)
{
    // A current target that is listed is kept; one that is gone, or none at all, falls back to the
    // first item.
    const struct { juce::String current; juce::String shown; } cases[] = {
        { port4 ("QUORLAX Taldo-X2"), port4 ("QUORLAX Taldo-X2") },
        { "MIDIOUT4 (gone)", port4 ("QUORLAX Taldo-M") },
        { {}, port4 ("QUORLAX Taldo-M") },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        DeviceSelectComponent chooser (c.current);
        EXPECT_EQ (chooser.portCombo.getNumItems(), 2);
        EXPECT_EQ (chooser.portCombo.getItemText (0), port4 ("QUORLAX Taldo-M"));
        EXPECT_EQ (chooser.portCombo.getItemText (1), port4 ("QUORLAX Taldo-X2"));
        EXPECT_EQ (chooser.selectedName, c.shown);
        EXPECT_EQ (chooser.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
        EXPECT_EQ (chooser.portCombo.getBounds(), juce::Rectangle<int> (8, 76, 284, 24));
        EXPECT_EQ (chooser.confirmButton.getBounds(), juce::Rectangle<int> (90, 160, 100, 30));
        EXPECT_EQ (chooser.cancelButton.getBounds(), juce::Rectangle<int> (190, 160, 100, 30));
    }
}

TEST_F (SendTargetChooser, SelectStoresTheShownPortCancelChangesNothing)
{
    // Starts on item 0, so that picking item 1 and cancelling would show up as a changed name.
    host.getHostState().deviceName = port4 ("QUORLAX Taldo-M");

    // The answer stands in for the user while chooseSendTarget has the chooser open. triggerClick
    // only posts a message, so the queue is dispatched before the result is read; otherwise the
    // click would not have been handled yet.
    prompts.answerWith ([] (juce::Component& c)
    {
        auto& chooser = dynamic_cast<DeviceSelectComponent&> (c);
        chooser.portCombo.setSelectedItemIndex (1, juce::sendNotificationSync);
        chooser.cancelButton.triggerClick();
        VirtualClock::dispatchQueuedMessages();
        return chooser.getResult();
    });
    chooseSendTarget (nullptr);
    EXPECT_EQ (host.getDeviceName(), port4 ("QUORLAX Taldo-M"));
    EXPECT_EQ (prompts.last().title, "Select your device to connect");

    prompts.answerWith ([] (juce::Component& c)
    {
        auto& chooser = dynamic_cast<DeviceSelectComponent&> (c);
        chooser.portCombo.setSelectedItemIndex (1, juce::sendNotificationSync);
        chooser.confirmButton.triggerClick();
        VirtualClock::dispatchQueuedMessages();
        return chooser.getResult();
    });
    chooseSendTarget (nullptr);
    EXPECT_EQ (host.getDeviceName(), port4 ("QUORLAX Taldo-X2"));
}

TEST_F (SendTargetChooser, SelectDoesNothingWithoutALinkPort)
{
    // Only the foreign device stays plugged in, which leaves the list empty.
    ports.unplug (mainUnit);
    ports.unplug (extender);
    host.getHostState().deviceName = "MIDIOUT4 (QUORLAX Taldo-M)";
    prompts.answerWith ([] (juce::Component& c)
    {
        auto& chooser = dynamic_cast<DeviceSelectComponent&> (c);
        EXPECT_EQ (chooser.portCombo.getNumItems(), 0);
        // Calling the handler directly runs it at once, so no messages need dispatching here.
        chooser.buttonClicked (&chooser.confirmButton);
        return chooser.getResult();
    });
    chooseSendTarget (nullptr);
    // The stored name survives even though its port is unplugged: confirming with nothing selected
    // must not overwrite it.
    EXPECT_EQ (host.getDeviceName(), "MIDIOUT4 (QUORLAX Taldo-M)");
}
