/*
 * Runs the sysex test window on virtual MIDI ports and compares the bytes that reach port 4 with
 * the typed text. runWith() queues a callback and opens the window; the callback types the entry
 * and returns the result that closes it, after which sent() reads back what the unit received. A
 * second device is plugged in beside the unit, so that a message sent to the wrong one is noticed.
 */
#include "document/EditorValues.h"
#include "editor/SysexTestWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/VirtualMidiPorts.h"

#include <gtest/gtest.h>

using namespace NsTaldo;

namespace
{
    using SentBytes = std::vector<int>;

    // A Taldo-M on virtual ports; the test window sends to its port 4.
    class SysexTestWindow : public ::testing::Test
    {
    protected:
        // The members are initialised before this body runs, so both devices are already plugged
        // in when the values are reset.
        SysexTestWindow() { resetEditorValues(); }

        // Runs the window with the entry typed in and the window ended with result.
        void runWith (const juce::String& entry, int result)
        {
            prompts.answerWith ([entry, result] (juce::Component& c)
            {
                // The cast is to a reference, so a prompt of another kind throws instead of being
                // typed into.
                auto& window = dynamic_cast<juce::AlertWindow&> (c);
                window.getTextEditor ("sysex")->setText (entry);
                return result;
            });
            runSysexTestWindow();
        }

        std::vector<SentBytes> sent() const
        {
            std::vector<SentBytes> all;
            for (auto& m : unit.sentTo (4))
                all.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
            return all;
        }

        ScriptedPrompts prompts;
        // Must stay above the two devices: members are initialised in the order of declaration,
        // and both are made by calls on ports.
        VirtualMidiPorts ports;
        VirtualMidiPorts::Device& other = ports.plug ("QUORLAX Taldo-X1");
        VirtualMidiPorts::Device& unit = ports.plug ("QUORLAX Taldo-M");
    };
}

TEST_F (SysexTestWindow, EntriesAreSentByteForByte)
{
    // Spaces may stand anywhere between the digits: three groups of six digits give nine bytes.
    // Lower case digits work too.
    const struct { const char* entry; SentBytes bytes; } cases[] = {
        { "F02215 100900 0426F7", { 0xF0, 0x22, 0x15, 0x10, 0x09, 0x00, 0x04, 0x26, 0xF7 } },
        { "f0 7e 7f 06 01 f7", { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        unit.clearSent();
        runWith (c.entry, 1);
        ASSERT_EQ (sent().size(), 1u);
        EXPECT_EQ (sent()[0], c.bytes);
    }
    EXPECT_TRUE (other.sentTo (4).empty());
    EXPECT_TRUE (prompts.messages().isEmpty());
    EXPECT_EQ (ports.openNow (unit.outputInfo (4).identifier), 0) << "the output is closed afterwards";
}

TEST_F (SysexTestWindow, BadEntriesAndCancelSendNothing)
{
    // The length is judged before the digits: "F0-7E" has five characters besides spaces and is
    // reported as a wrong length, although "-" is no digit either. "F0 ZZ F7" has six and gets as
    // far as the digit check.
    const struct { const char* entry; int result; const char* message; } cases[] = {
        { "F0 1", 1, "Wrong length!" },
        { "F0 ZZ F7", 1, "Only hexadecimal digits can be sent!" },
        { "F0-7E", 1, "Wrong length!" },
        { "F0 G1", 1, "Only hexadecimal digits can be sent!" },
        { "   ", 1, "Nothing to send!" },
        { "F0 7E F7", 0, "" },   // Cancel or Escape
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        prompts.clear();
        runWith (c.entry, c.result);
        EXPECT_TRUE (sent().empty());
        // Joining the messages also checks their number: a second one would add a "|", and the
        // cancelled row expects none.
        EXPECT_EQ (prompts.messages().joinIntoString ("|"), c.message);
    }
}

TEST_F (SysexTestWindow, EscapeBelongsToCancelNotToOk)
{
    // Both start with the opposite of the expected value, so a button that is never found fails
    // the test.
    bool escapeOnOk = true, escapeOnCancel = false;
    prompts.answerWith ([&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                const bool escape = button->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
                (button->getButtonText() == "OK" ? escapeOnOk : escapeOnCancel) = escape;
            }
        return 0;
    });
    runSysexTestWindow();
    EXPECT_FALSE (escapeOnOk);
    EXPECT_TRUE (escapeOnCancel);
    EXPECT_TRUE (sent().empty());
}

TEST_F (SysexTestWindow, NoUnitOrAFailedOpen)
{
    ports.unplug (unit);
    ports.unplug (other);
    runSysexTestWindow();
    EXPECT_TRUE (prompts.asked().empty()) << "no port: nothing happens";

    auto& again = ports.plug ("QUORLAX Taldo-M");
    // Set before the window runs, so that opening port 4 fails and the user is told.
    again.failOutputOpen (4);
    runSysexTestWindow();
    EXPECT_EQ (prompts.messages(), juce::StringArray ("MIDI output failed!"));
}
