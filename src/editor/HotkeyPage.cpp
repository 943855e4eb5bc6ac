/*
 * Lets the user name the selected control and bind it to a key press or wheel step. The change
 * button runs a modal KeyEntryWindow, which gathers input in its own fields and copies it to the
 * global lastKeyEntry on OK; storeCapturedEntry then turns that entry into control properties.
 * Writes go through HotkeyEdits::editSelected, and a refused key or wheel step leaves the labels
 * as they were. showControl goes the other way, from document to labels. The labels are input too:
 * storeOnSelected compares them, so they must still show the old mapping when it runs.
 */
#include "editor/HotkeyPage.h"

#include "document/ActionKind.h"
#include "document/ControlEdits.h"
#include "document/DisplayText.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/FactoryTables.h"
#include "document/HidKeyDescriptions.h"
#include "document/MappingTexts.h"
#include "editor/EditorConstants.h"
#include "editor/EditorFunctions.h"
#include "editor/EditorState.h"
#include "editor/HidKeyDisplayNames.h"
#include "editor/MainComp.h"
#include "editor/UnitNameField.h"
#include "shell/Prompts.h"
#include "unitlink/Host.h"

namespace NsTaldo
{
    // Outlives the window that filled it, so a newly built HotkeyPage can show the last captured
    // key. Cancel leaves the previous entry in place.
    KeyEntry lastKeyEntry;

    namespace HotkeyEdits
    {
        constexpr int hotkeyKind = 1;
        constexpr int mouseKind = 3;

        // An edit of the selected control through the document's door; true when written.
        bool editSelected (const std::function<void (juce::ValueTree)>& write)
        {
            // The null checks come first, so with no selection or no host the result is false, the
            // same as for a refused edit.
            return selectedButton != nullptr && editorHost != nullptr
                && editControl (editorHost->getDocument(), selectedButton->controlId, write);
        }

        // Makes a button name and a key line comparable: "ctrl+shift A" and "CTRL+SHIFT+A" then
        // differ only in case.
        juce::String withoutBlanksAndPluses (const juce::String& text)
        {
            return text.removeCharacters (" +");
        }
    }

    //==============================================================================
    juce::KeyPress keyOnKeyboard (const juce::KeyPress& key)
    {
        auto code = key.getKeyCode();
        const auto mods = key.getModifiers();

        // Moves a lower-case letter to its capital: 'c' is 99, and 99 - 97 + 65 gives 67, 'C'.
        if (code >= 'a' && code <= 'z')
            code = code - 'a' + 'A';

        if (mods.isShiftDown())
        {
            // The characters a shifted key types on a US keyboard, and the key that types them.
            static const juce::String shifted ("!@#$%^&*()_+{}|:\"~<>?");
            // Both strings must keep the same length and order, because the position in one picks
            // the character in the other: '!' at 0 gives '1', '?' at 20 gives '/'.
            static const juce::String unshifted ("1234567890-=[]\\;'`,./");
            const int i = shifted.indexOfChar ((juce::juce_wchar) code);
            if (i >= 0)
                code = unshifted[i];
        }

        // The modifiers are passed on unchanged, so Shift is still recorded once '!' has become
        // '1'.
        return juce::KeyPress (code, mods, key.getTextCharacter());
    }

    //==============================================================================
    KeyEntryWindow::KeyEntryWindow()
        : juce::AlertWindow (juce::translate ("New Hotkey"), juce::translate ("Please press a key combination now..."),
                             juce::MessageBoxIconType::NoIcon)
    {
        addButton (juce::translate ("OK"), 1);
        addButton (juce::translate ("Cancel"), 0);

        // The extra listener is what copies the capture to lastKeyEntry; without it
        // storeCapturedEntry would work on an older entry.
        if (auto* ok = findButton (juce::translate ("OK")))
            ok->addListener (this);

        // A focused button would react to Return or Space itself, so the children give up focus
        // and the window takes it.
        for (auto* child : getChildren())
            child->setWantsKeyboardFocus (false);
        setWantsKeyboardFocus (true);
        // Escape has to reach keyPressed as a key that can be mapped instead of closing the
        // window.
        setEscapeKeyCancels (false);
    }

    KeyEntryWindow::~KeyEntryWindow()
    {
        if (auto* ok = findButton (juce::translate ("OK")))
            ok->removeListener (this);
    }

    juce::Button* KeyEntryWindow::findButton (const juce::String& text) const
    {
        // The first button with the text wins, and the result is null if there is none. Callers
        // must pass the translated text, since that is what addButton was given.
        for (auto* child : getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                if (button->getButtonText() == text)
                    return button;
        return nullptr;
    }

    bool KeyEntryWindow::keyPressed (const juce::KeyPress& key)
    {
        // Each key press or wheel step replaces the one before, so the last input before OK
        // counts.
        captureKind = HotkeyEdits::hotkeyKind;
        capturedKey = key;
        setMessage (key.getTextDescription().toUpperCase());
        // Returning true marks the key as used, so it is not offered to other components. The base
        // class handler is not called either, which keeps Return from pressing a button.
        return true;
    }

    void KeyEntryWindow::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
    {
        // The kind tells which captured field is current; an earlier capturedKey stays in place
        // but is no longer read. A deltaY of zero counts as "Wheel Down", here and in
        // storeCapturedEntry.
        captureKind = HotkeyEdits::mouseKind;
        capturedWheel = wheel;
        setMessage (juce::String (wheel.deltaY > 0 ? "Wheel Up" : "Wheel Down").toUpperCase());
    }

    void KeyEntryWindow::buttonClicked (juce::Button* button)
    {
        if (button != nullptr && button->getButtonText() == juce::translate ("OK"))
            lastKeyEntry = { captureKind, capturedKey, capturedWheel };
    }

    //==============================================================================
    HotkeyPage::HotkeyPage()
    {
        nameCaption.setJustificationType (juce::Justification::centredLeft);
        nameLabel.setJustificationType (juce::Justification::centred);
        // A single click opens the editor, a double click does not add another way in, and losing
        // focus keeps the typed text.
        nameLabel.setEditable (true, false, false);
        nameLabel.setColour (juce::Label::outlineColourId, juce::Colour (editorBackgroundColour));
        hotkeyCaption.setText (hotkeyCaptionText, juce::dontSendNotification);
        hotkeyCaption.setJustificationType (juce::Justification::centredLeft);
        hotkeyText.setJustificationType (juce::Justification::centred);

        // A key missing from the HID table gives -1 and leaves the text empty, as does the invalid
        // key of an entry that was never filled.
        const int key = hidKeyDescriptions.indexOf (lastKeyEntry.key.getTextDescription());
        if (lastKeyEntry.key.isValid() && key >= 0)
            hotkeyText.setText (lastKeyEntry.key.getTextDescription(), juce::dontSendNotification);

        for (auto* c : { (juce::Component*) &nameCaption, (juce::Component*) &nameLabel, (juce::Component*) &hotkeyCaption,
                         (juce::Component*) &hotkeyText, (juce::Component*) &changeButton })
            addAndMakeVisible (c);

        nameLabel.onEditorShow = [this] { nameEditorShown(); };
        nameLabel.onTextChange = [this] { nameChanged(); };
        changeButton.addListener (this);
    }

    HotkeyPage::~HotkeyPage()
    {
        changeButton.removeListener (this);
    }

    void HotkeyPage::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (controlColour));
    }

    void HotkeyPage::resized()
    {
        const int w = getWidth();
        // The column takes 80 percent of the width and is centred: a width of 500 gives inner 400
        // and left 50. At a height of 300, top is 60 and the rows start at 27, 60, 102, 135 and
        // 177.
        const int inner = (int) (w * 0.8);
        const int top = (int) (getHeight() * 0.2);
        const int left = (w - inner) / 2;

        nameCaption.setBounds (left, top - 33, inner, 28);
        nameLabel.setBounds (left, top, inner, 28);
        hotkeyCaption.setBounds (left, top + 42, inner, 28);
        hotkeyText.setBounds (left, top + 75, inner, 28);
        changeButton.setBounds (left, top + 117, inner, 28);
    }

    void HotkeyPage::showControl (MappableButton* button)
    {
        if (button == nullptr)
            return;

        const int id = button->controlId;
        // The values come from the document, not from the button's text, so an edit must be
        // written before this is called.
        const auto ctl = currentControlTree (id);
        const auto valueType = ctl[DocIds::valueType].toString();
        const bool ctrl = (int) ctl[DocIds::ctrl] != 0, shift = (int) ctl[DocIds::shift] != 0;
        const bool alt = (int) ctl[DocIds::alt] != 0, cmd = (int) ctl[DocIds::cmd] != 0;
        const auto keyDescription = hidKeyDescription ((int) ctl[DocIds::key]);

        // Both texts stay empty for a control whose value type is neither "hotkey" nor "mouse",
        // which clears what the previous control showed.
        juce::String nameText, keyLine;
        if (valueType == "hotkey" || valueType == "mouse")
        {
            const int kind = valueType == "hotkey" ? HotkeyEdits::hotkeyKind : HotkeyEdits::mouseKind;
            // A wheel step has no key: its line is the wheel action it stores ("wheel down").
            keyLine = kind == HotkeyEdits::mouseKind ? ctl[DocIds::keyName].toString()
                                                     : compactHotkeyText (ctrl, shift, alt, cmd, keyDescription, kind);
            nameText = hotkeyButtonText (ctrl, shift, alt, cmd, ctl[DocIds::keyName].toString(),
                                         ctl[DocIds::name].toString(), kind);
        }

        // Without dontSendNotification, showing a control would fire onTextChange and nameChanged
        // would write the shown text back as the control's own name.
        nameLabel.setText (nameText, juce::dontSendNotification);
        hotkeyText.setText (keyLine.toUpperCase(), juce::dontSendNotification);

        // A control that is not programmable loses its name field but still shows its key line.
        const bool programmable = isProgrammableButton (id);
        nameLabel.setEditable (programmable, false, false);
        nameCaption.setVisible (programmable);
        nameLabel.setVisible (programmable);
    }

    void HotkeyPage::nameEditorShown()
    {
        prepareNameEditor (nameLabel);
    }

    void HotkeyPage::nameChanged()
    {
        if (selectedButton == nullptr)
            return;

        // An empty optional means the text cannot be stored; the edit is then skipped, but the
        // refresh at the end still runs.
        const auto name = storableName (nameLabel.getText());

        if (name.has_value()
             && HotkeyEdits::editSelected ([text = *name] (juce::ValueTree ctl)
                {
                    // A name keeps a wheel step a wheel step; any other mapping becomes a hotkey
                    // with the key properties it already has.
                    const bool wheel = ActionKind (ctl[DocIds::valueType].toString()) == ActionKind::mouse;
                    ctl.setProperty (DocIds::name, text, nullptr);
                    ctl.setProperty (DocIds::valueType, wheel ? "mouse" : "hotkey", nullptr);
                }))
        {
            // Runs after the write, so that the button and the labels pick up the stored values.
            selectedButton->updateText();
            showControl (selectedButton);
            markCurrentSlotChanged();
        }

        NsTaldo::refreshAll();
    }

    void HotkeyPage::buttonClicked (juce::Button* button)
    {
        // A control that may not take a key (no DAW in the slot, a fixed control) opens no window.
        if (button != &changeButton || ! currentSlotHasDaw()
             || (selectedButton != nullptr
                 && ! mayEditControl (editorHost->getDocument(), selectedButton->controlId, ActionKind (ActionKind::hotkey))))
            return;

        KeyEntryWindow window;
        // 1 is the result given to the OK button in the window's constructor; any other result
        // leaves the mapping untouched.
        if (Prompts::get().runAlertWindow (window) != 1)
            return;

        storeCapturedEntry();
    }

    bool HotkeyPage::storeOnSelected (const juce::String& shownName,
                                      const std::function<void (juce::ValueTree)>& writeMapping)
    {
        using namespace HotkeyEdits;

        // Without a name of its own (the name field showed the key line), the control shows the
        // new key or wheel step; the field shows what it names.
        const bool unnamed = withoutBlanksAndPluses (nameLabel.getText())
                                .equalsIgnoreCase (withoutBlanksAndPluses (hotkeyText.getText()));

        // The mapping and the clearing of the name go into one edit, so a refusal drops both. The
        // lambda captures by reference and must therefore run before editSelected returns.
        const bool written = editSelected ([&] (juce::ValueTree ctl)
        {
            writeMapping (ctl);
            if (unnamed)
                ctl.setProperty (DocIds::name, juce::String(), nullptr);
        });

        if (! written)
            return false;

        // A successful write implies a selected control, so no null check is needed here.
        selectedButton->updateText();

        if (unnamed)
            nameLabel.setText (shownName, juce::dontSendNotification);

        return true;
    }

    // Works on lastKeyEntry, not on the window. With no control selected nothing is written and
    // just the key line changes.
    void HotkeyPage::storeCapturedEntry()
    {
        using namespace HotkeyEdits;
        auto* button = selectedButton;

        if (lastKeyEntry.kind == hotkeyKind)
        {
            // The key has to be normalised before the lookup, as Shift+1 arriving as '!' would
            // otherwise be searched for under the wrong name.
            const auto key = keyOnKeyboard (lastKeyEntry.key);
            const auto desc = key.getTextDescription();
            const auto mods = key.getModifiers();
            const bool shift = mods.isShiftDown(), ctrl = mods.isCtrlDown(), alt = mods.isAltDown();

            // The description puts modifiers first, so the last piece is the key: "ctrl + shift +
            // A" yields "A".
            const auto pieces = splitString (desc, " + ");
            const auto keyPart = pieces.isEmpty() ? juce::String() : pieces[pieces.size() - 1];
            const int usage = hidKeyDescriptions.indexOf (keyPart);

            // A key the unit has no usage for is refused, and the old mapping stays.
            if (usage < 0)
            {
                Prompts::showMessage ({}, "The key " + desc.toUpperCase() + " cannot be sent by the unit.");
                return;
            }

            // The same usage indexes the description table and the display table, so both must
            // keep the same order.
            const auto display = hidKeyDisplayNames()[usage];
            const bool anyModifier = shift || ctrl || alt;
            // For "ctrl + shift + A" the name becomes "ctrl+shift A" and the key line
            // "CTRL+SHIFT+A". The two match in the test for an unnamed control, so the next
            // capture replaces this name as well.
            const auto newName = anyModifier ? desc.upToLastOccurrenceOf (" + ", false, false).removeCharacters (" ")
                                                   + " " + display.removeCharacters (" ")
                                             : display.removeCharacters (" ");
            const auto keyLine = desc.removeCharacters (" ").toUpperCase();

            if (button != nullptr
                 && ! storeOnSelected (newName, [&] (juce::ValueTree ctl)
                    {
                        // Every mapping property is written, including those that are off, so that
                        // nothing of the earlier mapping survives.
                        ctl.setProperty (DocIds::valueType, "hotkey", nullptr);
                        ctl.setProperty (DocIds::ctrl, ctrl, nullptr);
                        ctl.setProperty (DocIds::shift, shift, nullptr);
                        ctl.setProperty (DocIds::alt, alt, nullptr);
                        ctl.setProperty (DocIds::cmd, false, nullptr);
                        ctl.setProperty (DocIds::key, usage, nullptr);
                        ctl.setProperty (DocIds::keyName, display, nullptr);
                    }))
                return;

            // Must follow storeOnSelected, which still compares the name with the old key line.
            hotkeyText.setText (keyLine, juce::dontSendNotification);
        }
        else if (lastKeyEntry.kind == mouseKind)
        {
            const juce::String wheelText (lastKeyEntry.wheel.deltaY > 0 ? "Wheel Up" : "Wheel Down");

            if (button != nullptr
                 && ! storeOnSelected (wheelText.toLowerCase(), [&] (juce::ValueTree ctl)
                    {
                        ctl.setProperty (DocIds::valueType, "mouse", nullptr);
                        // A wheel step uses no key or modifiers; zeroing them removes what an
                        // earlier hotkey left behind.
                        for (auto* id : { &DocIds::ctrl, &DocIds::shift, &DocIds::alt, &DocIds::cmd, &DocIds::key })
                            ctl.setProperty (*id, 0, nullptr);
                        // showControl reads this property back as the key line of a wheel step and
                        // puts it in capitals.
                        ctl.setProperty (DocIds::keyName, wheelText.toLowerCase(), nullptr);
                    }))
                return;

            hotkeyText.setText (wheelText.toUpperCase(), juce::dontSendNotification);
        }

        // A refused edit has already returned, so it neither refreshes the editor nor marks the
        // slot as changed.
        if (button != nullptr)
        {
            NsTaldo::refreshAll();
            markCurrentSlotChanged();
        }
    }
}
