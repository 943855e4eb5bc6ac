#pragma once

#include "document/ActionKind.h"
#include "editor/MappableButton.h"

#include <functional>

namespace NsTaldo
{
    // What a key entry window captured when it was closed with "OK": a key press (kind 1, hotkey)
    // or a wheel step (kind 3, mouse); kind 0 when nothing was captured.
    struct KeyEntry
    {
        int kind = 0;
        juce::KeyPress key;
        juce::MouseWheelDetails wheel {};
    };

    extern KeyEntry lastKeyEntry;

    // The modal window that captures the next key press or wheel step. Every key is captured,
    // Escape and Return included: only its buttons close it.
    class KeyEntryWindow final : public juce::AlertWindow, public juce::Button::Listener
    {
    public:
        KeyEntryWindow();
        ~KeyEntryWindow() override;

        bool keyPressed (const juce::KeyPress& key) override;
        void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
        void buttonClicked (juce::Button* button) override;

        // The window's button with that text (found by text: the window adds its buttons in front).
        juce::Button* findButton (const juce::String& text) const;

        int captureKind = 0;
        juce::KeyPress capturedKey;
        juce::MouseWheelDetails capturedWheel {};

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyEntryWindow)
    };

    // The key as the HID table names it: on Linux a shifted key arrives as the character it types
    // ('!' for Shift+1), and letters may arrive in lower case; both become the key itself, so a key
    // gives the same mapping on every platform.
    juce::KeyPress keyOnKeyboard (const juce::KeyPress& key);

    // The page "HOTKEY": a programmable button's own name and the key combination or wheel step
    // it sends.
    class HotkeyPage final : public juce::Component, public juce::Button::Listener
    {
    public:
        HotkeyPage();
        ~HotkeyPage() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void buttonClicked (juce::Button*) override;

        // Shows the button's control: its name and its key line.
        void showControl (MappableButton* button);

        juce::Label nameCaption { {}, "Name:" };
        juce::Label nameLabel;
        juce::Label hotkeyCaption;
        juce::Label hotkeyText;
        juce::TextButton changeButton { "Click To Change" };

    private:
        void nameEditorShown();
        void nameChanged();
        void storeCapturedEntry();

        // Writes a captured key or wheel step into the selected control through the document's
        // door, then shows it; false when the door refused it.
        bool storeOnSelected (const juce::String& shownName,
                              const std::function<void (juce::ValueTree)>& writeMapping);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HotkeyPage)
    };
}
