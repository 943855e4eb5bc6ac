#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "editor/HotkeyPage.h"
#include "support/EditorOnTwoUnits.h"
#include "support/UnitCommandLists.h"
#include "unitlink/SineHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

// From a click or key press on the editor to the bytes a unit receives at the next tick of the
// connection timer. The expected messages are written out from the unit protocol: the slot image
// the unit held before, with only the edited control's record and label replaced.

using Bytes = SimulatedUnit::Bytes;
using namespace PlexaTest;

namespace
{
    namespace ids = NsTaldo::DocIds;

    constexpr juce::uint8 mainUnitDevice = 0x09;
    constexpr juce::uint8 extenderDevice = 0x0A;
    constexpr int labelLength = 16;
    constexpr int labelChunkSize = 192;

    // What the unit holds of one slot, as it travels: the packed image and the 120 labels of the
    // button texts joined (a main unit only).
    struct SlotContent
    {
        Bytes image;
        juce::String labels;

        // The 8 bytes of the packed record of a control id (record row id + 33 for the
        // programmable buttons); the bytes 5 to 7 keep what they had.
        void setRecord (int controlId, std::initializer_list<juce::uint8> firstFive)
        {
            auto at = (size_t) (controlId + 33) * 8;
            for (auto b : firstFive)
                image[at++] = b;
        }

        // The label of a programmable button: 16 characters in the list of its block of 12.
        void setLabel (int controlId, const juce::String& label)
        {
            jassert (label.length() == labelLength);
            const int at = (controlId - 33) * labelLength;
            labels = labels.substring (0, at) + label + labels.substring (at + labelLength);
        }

        // The same records in another slot: every record of kind 0 to 3 carries the slot index
        // in its high nibble, hotkey and mouse records keep their kind.
        SlotContent inSlot (int slot) const
        {
            auto moved = *this;
            for (size_t at = 0; at < moved.image.size(); at += 8)
                if ((moved.image[at] & 0x70) <= 0x30)
                    moved.image[at] = (juce::uint8) (((slot - 1) << 4) | (moved.image[at] & 0x0F));
            return moved;
        }

        // The signature the slot gets: the checksum over its layer flags, image, labels and DAW,
        // as its 21 travelling bits.
        int signature (int layerFlags, int daw, bool mainUnit) const
        {
            juce::StringArray list;
            for (int i = 0; i < 120; ++i)
                list.add (labels.substring (i * labelLength, (i + 1) * labelLength));

            const juce::Array<juce::uint8> bytes (image.data(), (int) image.size());
            return NsTaldo::intArrayChecksum ({ layerFlags, NsTaldo::byteArrayChecksum (bytes),
                                                mainUnit ? NsTaldo::labelsChecksum (list) : 0, daw })
                   & 0x7F7F7F;
        }
    };

    SlotContent heldBy (const SimulatedUnit& unit, int slot)
    {
        return { unit.slotImage (slot), unit.slotTexts (slot) };
    }

    Bytes sysex (juce::uint8 device, juce::uint8 command, std::initializer_list<Bytes> parts)
    {
        Bytes m { 0xF0, 0x1D, 0x03, 0x10, device, command };
        for (auto& part : parts)
            m.insert (m.end(), part.begin(), part.end());
        m.push_back (0xF7);
        return m;
    }

    Bytes signatureBytes (const std::array<int, 3>& signatures)
    {
        Bytes bytes;
        for (int s : signatures)
            bytes.insert (bytes.end(), { (juce::uint8) (s >> 16), (juce::uint8) ((s >> 8) & 0xFF), (juce::uint8) (s & 0xFF) });
        return bytes;
    }

    const Bytes wakeMessage { 0xEF, 0x7F, 0x7F };

    // Everything one tick sends a unit that is offered one changed slot: the query with the new
    // signatures, the slot (setting and labels for a main unit only), the switch and the commit.
    std::vector<Bytes> oneSlotSync (bool mainUnit, int slot, int daw, int layerFlags, const SlotContent& content,
                                    const std::array<int, 3>& signatures, int shownSlot)
    {
        const auto device = mainUnit ? mainUnitDevice : extenderDevice;
        const auto slotByte = (juce::uint8) ((slot << 5) | daw);
        std::vector<Bytes> sent { sysex (device, 0x24, { signatureBytes (signatures) }) };

        if (mainUnit)
        {
            sent.push_back (wakeMessage);
            sent.push_back (sysex (device, 0x2C, { { slotByte, (juce::uint8) layerFlags } }));
        }

        for (int chunk = 0; chunk < 8; ++chunk)
        {
            const auto from = content.image.begin() + chunk * 224;
            sent.push_back (sysex (device, 0x25, { { slotByte, (juce::uint8) chunk, 0x08 }, Bytes (from, from + 224) }));
        }

        if (mainUnit)
        {
            for (int chunk = 0; chunk < 10; ++chunk)
            {
                const auto text = content.labels.substring (chunk * labelChunkSize, (chunk + 1) * labelChunkSize).toStdString();
                sent.push_back (wakeMessage);
                sent.push_back (sysex (mainUnitDevice, 0x26, { { (juce::uint8) slot, (juce::uint8) daw, (juce::uint8) chunk, 0x0C, 0x02, 0x08 },
                                                               Bytes (text.begin(), text.end()) }));
            }
        }

        sent.push_back (wakeMessage);
        sent.push_back (sysex (device, 0x2E, { { slotByte, 0x00 } }));
        sent.push_back (wakeMessage);
        sent.push_back ({ 0xEC, 0x22, (juce::uint8) ((shownSlot << 5) | daw) });
        sent.push_back (sysex (device, 0x27, { signatureBytes (signatures) }));
        return sent;
    }

    // Message by message, so that a difference names the message it is in.
    void expectMessages (const std::vector<Bytes>& sent, const std::vector<Bytes>& expected)
    {
        EXPECT_EQ (sent.size(), expected.size());
        for (size_t i = 0; i < std::min (sent.size(), expected.size()); ++i)
            EXPECT_EQ (sent[i], expected[i]) << "message " << i;
    }

    // A label of one word of at most 8 characters: the word, then blanks.
    juce::String oneWordLabel (const juce::String& word)
    {
        return word.paddedRight (' ', labelLength);
    }

    class EditorEndToEnd : public ::testing::Test, public EditorOnTwoUnits
    {
    protected:
        // A mouse click as the window's peer delivers it, at a point of a component (its centre
        // by default). The component must be what the window shows there.
        void mouseClick (juce::Component& c, std::optional<juce::Point<int>> at = std::nullopt,
                         juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
        {
            auto* peer = c.getPeer();
            ASSERT_NE (peer, nullptr);
            const auto global = c.localPointToGlobal (at.value_or (c.getLocalBounds().getCentre()));
            auto* hit = peer->getComponent().getComponentAt (peer->getComponent().getLocalPoint (nullptr, global));
            ASSERT_TRUE (hit == &c || c.isParentOf (hit)) << "the click would land elsewhere";

            const auto position = peer->globalToLocal (global.toFloat());
            auto send = [peer, position] (juce::ModifierKeys mods)
            {
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
            };
            send ({});
            send (button);
            send ({});
            VirtualClock::dispatchQueuedMessages();
        }

        void rightClick (juce::Component& c, juce::Point<int> at)
        {
            mouseClick (c, at, juce::ModifierKeys::rightButtonModifier);
        }

        // A key press as the window's peer delivers it to the component with the keyboard focus,
        // with `c` holding the focus: offered to it, then to each parent until one uses it. The
        // display's focus is not asked for, as other test processes' windows on the same display
        // take it whenever they open.
        static void pressKey (juce::Component& c, const juce::KeyPress& key)
        {
            ASSERT_TRUE (c.isShowing() && c.isEnabled());
            for (auto* target = &c; target != nullptr; target = target->getParentComponent())
                if (target->keyPressed (key))
                    break;
            VirtualClock::dispatchQueuedMessages();
        }

        // Moves a chooser to an item with the arrow keys, as a user can.
        static void chooseWithKeys (juce::ComboBox& chooser, int index)
        {
            for (int presses = 0; chooser.getSelectedItemIndex() != index && presses < 200; ++presses)
                pressKey (chooser, chooser.getSelectedItemIndex() < index ? juce::KeyPress (juce::KeyPress::downKey)
                                                                          : juce::KeyPress (juce::KeyPress::upKey));
            ASSERT_EQ (chooser.getSelectedItemIndex(), index);
        }

        void showTab (juce::TabbedComponent& tabs, const juce::String& name)
        {
            const int index = tabs.getTabNames().indexOf (name);
            ASSERT_GE (index, 0) << name;
            mouseClick (*tabs.getTabbedButtonBar().getTabButton (index));
            ASSERT_EQ (tabs.getCurrentTabIndex(), index);
        }

        // From a synced start, selects programmable button `id` on BUTTON FUNCTIONS and opens
        // its detail page `page`, as the user does. Returns what the main unit's slot 1 held first.
        SlotContent startOnPageOf (int id, const juce::String& page)
        {
            startAndSync();
            auto before = heldBy (taldoM.unit, 1);

            showTab (editor->generalTabs, "BUTTON FUNCTIONS");
            mouseClick (programmable (id));
            showTab (editor->detailTabs, page);
            return before;
        }

        NsTaldo::MappableDragButton& programmable (int id) const
        {
            return *editor->funcSection.buttonSection->buttons[(size_t) id - 33];
        }

        juce::ValueTree control (int id) const
        {
            const auto document = host.getDocument();
            return document.getControlTree (id, document.getCurrentSlot(), -1);
        }

        // The messages a unit got since `first` were sent.
        static std::vector<Bytes> sentSince (const PluggedUnit& unit, size_t first)
        {
            const auto all = unit.sentBytes();
            return { all.begin() + (std::ptrdiff_t) std::min (first, all.size()), all.end() };
        }

        // Runs the next tick and checks that the main unit got exactly one changed slot, held now
        // as `expected`, and that the extender, whose slots did not change, only got the query and
        // the switch.
        void expectNextTickSendsMainUnitSlot (int slot, int daw, int layerFlags, const SlotContent& expected)
        {
            const auto mainBefore = taldoM.sentBytes().size();
            const auto extenderBefore = extender.sentBytes().size();
            auto signatures = taldoM.unit.storedSignatures();
            signatures[(size_t) slot - 1] = expected.signature (layerFlags, daw, true);
            const auto extenderSignatures = extender.unit.storedSignatures();

            ticks.runNextTick();

            expectMessages (sentSince (taldoM, mainBefore), oneSlotSync (true, slot, daw, layerFlags, expected, signatures, slot));
            EXPECT_EQ (heldBy (taldoM.unit, slot).image, expected.image);
            EXPECT_EQ (heldBy (taldoM.unit, slot).labels, expected.labels);
            EXPECT_EQ (taldoM.unit.storedSignatures(), signatures);

            const auto shown = (juce::uint8) ((slot << 5) | daw);
            expectMessages (sentSince (extender, extenderBefore),
                            (std::vector<Bytes> { sysex (extenderDevice, 0x24, { signatureBytes (extenderSignatures) }),
                                                  wakeMessage, { 0xEC, 0x22, shown } }));
            EXPECT_EQ (taldoM.unit.unexpectedMessages() + extender.unit.unexpectedMessages(), 0);
        }

        // Opens the DAW mapping menu with a right click between the first two programmable buttons
        // and chooses an item; a file item then gets `file` from its chooser.
        void chooseFromDawMenu (int item, const juce::File& file)
        {
            showTab (editor->generalTabs, "BUTTON FUNCTIONS");
            auto& grid = *editor->funcSection.buttonSection;
            const auto first = grid.buttons[0]->getBounds();
            prompts.answer (item).answerFile (file);
            rightClick (grid, juce::Point<int> (first.getRight() + 2, first.getCentreY()));
            EXPECT_EQ (prompts.pendingAnswers(), 0u);
        }
    };
}

TEST_F (EditorEndToEnd, AFunctionClickedOnTheFunctionPageReachesTheUnit_RealWindow)
{
    auto before = startOnPageOf (40, "FUNCTION");

    // A free function whose name is one short word, scrolled into view as the user would.
    NsTaldo::MappableButton* function = nullptr;
    for (auto& fb : editor->funcPage->funcLayer->buttons)
        if (function == nullptr && fb->isVisible() && fb->isEnabled()
            && ! fb->getButtonText().containsChar (' ') && fb->getButtonText().length() <= 8)
            function = fb.get();
    ASSERT_NE (function, nullptr);
    auto& viewport = *editor->funcPage->viewport;
    if (! viewport.getViewArea().contains (function->getBounds()))
        viewport.setViewPosition (0, function->getY() - 3);

    mouseClick (*function);
    const int value = function->getFunctionIndex();
    ASSERT_EQ ((int) control (40)[ids::value], value);

    // A function is the DAW's note-on on channel 1 with velocity 7F.
    before.setRecord (40, { 0x09, 0x09, 0x00, (juce::uint8) value, 0x7F });
    before.setLabel (40, oneWordLabel (function->getButtonText()));
    expectNextTickSendsMainUnitSlot (1, 2, 0x04, before);
}

TEST_F (EditorEndToEnd, AKeyCapturedOnTheHotkeyPageReachesTheUnit_RealWindow)
{
    auto before = startOnPageOf (50, "HOTKEY");

    // The key window is shown modally; the user presses Ctrl+Shift+A in it and clicks OK.
    prompts.answerWith ([this] (juce::Component& c)
    {
        auto& window = dynamic_cast<NsTaldo::KeyEntryWindow&> (c);
        window.enterModalState (true);
        pressKey (window, juce::KeyPress ('A', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0));
        EXPECT_EQ (window.capturedKey.getTextDescription(), "ctrl + shift + A");
        mouseClick (*window.findButton ("OK"));
        return window.isCurrentlyModal (false) ? 0 : 1;
    });
    mouseClick (editor->hotkeyPage.changeButton);
    ASSERT_EQ (prompts.pendingAnswers(), 0u);
    ASSERT_EQ (control (50)[ids::name].toString(), "");   // no name of its own: the label is the key's

    // A hotkey record: kind 4 with the ctrl and shift bits, the key's HID usage 4 (A).
    before.setRecord (50, { 0x43, 0x00, 0x00, 0x04, 0x00 });
    before.setLabel (50, "Ctl+Sft A       ");
    expectNextTickSendsMainUnitSlot (1, 2, 0x04, before);
}

TEST_F (EditorEndToEnd, AMessageChosenOnTheMidiPageReachesTheUnit_RealWindow)
{
    auto before = startOnPageOf (40, "MIDI");

    auto& page = editor->midiPage;
    chooseWithKeys (page.typeCombo, 1);      // CC
    chooseWithKeys (page.channelCombo, 1);   // channel 2
    chooseWithKeys (page.valueCombo, 7);     // controller 7
    ASSERT_EQ (control (40)[ids::valueType].toString(), "midi");
    ASSERT_EQ (control (40)[ids::name].toString(), "CC 7");

    // A controller change on channel 2 (status B1), controller 7, value 7F for a button.
    before.setRecord (40, { 0x0B, 0x0B, 0x01, 0x07, 0x7F });
    before.setLabel (40, "CC 7            ");
    expectNextTickSendsMainUnitSlot (1, 2, 0x04, before);
}

TEST_F (EditorEndToEnd, ADawMappingLoadedFromTheMenuReachesBothUnits_RealWindow)
{
    startAndSync();
    const auto file = folder.file ("slot one.taldom-daw");
    chooseFromDawMenu (NsTaldo::MainComp::saveDawItem, file);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (prompts.messages(), juce::StringArray ("DAW Mapping Saved Successfully!"));

    // Saving changes nothing a unit holds.
    auto mainBefore = taldoM.sentBytes().size();
    ticks.runNextTick();
    EXPECT_TRUE (sentSince (taldoM, mainBefore).empty());

    // Slot 2 (DAW 5) takes slot 1's Cubase mapping from the file.
    const auto slotOne = heldBy (taldoM.unit, 1);
    const auto extenderSlotOne = heldBy (extender.unit, 1);
    showTab (editor->generalTabs, "GENERAL SETTINGS");
    mouseClick (editor->mixerSection.slotButtons[1]);
    ASSERT_EQ (NsTaldo::currentSlotNumber, 2);
    chooseFromDawMenu (NsTaldo::MainComp::loadDawItem, file);
    EXPECT_EQ (prompts.messages()[1], "DAW Mapping Load Succeeded!");

    mainBefore = taldoM.sentBytes().size();
    const auto extenderBefore = extender.sentBytes().size();
    auto signatures = taldoM.unit.storedSignatures();
    auto extenderSignatures = extender.unit.storedSignatures();
    const auto expected = slotOne.inSlot (2);
    const auto extenderExpected = extenderSlotOne.inSlot (2);
    signatures[1] = expected.signature (0x02, 2, true);
    extenderSignatures[1] = extenderExpected.signature (0x02, 2, false);

    ticks.runNextTick();

    // Both units get slot 2 with DAW 2 (slot byte 42) and layer flags 0, 1, 0; the main unit its
    // labels too. The extender's slot takes its own Cubase mapping, which equals its slot 1's.
    expectMessages (sentSince (taldoM, mainBefore), oneSlotSync (true, 2, 2, 0x02, expected, signatures, 2));
    EXPECT_EQ (heldBy (taldoM.unit, 2).image, expected.image);
    EXPECT_EQ (heldBy (taldoM.unit, 2).labels, slotOne.labels);
    EXPECT_EQ (taldoM.unit.slotDaw (2), 2);

    expectMessages (sentSince (extender, extenderBefore), oneSlotSync (false, 2, 2, 0x02, extenderExpected, extenderSignatures, 2));
    EXPECT_EQ (heldBy (extender.unit, 2).image, extenderExpected.image);
    EXPECT_EQ (extender.unit.storedSignatures(), extenderSignatures);

    // A whole-document file is refused with a message, and the next tick sends nothing.
    const auto whole = folder.file ("all.plexa");
    ASSERT_TRUE (host.saveMappingFile (whole, false).wasOk());
    chooseFromDawMenu (NsTaldo::MainComp::loadDawItem, whole);
    EXPECT_EQ (prompts.messages()[2], "Error: Could not load mapping data!");
    EXPECT_EQ (NsTaldo::slotChanged, (NsTaldo::SlotBools { false, false, false }));

    mainBefore = taldoM.sentBytes().size();
    const auto extenderAfter = extender.sentBytes().size();
    ticks.runNextTick();
    EXPECT_TRUE (sentSince (taldoM, mainBefore).empty());
    EXPECT_TRUE (sentSince (extender, extenderAfter).empty());
}
