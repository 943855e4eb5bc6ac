/*
 * Keeps a copy of the built tool and a saved unit state together in one temporary folder, and
 * talks to the tool through the files there. A change to the unit is a load, an edit and a save of
 * that state, while output.txt and handles.txt carry instructions and the logs are read back for
 * the tests. Once MIDI ports are attached, the saved state also decides whether the unit's device
 * is plugged in, and a command arriving on that device alters the state in turn.
 */
#include "support/StandInFlashTool.h"

#include "support/VirtualClock.h"
#include "support/VirtualMidiPorts.h"
#include "upgrader/FlashTool.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    // Goes through UTF-8 on both sides, so a folder name with non-ASCII characters survives on
    // Windows too, where a path made from a plain narrow string would be read in the local code
    // page.
    std::filesystem::path toPath (const juce::File& file)
    {
        return std::filesystem::u8path (file.getFullPathName().toStdString());
    }
}

StandInFlashTool::StandInFlashTool()
    : stateFolder (PlexaTest::createUniqueTempFolder ("plexa-flash-tool"))
{
    stateFolder.createDirectory();

    const juce::File builtTool (PLEXA_STANDIN_TOOL);
    tool = stateFolder.getChildFile (builtTool.getFileName());
    EXPECT_TRUE (builtTool.copyFileTo (tool)) << "stand-in tool missing: " << builtTool.getFullPathName();
    tool.setExecutePermission (true);

    // A default state is on disk before the program learns the tool's path, so state() and the
    // first run have something to load.
    FlashToolUnit::State().save (toPath (stateFolder));

    quorlax::setConfiguredToolPath (tool.getFullPathName());
    quorlax::toolPath = tool.getFullPathName();
}

StandInFlashTool::~StandInFlashTool()
{
    // The hook captures this, so it must be gone before the object is, and the clock has to
    // outlive this object. The pointer is null when attachMidiPorts was never called.
    if (midiClock != nullptr)
        midiClock->removeAdvanceHook (clockHook);

    quorlax::setConfiguredToolPath ({});
    quorlax::toolPath = {};
    stateFolder.deleteRecursively();
}

juce::File StandInFlashTool::fileThatIsNoProgram() const
{
    const auto file = stateFolder.getChildFile ("not-a-program.exe");
    EXPECT_TRUE (file.replaceWithText ("This is no program.\n"));
    file.setExecutePermission (true);   // where the system has such a permission
    return file;
}

FlashToolUnit::State StandInFlashTool::state() const
{
    return FlashToolUnit::State::load (toPath (stateFolder));
}

// Works on a fresh load, so changes saved to the folder in the meantime are kept. The final sync
// lets the ports follow at once, without waiting for the clock to advance.
void StandInFlashTool::update (const std::function<void (FlashToolUnit::State&)>& change)
{
    auto s = state();
    change (s);
    s.save (toPath (stateFolder));
    syncMidiPorts();
}

void StandInFlashTool::setOutput (const juce::String& text)
{
    setOutputBytes (text.toStdString());
}

void StandInFlashTool::setOutputBytes (const std::string& bytes)
{
    // Written directly: an empty text must still leave the file (the tool then prints nothing).
    FlashToolUnit::writeFile (toPath (stateFolder) / "output.txt", std::vector<unsigned char> (bytes.begin(), bytes.end()));
}

void StandInFlashTool::clearOutput()
{
    stateFolder.getChildFile ("output.txt").deleteFile();
}

std::vector<juce::StringArray> StandInFlashTool::calls() const
{
    std::vector<juce::StringArray> result;
    for (const auto& call : FlashToolUnit::loggedCalls (toPath (stateFolder)))
    {
        juce::StringArray args;
        for (const auto& arg : call)
            args.add (juce::String::fromUTF8 (arg.c_str()));
        result.push_back (args);
    }
    return result;
}

std::vector<long long> StandInFlashTool::runProcessIds() const
{
    return FlashToolUnit::loggedProcessIds (toPath (stateFolder) / "pids.log");
}

std::vector<long long> StandInFlashTool::leftProcessIds() const
{
    return FlashToolUnit::loggedProcessIds (toPath (stateFolder) / "children.log");
}

// Writes one decimal value per line: 4 and 120 become "4\n120\n". An empty list still writes the
// file, with nothing in it.
void StandInFlashTool::setProbedHandles (const std::vector<unsigned long long>& handles)
{
    std::string text;
    for (const auto handle : handles)
        text += std::to_string (handle) + "\n";
    FlashToolUnit::writeFile (toPath (stateFolder) / "handles.txt", std::vector<unsigned char> (text.begin(), text.end()));
}

std::vector<unsigned char> StandInFlashTool::flash (std::uint64_t address, std::uint64_t length) const
{
    return FlashToolUnit::readFlash (toPath (stateFolder), address, length);
}

void StandInFlashTool::attachMidiPorts (VirtualMidiPorts& ports, VirtualClock& clock, const juce::String& deviceName)
{
    midiPorts = &ports;
    midiClock = &clock;
    midiDeviceName = deviceName;
    clockHook = clock.addAdvanceHook ([this] (juce::int64) { syncMidiPorts(); });
    syncMidiPorts();
}

void StandInFlashTool::syncMidiPorts()
{
    if (midiPorts == nullptr)
        return;

    const auto s = state();
    // Acts only on a change: pluggedDevice remembers what was done last, so the repeated calls
    // from the clock hook neither plug a second device nor unplug one twice.
    const bool runsFirmware = s.present && ! s.bootloader;
    if (runsFirmware && pluggedDevice == nullptr)
    {
        pluggedDevice = &midiPorts->plug (midiDeviceName);
        // The hook may outlive the tool object (the ports can go last): it holds what it needs.
        pluggedDevice->onMessageSent ([received = receivedMessages, folder = toPath (stateFolder)] (int, const juce::MidiMessage& message)
        {
            received->push_back (message);

            const auto* d = message.getRawData();
            // The length is tested first, so the later indexes stay inside the message. Bytes 3, 4
            // and 7 vary and are not compared.
            const bool upgradeCommand = message.getRawDataSize() == 9 && d[0] == 0xF0 && d[1] == 0x1D
                                        && d[2] == 0x03 && d[5] == 0x00 && d[6] == 0x7F;
            if (upgradeCommand)
            {
                // Into the bootloader; its ports go with the next turn of a wait.
                auto s = FlashToolUnit::State::load (folder);
                s.bootloader = true;
                s.save (folder);
            }
        });
    }
    else if (! runsFirmware && pluggedDevice != nullptr)
    {
        midiPorts->unplug (*pluggedDevice);
        pluggedDevice = nullptr;
    }
}

// Unlike the MIDI command, which only saves the state, this goes through update and so removes
// attached ports before it returns.
void StandInFlashTool::enterBootloader()
{
    update ([] (FlashToolUnit::State& s) { s.bootloader = true; });
}
