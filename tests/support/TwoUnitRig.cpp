/*
 * Gives tests a known starting point for the program's global link and editor values, and the
 * means to compare what the units received with what the program should have sent. The values are
 * reset when the rig is made and again when it goes, so tests do not inherit them from each other.
 * In between, DAW numbers are written into a document and the slot tables, the program's own
 * encoder supplies the expected images and signatures, and these are checked against a simulated
 * unit. The remaining helpers pick out sent messages and count port openings.
 */
#include "TwoUnitRig.h"

#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/HostState.h"
#include "unitlink/Host.h"
#include "unitlink/LinkState.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/SlotEncoder.h"
#include "unitlink/UnitReplies.h"

#include <gtest/gtest.h>
#include <map>

using namespace NsTaldo;

namespace
{
    // Clears what units have reported, so that a slot switch or fader lock from one test is not
    // taken for news in the next. Every fader counts as unlocked and as not yet reported.
    void resetUnitNotifications()
    {
        resetAcknowledgements();
        unitSlotChanged = false;
        unitReportedSlot = 0;
        faderLockChanged = false;
        faderLockSlot = 1;

        for (auto& unlocked : faderUnlocked)
            unlocked = true;

        for (auto& reported : faderLockReported)
            reported = false;
    }

    void resetProgramValues()
    {
        resetEditorValues();
        resetLinkState();
        resetSlotTables();
        resetUnitNotifications();
    }
}

TwoUnitRig::TwoUnitRig()
{
    resetProgramValues();
}

TwoUnitRig::~TwoUnitRig()
{
    // The handler goes while the values are still in place; resetting first would let anything it
    // does on its way out land in the fresh values.
    if (editorHost != nullptr)
        editorHost->midiHandler.reset();

    resetProgramValues();
}

namespace
{
    // Gives every model the same three DAW numbers. A ValueTree is a handle to shared data, so
    // setting properties through the const reference changes the caller's document. Models and
    // slots count from 1, the tree's children and the array from 0.
    void writeSlotDaws (const juce::ValueTree& tree, const std::array<int, 3>& daws)
    {
        for (int model = 1; model <= modelCount; ++model)
            for (int slot = 1; slot <= slotCount; ++slot)
                tree.getChild (model - 1).getChild (slot - 1)
                    .setProperty (DocIds::current, daws[(size_t) slot - 1], nullptr);
    }
}

void TwoUnitRig::storeUserDefault (const std::array<int, 3>& daws)
{
    // The settings file the program writes for such a user default is the same in every test:
    // it is written once by the program's own save, and its bytes are laid down again after that
    // (building and writing the whole document is most of a test's time under the sanitizers).
    static std::map<std::array<int, 3>, juce::MemoryBlock> written;

    // An empty tree is enough to ask for the location; the costly document is built only when
    // these DAW numbers have not been stored before.
    HostState state { juce::ValueTree() };
    const auto location = state.getSettingsLocation();

    if (const auto known = written.find (daws); known != written.end())
    {
        // This path bypasses saveState, so it has to make the settings folder itself.
        ASSERT_TRUE (location.getParentDirectory().createDirectory());
        ASSERT_TRUE (location.replaceWithData (known->second.getData(), known->second.getSize()));
        return;
    }

    state.state = MappingDocument().tree;
    writeSlotDaws (state.state, daws);
    // A failed ASSERT leaves this function at once, so bytes enter the map only after a save and a
    // read that both worked. The caller carries on and has to check for the failure itself.
    ASSERT_TRUE (state.saveState().wasOk());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (location.loadFileAsData (bytes));
    written.emplace (daws, std::move (bytes));
}

void TwoUnitRig::setSlotDaws (const MappingDocument& document, const std::array<int, 3>& daws)
{
    writeSlotDaws (document.tree, daws);

    for (size_t i = 0; i < daws.size(); ++i)
    {
        slotDawNumbers[i] = daws[i];
        // An assignment, not an addition: a slot given an invalid DAW loses a change mark it had
        // before.
        slotChanged[i] = isValidDaw (daws[i]);
    }
}

// The encoder writes its results into global tables, so those are copied aside, filled afresh,
// read out and put back. The caller gets the expected encoding while the link's own progress stays
// as it was.
TwoUnitRig::Encoding TwoUnitRig::encodeAfresh (const MappingDocument& document)
{
    const auto images = packedSlotBlocks;
    const auto signatures = slotSignatures;
    const auto labels = slotButtonLabels;
    const auto records = slotRecords;
    const auto changed = slotChanged;
    const auto pending = slotPendingSend;

    resetSlotTables();
    // Set after the reset, so that the encoder finds every slot marked as changed and none
    // pending, whatever the reset leaves in these tables.
    slotChanged = { true, true, true };
    slotPendingSend = { false, false, false };

    for (int model = 1; model <= modelCount; ++model)
        encodeSlotData (document, model);

    Encoding encoding;
    encoding.images = packedSlotBlocks;

    // Keeps the low seven bits of each of the three bytes, the 21 bits that a unit stores:
    // 0x80FF12 becomes 0x007F12. Without the mask, holdsSlots would report a difference for any
    // signature with a high bit set.
    for (size_t i = 0; i < slotSignatures.size(); ++i)
        encoding.signatures[i] = slotSignatures[i] & 0x7F7F7F;

    packedSlotBlocks = images;
    slotSignatures = signatures;
    slotButtonLabels = labels;
    slotRecords = records;
    slotChanged = changed;
    slotPendingSend = pending;
    return encoding;
}

// Stops at the first difference, taking each slot's image before its signature. Images are
// compared by length as well as content, so a slot cut short fails too.
testing::AssertionResult TwoUnitRig::holdsSlots (const SimulatedUnit& unit, int modelIndex, const Encoding& encoding)
{
    for (int slot = 1; slot <= slotCount; ++slot)
    {
        const auto i = (size_t) slotTableIndex (modelIndex, slot);
        const auto& image = encoding.images[i];

        if (unit.slotImage (slot) != SimulatedUnit::Bytes (image.begin(), image.end()))
            return testing::AssertionFailure() << "image of slot " << slot << " differs";

        if (unit.storedSignatures()[(size_t) slot - 1] != encoding.signatures[i])
            return testing::AssertionFailure() << "signature of slot " << slot << " is "
                                               << unit.storedSignatures()[(size_t) slot - 1]
                                               << ", the encoder's " << encoding.signatures[i];
    }

    return testing::AssertionSuccess();
}

std::vector<int> TwoUnitRig::commandsFrom (const PluggedUnit& unit, size_t first)
{
    const auto all = unit.unit.receivedCommands();
    // The start is capped at the number of commands: with 3 received and first at 5, the range
    // begins at the end and the result is empty.
    return { all.begin() + (std::ptrdiff_t) std::min (first, all.size()), all.end() };
}

SimulatedUnit::Bytes TwoUnitRig::sentAt (const PluggedUnit& unit, size_t i)
{
    const auto sent = unit.sentBytes();
    return i < sent.size() ? sent[i] : SimulatedUnit::Bytes {};
}

SimulatedUnit::Bytes TwoUnitRig::lastSent (const PluggedUnit& unit)
{
    const auto sent = unit.sentBytes();
    return sent.empty() ? SimulatedUnit::Bytes {} : sent.back();
}

// All or nothing: asking for 4 bytes of a 3-byte message gives an empty result, not the 3 bytes,
// so a short message cannot pass for a matching head.
SimulatedUnit::Bytes TwoUnitRig::headOf (const SimulatedUnit::Bytes& message, size_t count)
{
    return message.size() < count ? SimulatedUnit::Bytes {}
                                  : SimulatedUnit::Bytes (message.begin(), message.begin() + (std::ptrdiff_t) count);
}

int TwoUnitRig::openPairs (const Host& host)
{
    return host.midiHandler != nullptr ? host.midiHandler->openCount : 0;
}

namespace
{
    // The member pointer chooses which count is taken, and each unit adds its link output and its
    // link input. Two units with both ports counted once give 4, not 2.
    int countLinkPorts (const VirtualMidiPorts& ports, std::initializer_list<const PluggedUnit*> units,
                        int (VirtualMidiPorts::*count) (const juce::String&) const)
    {
        int total = 0;

        for (const auto* unit : units)
            total += (ports.*count) (unit->linkOutput().identifier)
                   + (ports.*count) (unit->device.inputInfo (PluggedUnit::linkPort).identifier);

        return total;
    }
}

int TwoUnitRig::linkPortOpens() const
{
    return countLinkPorts (ports, { &taldoM, &extender }, &VirtualMidiPorts::timesOpened);
}

int TwoUnitRig::linkPortsOpenNow() const
{
    return countLinkPorts (ports, { &taldoM, &extender }, &VirtualMidiPorts::openNow);
}
