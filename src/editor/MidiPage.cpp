/*
 * Shows the mapping of the selected control in four choosers and a name field, and writes the
 * user's changes back to the document. Edits go through editControl, which runs a callback on the
 * control's tree; afterwards the choosers are refilled from the document, so the page shows stored
 * state and not the click. Filling uses dontSendNotification throughout, so a refresh does not
 * start another edit. The current DAW picks between two readings of the same choosers: type,
 * channel and value for MIDI, or function, zone and port for HUI in Pro Tools. The code depends on
 * the shared selectedButton, editorHost and theEditor, which may be null.
 */
#include "editor/MidiPage.h"

#include "document/ControlEdits.h"
#include "document/DisplayText.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/FactoryTables.h"
#include "document/MidiType.h"
#include "document/Vocabularies.h"
#include "editor/ButtonSection.h"
#include "editor/EditorConstants.h"
#include "editor/EditorFunctions.h"
#include "editor/EditorState.h"
#include "editor/FuncPage.h"
#include "editor/HotkeyPage.h"
#include "editor/MainComp.h"
#include "editor/MidiValueNames.h"
#include "editor/UnitNameField.h"
#include "unitlink/Host.h"

namespace NsTaldo
{
    namespace MidiPageEdits
    {
        // The item of the HUI switch list that empties a button: choosing it stores -1 as zone and
        // port.
        constexpr int blankHuiFunction = 0;
        // The item that stands for a zone and port pair with no switch of its own. Items between
        // the blank one and this one take their pair from huiSwitchTable.
        constexpr int customHuiFunction = 113;

        // What the page's edits leave on a control: a HUI function in Pro Tools, a MIDI message elsewhere.
        ActionKind pageResult (bool hui) { return ActionKind (hui ? ActionKind::hui : ActionKind::midi); }

        int currentDaw()
        {
            // Without a host the DAW counts as 0, so callers can ask before the document exists.
            return editorHost != nullptr ? editorHost->getDocument().getCurrentDaw() : 0;
        }


        // A name-table label as stored on a control (the unit's form, with its line marks).
        juce::String labelCellText (const LabelCell& cell) { return juce::String (cell).trimEnd(); }

        // An item of a chooser: its number and a name-table label in its one-line form.
        juce::String chooserItemText (int number, const juce::String& label)
        {
            return juce::String (number) + ") " + labelOnOneLine (label);
        }

        // An index outside the label table gives an empty name, so lists longer than the table
        // still get numbered items.
        juce::String huiSwitchName (int i)
        {
            return i >= 0 && i < functionLabelCount ? labelCellText (huiSwitchNames[i]) : juce::String();
        }
    }

    MidiPage::MidiPage()
    {
        // Item ids are the index plus one throughout the page, because a ComboBox reserves id 0
        // for "nothing selected".
        for (int t = 0; t < 4; ++t)
            typeCombo.addItem (midiTypeDisplayName (t), t + 1);

        for (auto* c : { &typeCombo, &channelCombo, &valueCombo, &rotationCombo })
        {
            addAndMakeVisible (c);
            c->addListener (this);
        }

        for (auto* l : { &typeCaption, &channelCaption, &valueCaption, &rotationCaption, &nameCaption, &nameLabel })
        {
            addAndMakeVisible (l);
            l->setJustificationType (juce::Justification::centred);
        }

        // One click opens the editor, and losing the focus keeps the typed text instead of
        // discarding it, so nameChanged also runs when the user clicks elsewhere.
        nameLabel.setEditable (true, false, false);
        nameLabel.setColour (juce::Label::outlineColourId, juce::Colour (editorBackgroundColour));
        nameLabel.onEditorShow = [this] { nameEditorShown(); };
        nameLabel.onTextChange = [this] { nameChanged(); };
    }

    MidiPage::~MidiPage() = default;

    void MidiPage::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (controlColour));
    }

    void MidiPage::resized()
    {
        const int w = getWidth();
        // The column takes 80% of the width and is centred: a page 200 wide gives fields of 160
        // starting at 20.
        const auto inner = (float) (w * 0.8);
        const int width = (int) inner;
        const int left = (int) (((float) w - inner) * 0.5f);

        typeCaption.setBounds (left, 33, width, 28);
        typeCombo.setBounds (left, 61, width, 28);
        channelCaption.setBounds (left, 123, width, 28);
        channelCombo.setBounds (left, 151, width, 28);
        valueCaption.setBounds (left, 212, width, 28);
        valueCombo.setBounds (left, 240, width, 28);

        // Below the value chooser, each shown row takes the next free place: the rotation pattern
        // (knobs), then the name (programmable buttons).
        const auto captionY = [] (int row) { return (int) ((float) (row - 2) * 28.0f + (float) row * 61.6f); };
        // A field sits 28 below its caption and rows are 89.6 apart. Row 4 gives a caption at 2 *
        // 28 + 4 * 61.6 = 302 and a field at 4 * 89.6 - 28 = 330, both cut to whole pixels. The
        // fixed positions above follow the same spacing for rows 1 to 3, so change them together.
        const auto fieldY = [] (int row) { return (int) ((float) row * 89.6f - 28.0f); };
        int row = 4;

        // isVisible tells the component's own flag, not whether it is on screen, so the layout is
        // right even while the page is hidden. It also means that resized must run again after a
        // visibility change.
        if (rotationCaption.isVisible() || rotationCombo.isVisible())
        {
            rotationCaption.setBounds (left, captionY (row), width, 28);
            rotationCombo.setBounds (left, fieldY (row), width, 28);
            ++row;
        }

        // The name row is placed even when hidden; it takes row 4 without a rotation row and row 5
        // with one.
        nameCaption.setBounds (left, captionY (row), width, 28);
        nameLabel.setBounds (left, fieldY (row), width, 28);
    }

    void MidiPage::refresh()
    {
        // In Pro Tools the type list is emptied even when no button is selected, so the MIDI types
        // put in by the constructor don't remain there.
        if (MidiPageEdits::currentDaw() == proToolsDaw)
            typeCombo.clear (juce::dontSendNotification);

        // The rotation chooser must come last: in MIDI the other three keep its present
        // visibility, and only its own turn decides it from the kind of control.
        if (selectedButton != nullptr && theEditor != nullptr)
            for (auto* chooser : { &typeCombo, &channelCombo, &valueCombo, &rotationCombo })
                theEditor->refreshMidiChooser (selectedButton, chooser);
    }

    void MidiPage::setChoosersVisible (bool channelAndValue, bool rotation)
    {
        // The casts give the list a single element type; combo boxes and labels share only their
        // base classes.
        for (juce::Component* c : { (juce::Component*) &channelCombo, (juce::Component*) &channelCaption,
                                    (juce::Component*) &valueCombo, (juce::Component*) &valueCaption })
            c->setVisible (channelAndValue);
        rotationCombo.setVisible (rotation);
        rotationCaption.setVisible (rotation);
    }

    void MidiPage::fillValueChooser (const juce::ValueTree& ctl)
    {
        valueCombo.clear (juce::dontSendNotification);
        // The stored type is a text id; its status nibble leads to the type number that selects
        // the names.
        const int t = midiTypeFromStatusNibble (MidiType (ctl[DocIds::type].toString()).getStatusNibble());
        const auto* names = midiValueNames (t);
        // A type without names still gets its 128 numbered items. The item index is the message
        // value, and the id is one more: value 60 has id 61.
        for (int v = 0; v < 128; ++v)
            valueCombo.addItem (MidiPageEdits::chooserItemText (v, names != nullptr ? (*names)[(size_t) v] : juce::String()), v + 1);

        // A pitch bend has no value to choose, so the chooser is locked on its first item.
        // Selecting index 0 and not -1 matters: writeChoice and nameChanged count a mapping as
        // complete only when a value is selected.
        if (t == MidiType::pitch)
        {
            valueCombo.setSelectedItemIndex (0, juce::dontSendNotification);
            valueCombo.setEnabled (false);
        }
        else
        {
            valueCombo.setSelectedItemIndex ((int) ctl[DocIds::value], juce::dontSendNotification);
            valueCombo.setEnabled (true);
        }
    }

    // Refills one chooser from the document, selects the stored item and updates which rows are
    // visible. A null argument or a control id outside 1..controlCount leaves the page as it was.
    // The name field is updated on every such call, whichever chooser was asked for.
    void MainComp::refreshMidiChooser (MappableButton* b, juce::ComboBox* c)
    {
        using namespace MidiPageEdits;
        if (b == nullptr || c == nullptr)
            return;

        auto& page = midiPage;
        const int daw = currentDaw();
        const bool hui = daw == proToolsDaw;
        const int id = b->controlId;
        if (id < 1 || id > controlCount)
            return;

        const int kind = controlKindCode (id, ! hui);
        const bool knob = isKnobControl (id, ! hui);
        const bool button = isButtonControl (id, ! hui);

        auto ctl = currentControlTree (id);
        int shownId = id;
        // A locked control shows the mapping of the control that locks it. If control 3 is locked
        // by control 5, the selections and the name come from 5, while kind, knob and button were
        // taken from 3 and still decide which items are offered.
        const int lockBy = (int) ctl.getProperty (DocIds::lockBy, 0);
        if (lockBy != 0)
        {
            shownId = lockBy;
            ctl = currentControlTree (lockBy);
        }

        if (c == &page.typeCombo)
        {
            page.typeCombo.clear (juce::dontSendNotification);
            if (! hui)
            {
                // The item's place in the row, not the MIDI type, becomes its id. For a knob (kind
                // 2) the row is 1, 3, -1, so type 3 is the second item with id 2. The limit of 5
                // also ends the rows that hold no -1.
                if (kind >= 0 && kind <= 4)
                    for (int i = 0; i < 5 && midiTypeOptionRows[kind][i] != -1; ++i)
                        page.typeCombo.addItem (midiTypeDisplayName (midiTypeOptionRows[kind][i]), i + 1);
                // Turns the stored type back into its place in the row; a type this kind doesn't
                // offer gives -1, which selects nothing.
                page.typeCombo.setSelectedItemIndex (indexInOptionRow (MidiType (ctl[DocIds::type].toString()).value(), kind),
                                                     juce::dontSendNotification);
                // The names in the value list depend on the type, so the two are refilled
                // together.
                page.fillValueChooser (ctl);
                page.setChoosersVisible (true, page.rotationCombo.isVisible());
            }
            else
            {
                // Each kind of control has its own list of HUI functions. An item past the end of
                // its name table keeps its number with an empty name.
                const int count = huiValueCount (daw, kind);
                for (int i = 0; i < count; ++i)
                {
                    juce::String name;
                    if (isFaderControl (id))
                        name = i < huiFaderCount ? labelCellText (huiFaderNames[i]) : juce::String();
                    else if (knob)
                        name = i < huiKnobCount ? labelCellText (huiKnobNames[i]) : juce::String();
                    else
                        name = huiSwitchName (i);
                    page.typeCombo.addItem (chooserItemText (i, name), i + 1);
                }
                // A control that holds a hotkey has no HUI function to show, so nothing is
                // selected.
                const bool hotkey = ctl[DocIds::valueType].toString() == "hotkey";
                page.typeCombo.setSelectedItemIndex (hotkey ? -1 : (int) ctl[DocIds::value], juce::dontSendNotification);
                // Only buttons choose a zone and a port in Pro Tools; for faders and knobs
                // writeChoice derives both from the function.
                page.setChoosersVisible (button, false);
            }
        }
        else if (c == &page.channelCombo)
        {
            page.channelCombo.clear (juce::dontSendNotification);
            if (! hui)
            {
                // Here the id is the channel itself, 1 to 16, so the stored channel can be
                // selected directly and 0 selects nothing.
                for (int ch = 1; ch <= 16; ++ch)
                    page.channelCombo.addItem (juce::String (ch), ch);
                page.channelCombo.setSelectedId ((int) ctl[DocIds::chan], juce::dontSendNotification);
                page.setChoosersVisible (true, page.rotationCombo.isVisible());
            }
            else
            {
                // In Pro Tools this chooser holds the zones 0x00 to 0x1D, with the item index
                // equal to the zone. A control without a zone reads as -1 and selects nothing.
                for (int z = 0; z < 30; ++z)
                    page.channelCombo.addItem (juce::String::formatted ("0x%02X", z), z + 1);
                page.channelCombo.setSelectedItemIndex ((int) ctl.getProperty (DocIds::val1, -1), juce::dontSendNotification);
                page.setChoosersVisible (button, false);
            }
        }
        else if (c == &page.valueCombo)
        {
            if (! hui)
            {
                page.fillValueChooser (ctl);
                page.setChoosersVisible (true, page.rotationCombo.isVisible());
            }
            else
            {
                page.valueCombo.clear (juce::dontSendNotification);
                // A pitch bend shown earlier in another DAW may have disabled the chooser.
                page.valueCombo.setEnabled (true);
                for (int i = 0; i < 11; ++i)
                    page.valueCombo.addItem (juce::String::formatted ("0x%02X", huiPortValues[i]), i + 1);
                // The port is stored as its value and shown by its place in huiPortValues: 0x43
                // gives 3 + 2 = 5, and entry 5 is 0x43 again.
                const int p = (int) ctl.getProperty (DocIds::val2, -1);
                page.valueCombo.setSelectedItemIndex (p < 0 ? -1 : huiPortIndex (p), juce::dontSendNotification);
                page.setChoosersVisible (button, false);
            }
        }
        else if (c == &page.rotationCombo)
        {
            page.rotationCombo.clear (juce::dontSendNotification);
            if (! hui)
            {
                // Patterns are numbered from 1 and the stored number is the item id, so a missing
                // pattern (0) selects nothing.
                for (int i = 0; i < (int) rotationPatternNames.size(); ++i)
                    page.rotationCombo.addItem (chooserItemText (i + 1, rotationPatternNames[(size_t) i]), i + 1);
                page.rotationCombo.setSelectedId ((int) ctl.getProperty (DocIds::rotate, 0), juce::dontSendNotification);
                page.setChoosersVisible (true, knob);
            }
            else
            {
                page.setChoosersVisible (button, false);
            }
        }

        // Uses the locking control when there is one, so that the field's visibility and its text
        // belong to the same control.
        const bool named = isProgrammableButton (shownId);
        page.nameCaption.setVisible (named);
        page.nameLabel.setVisible (named);
        page.nameLabel.setText (ctl[DocIds::name].toString(), juce::dontSendNotification);

        // The rows follow what the page now shows.
        page.resized();
    }

    // Handles a choice in any of the four choosers: takes a snapshot of what they show, lets
    // writeChoice change the control inside editControl, then refills them. Without a selected
    // button, a host or an editor nothing is written.
    void MidiPage::comboBoxChanged (juce::ComboBox* chooser)
    {
        using namespace MidiPageEdits;

        if (selectedButton == nullptr || editorHost == nullptr || theEditor == nullptr)
        {
            NsTaldo::refreshAll();
            return;
        }

        auto* b = selectedButton;
        const int id = b->controlId;
        const int daw = currentDaw();
        // Taken once before the edit; writeChoice gets it by value and can complete it without
        // touching the choosers.
        const auto choice = currentChoice();
        bool stored = false;

        // A ValueTree is a handle to shared data, so what writeChoice sets on its own copy lands
        // in the tree passed here. If the callback isn't run, stored stays false.
        const bool written = editControl (editorHost->getDocument(), id, [&] (juce::ValueTree ctl)
        {
            stored = writeChoice (chooser, choice, ctl, id, daw);
        });

        // The choosers, the name field and the buttons show what the document now holds.
        if (written && stored)
        {
            NsTaldo::refreshSlots();
            b->updateText();
            markCurrentSlotChanged();
        }

        // Runs after a refused or partial edit too, so that a choice which was not stored does not
        // stay on display. The rotation chooser is again last, as in refresh.
        for (auto* c : { &typeCombo, &channelCombo, &valueCombo, &rotationCombo })
            theEditor->refreshMidiChooser (b, c);
        NsTaldo::refreshAll();
    }

    MidiPage::Choice MidiPage::currentChoice() const
    {
        // Rotation is read as an id because its stored number starts at 1; the others are read as
        // indexes.
        return { typeCombo.getSelectedItemIndex(), channelCombo.getSelectedItemIndex(),
                 valueCombo.getSelectedItemIndex(), rotationCombo.getSelectedId() };
    }

    // Writes the part that belongs to the chooser, then decides whether the mapping is whole. A
    // blank HUI function and a HUI fader or knob are whole by themselves; anything else needs a
    // type, a channel or zone, and a value or port. Only a whole mapping gets its valueType and
    // final name.
    bool MidiPage::writeChoice (const juce::ComboBox* chooser, Choice choice, juce::ValueTree ctl, int id, int daw) const
    {
        using namespace MidiPageEdits;

        const bool hui = daw == proToolsDaw;
        const int kind = controlKindCode (id, ! hui);
        const bool knob = isKnobControl (id, ! hui);
        const bool fader = isFaderControl (id);
        const bool analog = hui && (fader || knob);
        bool blankChosen = false;

        if (chooser == &typeCombo)
        {
            const int i = choice.type;
            if (! hui)
            {
                // The checks on kind and index must come before the table read, and a negative
                // cell is the end mark and not a type.
                if (i >= 0 && kind >= 0 && kind <= 4 && i < 5 && midiTypeOptionRows[kind][i] >= 0)
                {
                    ctl.setProperty (DocIds::type, midiTypeId (midiTypeOptionRows[kind][i]), nullptr);
                    // A first choice of type also sets channel 1. The local copy is moved to index
                    // 0 to match, or the completeness test below would still see no channel.
                    if (choice.channel < 0)
                    {
                        ctl.setProperty (DocIds::chan, 1, nullptr);
                        choice.channel = 0;
                    }
                }
            }
            else if (i >= 0)
            {
                // For a fader or knob the chosen index is stored twice, as val2 and as value,
                // beside a val1 fixed for that kind of control. Zone and port choosers are not
                // consulted.
                if (fader)
                {
                    ctl.setProperty (DocIds::val1, 32, nullptr);
                    ctl.setProperty (DocIds::val2, i, nullptr);
                    ctl.setProperty (DocIds::name, i < huiFaderCount ? labelCellText (huiFaderNames[i]) : juce::String(), nullptr);
                    ctl.setProperty (DocIds::value, i, nullptr);
                }
                else if (knob)
                {
                    ctl.setProperty (DocIds::val1, 64, nullptr);
                    ctl.setProperty (DocIds::val2, i, nullptr);
                    ctl.setProperty (DocIds::name, i < huiKnobCount ? labelCellText (huiKnobNames[i]) : juce::String(), nullptr);
                    ctl.setProperty (DocIds::value, i, nullptr);
                }
                else if (i == blankHuiFunction)
                {
                    // Clearing both makes the completeness test fail, so blankChosen is what lets
                    // the empty mapping be stored.
                    choice.channel = -1;
                    choice.value = -1;
                    ctl.setProperty (DocIds::val1, -1, nullptr);
                    ctl.setProperty (DocIds::val2, -1, nullptr);
                    ctl.setProperty (DocIds::value, 0, nullptr);
                    blankChosen = true;
                }
                else if (i < customHuiFunction && i < huiSwitchCount)
                {
                    const int zone = huiSwitchTable[i][0];
                    const int port = huiSwitchTable[i][1];
                    choice.channel = zone;
                    choice.value = huiPortIndex (port);
                    ctl.setProperty (DocIds::val1, zone, nullptr);
                    ctl.setProperty (DocIds::val2, port, nullptr);
                    ctl.setProperty (DocIds::name, huiSwitchName (i), nullptr);
                    ctl.setProperty (DocIds::value, i, nullptr);
                }
            }
        }
        else if (chooser == &channelCombo)
        {
            // The item index starts at 0 and the stored channel at 1.
            if (! hui)
                ctl.setProperty (DocIds::chan, choice.channel + 1, nullptr);
            else
                choice.type = choseHuiPair (ctl, choice, true);
        }
        else if (chooser == &valueCombo)
        {
            // The returned index replaces the type shown, so a complete pair is stored even when
            // the function chooser had no selection, as with a former hotkey.
            if (! hui)
                ctl.setProperty (DocIds::value, choice.value, nullptr);
            else
                choice.type = choseHuiPair (ctl, choice, false);
        }
        else if (chooser == &rotationCombo)
        {
            ctl.setProperty (DocIds::rotate, choice.rotationId, nullptr);
        }

        // -1 means "nothing selected" in each of the three, while index 0 is a valid choice.
        const bool complete = choice.type >= 0 && choice.channel >= 0 && choice.value >= 0;

        if (! (blankChosen || analog || complete))
            return false;

        ctl.setProperty (DocIds::valueType, hui ? "hui" : "midi", nullptr);
        // A name the user did not type is emptied before the new text is made, so mappingTextOf is
        // not handed the text of the previous message.
        if (! hui && ! (bool) ctl.getProperty (DocIds::diyNameQ, false))
            ctl.setProperty (DocIds::name, juce::String(), nullptr);
        // Must stay last: mappingTextOf receives the tree and needs to find the new type, values
        // and valueType in it.
        ctl.setProperty (DocIds::name, mappingTextOf (ctl, id, daw), nullptr);
        return true;
    }

    // Stores the chosen half at once, and looks for the switch only when both halves are known.
    // With zone 2 and port index 5 the port is 0x43, or 67; if the table has a switch for that
    // pair, its index and name are stored, otherwise the custom index and the label "#579", from 2
    // * 256 + 67.
    int MidiPage::choseHuiPair (juce::ValueTree& ctl, Choice choice, bool zoneChosen)
    {
        using namespace MidiPageEdits;

        const int zone = choice.channel;
        if (zoneChosen)
            ctl.setProperty (DocIds::val1, zone, nullptr);

        const int portIndex = choice.value;
        if (! zoneChosen && portIndex >= 0 && portIndex < 11)
            ctl.setProperty (DocIds::val2, (int) huiPortValues[portIndex], nullptr);

        // With one half still missing, value and name stay untouched. The caller then finds the
        // missing half at -1 and does not treat the mapping as whole.
        if (zone < 0 || portIndex < 0 || portIndex >= 11)
            return customHuiFunction;

        const int port = huiPortValues[portIndex];
        int s = huiSwitchIndex (zone, port);
        juce::String label;
        // Index 0 is the blank function, so it does not count as a match.
        if (s > 0)
            label = huiSwitchName (s);
        else
        {
            label = valueNumberText (zone, port);
            s = customHuiFunction;
        }

        // After a choice of port, the zone on display is stored with it; after a choice of zone,
        // the port stays as the document has it.
        ctl.setProperty (DocIds::val1, zone, nullptr);
        if (! zoneChosen)
            ctl.setProperty (DocIds::val2, port, nullptr);
        ctl.setProperty (DocIds::value, s, nullptr);
        ctl.setProperty (DocIds::name, label, nullptr);
        return s;
    }

    void MidiPage::nameEditorShown()
    {
        prepareNameEditor (nameLabel);
    }

    // Stores the typed name together with the message the choosers show, provided that message is
    // complete or is the blank HUI function. The permission is checked first, so a refused edit
    // returns before the slot is marked as changed.
    void MidiPage::nameChanged()
    {
        using namespace MidiPageEdits;

        if (selectedButton == nullptr || editorHost == nullptr)
            return;

        auto* b = selectedButton;
        const int id = b->controlId;
        const int daw = currentDaw();
        const bool hui = daw == proToolsDaw;
        // storableName may return no value; the name is then not written and the control keeps the
        // one it has.
        const auto name = storableName (nameLabel.getText());
        const auto text = name.value_or (juce::String());

        // A control the door refuses (no DAW, a fixed control) keeps its name and its slot's mark.
        if (! mayEditControl (editorHost->getDocument(), id, pageResult (hui)))
        {
            NsTaldo::refreshAll();
            return;
        }

        const bool complete = typeCombo.getSelectedId() > 0 && channelCombo.getSelectedId() > 0 && valueCombo.getSelectedId() > 0;
        // The blank function shows no zone or port, so it fails the completeness test and needs
        // its own exception to be given a name.
        const bool blankHui = hui && typeCombo.getSelectedItemIndex() == blankHuiFunction;

        if (name.has_value() && (complete || blankHui))
        {
            // The control may have held something else, such as a hotkey, so valueType is set with
            // the name. In MIDI the type, channel and value follow, which keeps the stored message
            // equal to the one on display.
            editControl (editorHost->getDocument(), id, [&] (juce::ValueTree ctl)
            {
                ctl.setProperty (DocIds::valueType, hui ? "hui" : "midi", nullptr);
                ctl.setProperty (DocIds::name, text, nullptr);

                if (complete && ! hui)
                {
                    // The control's own row of types: knobs and faders offer fewer than buttons.
                    const int kind = controlKindCode (id, true);
                    const int i = typeCombo.getSelectedItemIndex();
                    if (kind >= 0 && kind <= 4 && i >= 0 && i < 5 && midiTypeOptionRows[kind][i] >= 0)
                        ctl.setProperty (DocIds::type, midiTypeId (midiTypeOptionRows[kind][i]), nullptr);
                    // The channel is taken by id and the value by index, since channel ids run
                    // from 1 to 16 but value ids are one above the value.
                    ctl.setProperty (DocIds::chan, channelCombo.getSelectedId(), nullptr);
                    ctl.setProperty (DocIds::value, valueCombo.getSelectedItemIndex(), nullptr);
                }

                // Marks the name as the user's own, which makes writeChoice keep it in MIDI. An
                // empty name removes the mark, and the next complete choice makes the text from
                // the mapping again.
                ctl.setProperty (DocIds::diyNameQ, text.isNotEmpty(), nullptr);
            });
        }

        b->updateText();
        NsTaldo::refreshAll();
        markCurrentSlotChanged();
    }
}
