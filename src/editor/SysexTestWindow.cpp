/*
 * Sends one hand-typed SysEx message to a MIDI output the user picks. The port is opened before
 * the text is asked for, so a port failure shows before anything is typed. The entry is then
 * checked for being empty, for an odd length and for other characters, with a message for each
 * case.
 */
#include "editor/SysexTestWindow.h"

#include "document/EditorValues.h"
#include "shell/Prompts.h"
#include "unitlink/MidiPortSystem.h"
#include "unitlink/PortNames.h"

namespace NsTaldo
{
    // Ignores spaces and case. An odd number of digits or another character gives nullopt, but an
    // empty entry gives an empty block, so the caller tests for that first.
    std::optional<juce::MemoryBlock> parseSysexEntry (const juce::String& entry)
    {
        const auto text = entry.removeCharacters (" ").toUpperCase();
        if (text.length() % 2 != 0 || ! text.containsOnly ("0123456789ABCDEF"))
            return std::nullopt;

        juce::MemoryBlock bytes;
        for (int k = 0; k < text.length() / 2; ++k)
        {
            const auto byte = (juce::uint8) text.substring (2 * k, 2 * k + 2).getHexValue32();
            bytes.append (&byte, 1);
        }
        return bytes;
    }

    void runSysexTestWindow()
    {
        // One listing: the port is chosen by name from it and opened by the identifier it gives.
        const auto outputs = midiPortSystem().outputs();
        juce::StringArray names;
        for (auto& info : outputs)
            names.add (info.name);

        const auto portName = choosePortName (names, currentProductId, true);
        // names runs parallel to outputs, so the index serves both; of two ports with the same
        // name the first is taken.
        const int index = names.indexOf (portName);
        if (portName.isEmpty() || index < 0)
            return;

        auto output = midiPortSystem().openOutput (outputs[index].identifier);
        if (output == nullptr)
        {
            Prompts::showMessage ({}, "MIDI output failed!");
            return;
        }

        juce::AlertWindow window ("Input MIDI SYSEX", "SYSEX for sending:", juce::MessageBoxIconType::InfoIcon);
        window.addTextEditor ("sysex", "F02215 100900 0426F7");
        window.addButton ("OK", 1);
        window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        if (Prompts::get().runAlertWindow (window) != 1)
            return;

        const auto entry = window.getTextEditorContents ("sysex");
        if (entry.removeCharacters (" ").isEmpty())
        {
            Prompts::showMessage ({}, "Nothing to send!");
            return;
        }
        if (entry.removeCharacters (" ").length() % 2 != 0)
        {
            Prompts::showMessage ({}, "Wrong length!");
            return;
        }

        const auto bytes = parseSysexEntry (entry);
        if (! bytes)
        {
            Prompts::showMessage ({}, "Only hexadecimal digits can be sent!");
            return;
        }

        // The bytes go out as typed: nothing adds the F0 at the start or the F7 at the end.
        output->sendMessageNow (juce::MidiMessage (bytes->getData(), (int) bytes->getSize(), 0.0));
    }
}
