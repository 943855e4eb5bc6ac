#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Everything that waits on a person goes through here: message boxes, questions, text entry, file
// choosers, popup menus and modal dialogs. The program uses JUCE's real ones; tests install a
// scripted form that answers from a script and records what was asked, so nothing blocks a test.
namespace Prompts
{
    using Icon = juce::MessageBoxIconType;

    class PromptSystem
    {
    public:
        virtual ~PromptSystem() = default;

        // A box with one button; returns when it is dismissed. An empty buttonText gives JUCE's own.
        virtual void showMessage (Icon icon, const juce::String& title, const juce::String& text,
                                  const juce::String& buttonText, juce::Component* associated) = 0;

        // The same box, shown without waiting for it.
        virtual void showMessageAsync (Icon icon, const juce::String& title, const juce::String& text,
                                       const juce::String& buttonText, juce::Component* associated) = 0;

        // Two buttons; true for the first (OK), false for the second (Cancel) or Escape.
        virtual bool askOkCancel (Icon icon, const juce::String& title, const juce::String& text,
                                  const juce::String& okText, const juce::String& cancelText,
                                  juce::Component* associated) = 0;

        // Three buttons, with JUCE's codes: 1 for the first (Yes), 2 for the second (No),
        // 0 for the third (Cancel) or Escape.
        virtual int askYesNoCancel (Icon icon, const juce::String& title, const juce::String& text,
                                    const juce::String& yesText, const juce::String& noText,
                                    const juce::String& cancelText, juce::Component* associated) = 0;

        // One line of text; nothing when cancelled.
        virtual std::optional<juce::String> askText (const juce::String& title, const juce::String& text,
                                                     const juce::String& initialText,
                                                     juce::Component* associated) = 0;

        // File choosers; a File() when cancelled.
        virtual juce::File chooseFileToOpen (const juce::String& title, const juce::File& initial,
                                             const juce::String& patterns) = 0;

        // The save chooser of every save: a name typed without an extension gets the first
        // pattern's one (as Windows' own dialog does), so the open chooser of the same patterns
        // lists what was saved. When that names a file that exists and overwriting is to be asked
        // about, it is asked here; declined, the chooser opens again.
        juce::File chooseFileToSave (const juce::String& title, const juce::File& initial,
                                     const juce::String& patterns, bool warnAboutOverwriting);

        // The chooser itself, as the person left it.
        virtual juce::File browseForFileToSave (const juce::String& title, const juce::File& initial,
                                                const juce::String& patterns, bool warnAboutOverwriting) = 0;
        virtual juce::File chooseFolder (const juce::String& title, const juce::File& initial) = 0;

        // A popup menu; the chosen item's id, 0 when dismissed.
        virtual int showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) = 0;

        // A prepared alert window (with text editors, combo boxes or custom components of its own),
        // run modally; returns its modal result. The caller keeps ownership.
        virtual int runAlertWindow (juce::AlertWindow& window) = 0;

        // Any component run modally in a dialog window with the given title; returns the modal
        // result. The caller keeps ownership of the content, which is removed from the dialog
        // before the call returns.
        virtual int runDialog (juce::Component& content, const juce::String& title,
                               juce::Colour background, bool escapeCloses, bool resizable) = 0;
    };

    // The prompts in use: JUCE's unless tests installed their own.
    PromptSystem& get();

    // Installs a prompt system; nullptr goes back to JUCE's.
    void setPromptSystem (PromptSystem* system);

    // The name a save chooser's result is saved under: with the first of the patterns'
    // extensions ("*.plexa;*.xml" gives ".plexa") when its name has none, otherwise unchanged.
    juce::File withDefaultExtension (const juce::File& chosen, const juce::String& patterns);

    // Shorthands for the common boxes.
    void showMessage (const juce::String& title, const juce::String& text, Icon icon = Icon::NoIcon,
                      juce::Component* associated = nullptr);
    void showMessageAsync (const juce::String& title, const juce::String& text, Icon icon = Icon::NoIcon,
                           juce::Component* associated = nullptr);
}
