/*
 * Puts the prompts behind one replaceable object: get() returns the system that was installed, or
 * else a static one built on JUCE's modal loops. There, createBox makes the plain boxes, askText
 * hands its window to runAlertWindow, and runDialog wraps the caller's component in a
 * ContentDialog. Saving is shared through the base class, which calls the virtual
 * browseForFileToSave, completes the name and may ask through askOkCancel, so an installed system
 * gets the same naming and overwrite rules. The installed pointer is shared by all callers and is
 * not owned here.
 */
#include "shell/Prompts.h"

#include "shell/AlertLook.h"
#include "shell/ChooserNameFocus.h"

namespace Prompts
{
    namespace
    {
        // JUCE's own boxes, choosers, menus and dialogs, each run in a nested modal loop.
        class JucePrompts final : public PromptSystem
        {
        public:
            void showMessage (Icon icon, const juce::String& title, const juce::String& text,
                              const juce::String& buttonText, juce::Component* associated) override
            {
                // createBox hands over a raw pointer, so the unique_ptr deletes the box once its
                // loop ends. The result is dropped, as one button leaves nothing to tell apart.
                std::unique_ptr<juce::AlertWindow> box (createBox (icon, title, text, { okText (buttonText) }, associated));
                box->runModalLoop();
            }

            void showMessageAsync (Icon icon, const juce::String& title, const juce::String& text,
                                   const juce::String& buttonText, juce::Component* associated) override
            {
                // The box deletes itself when it is dismissed.
                createBox (icon, title, text, { okText (buttonText) }, associated)->enterModalState (true, nullptr, true);
            }

            bool askOkCancel (Icon icon, const juce::String& title, const juce::String& text,
                              const juce::String& okText, const juce::String& cancelText,
                              juce::Component* associated) override
            {
                std::unique_ptr<juce::AlertWindow> box (createBox (icon, title, text, { okText, cancelText }, associated));
                // Only the first button gives 1; Cancel and Escape give 0, which becomes false.
                return box->runModalLoop() == 1;
            }

            int askYesNoCancel (Icon icon, const juce::String& title, const juce::String& text,
                                const juce::String& yesText, const juce::String& noText,
                                const juce::String& cancelText, juce::Component* associated) override
            {
                std::unique_ptr<juce::AlertWindow> box (createBox (icon, title, text, { yesText, noText, cancelText },
                                                                   associated));
                return box->runModalLoop();
            }

            std::optional<juce::String> askText (const juce::String& title, const juce::String& text,
                                                 const juce::String& initialText, juce::Component* associated) override
            {
                juce::AlertWindow window (title, text, Icon::NoIcon, associated);
                // The name "text" is the key by which the contents are read back below. OK on an
                // empty field returns an empty string, which differs from the nullopt of Cancel.
                window.addTextEditor ("text", initialText);
                window.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
                window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
                if (runAlertWindow (window) != 1)
                    return std::nullopt;
                return window.getTextEditorContents ("text");
            }

            juce::File chooseFileToOpen (const juce::String& title, const juce::File& initial,
                                         const juce::String& patterns) override
            {
                juce::FileChooser chooser (title, initial, patterns, true);
                // A named local, so that it lives until the chooser has returned; an unnamed
                // temporary would be gone at the end of this line.
                const ChooserNameFocus typedNameFirst;
                return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
            }

            juce::File browseForFileToSave (const juce::String& title, const juce::File& initial,
                                            const juce::String& patterns, bool warnAboutOverwriting) override
            {
                juce::FileChooser chooser (title, initial, patterns, true);
                const ChooserNameFocus typedNameFirst;
                return chooser.browseForFileToSave (warnAboutOverwriting) ? chooser.getResult() : juce::File();
            }

            juce::File chooseFolder (const juce::String& title, const juce::File& initial) override
            {
                juce::FileChooser chooser (title, initial, {}, true);
                const ChooserNameFocus typedNameFirst;
                return chooser.browseForDirectory() ? chooser.getResult() : juce::File();
            }

            int showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override
            {
                // PopupMenu's showMenu is not a const member, so the caller's const menu is copied
                // and the copy is shown.
                return juce::PopupMenu (menu).showMenu (options);
            }

            int runAlertWindow (juce::AlertWindow& window) override
            {
                // A window that brings no look of its own draws its symbol like every other box.
                const bool ownLook = &window.getLookAndFeel() != &juce::LookAndFeel::getDefaultLookAndFeel();

                if (! ownLook)
                    window.setLookAndFeel (&AlertLook::get());

                const int result = window.runModalLoop();

                // The window outlives this call and belongs to the caller, so the borrowed look is
                // taken off again. A window that came with its own look is left as it was.
                if (! ownLook)
                    window.setLookAndFeel (nullptr);

                return result;
            }

            int runDialog (juce::Component& content, const juce::String& title, juce::Colour background,
                           bool escapeCloses, bool resizable) override
            {
                // The dialog is ours and the content the caller's: the dialog is deleted only after
                // its loop has returned, and never deletes the content.
                ContentDialog dialog (title, background, escapeCloses);
                // The true makes the dialog take its size from the content, so the content must
                // have its size before this call. The centring below relies on that, as it reads
                // the dialog's width and height.
                dialog.setContentNonOwned (&content, true);
                dialog.setResizable (resizable, false);
                dialog.centreWithSize (dialog.getWidth(), dialog.getHeight());
                dialog.setVisible (true);
                const int result = dialog.runModalLoop();
                // Detaches the content while both objects still exist, so the caller can show it
                // again or delete it afterwards.
                dialog.clearContentComponent();
                return result;
            }

        private:
            // JUCE's default button text when none is given.
            static juce::String okText (const juce::String& buttonText)
            {
                return buttonText.isEmpty() ? juce::translate ("OK") : buttonText;
            }

            // A box with one to three buttons and JUCE's keys and results for them.
            static juce::AlertWindow* createBox (Icon icon, const juce::String& title, const juce::String& text,
                                                 const juce::StringArray& buttons, juce::Component* associated)
            {
                // Indexing a StringArray past its end gives an empty string, so one or two buttons
                // are fine here; the count tells the look how many to make.
                return AlertLook::get().createAlertWindow (title, text, buttons[0], buttons[1], buttons[2], icon,
                                                           buttons.size(), associated);
            }

            class ContentDialog final : public juce::DialogWindow
            {
            public:
                ContentDialog (const juce::String& title, juce::Colour background, bool escapeCloses)
                    : juce::DialogWindow (title, background, escapeCloses, true)
                {
                    setUsingNativeTitleBar (true);
                }

                // The dialog goes away at once; a step running inside it finishes before the loop returns.
                void closeButtonPressed() override
                {
                    setVisible (false);
                    // Ends the loop in runDialog, which then returns this 0. The dialog is a local
                    // there, so it must not be deleted here.
                    exitModalState (0);
                }

                // A content that takes keys (the upgrade window's F1 and Escape) gets them from the
                // moment the dialog opens: the focus that the dialog takes on opening, and whenever
                // it is given the focus itself, goes on to the content.
                void focusGained (FocusChangeType) override
                {
                    // The focus can arrive while no content is set, hence the null check; a
                    // content that does not want keys leaves the focus with the dialog.
                    if (auto* content = getContentComponent(); content != nullptr && content->getWantsKeyboardFocus())
                        content->grabKeyboardFocus();
                }
            };
        };

        PromptSystem*& installed()
        {
            // Null means that JUCE's prompts are in use. An installed system must stay alive until
            // another pointer replaces it.
            static PromptSystem* system = nullptr;
            return system;
        }
    }

    juce::File PromptSystem::chooseFileToSave (const juce::String& title, const juce::File& initial,
                                               const juce::String& patterns, bool warnAboutOverwriting)
    {
        // Each round ends in a cancelled chooser, an accepted name or a declined overwrite; only
        // the last goes round again, with the same initial file rather than the name just chosen.
        for (;;)
        {
            const auto chosen = browseForFileToSave (title, initial, patterns, warnAboutOverwriting);

            if (chosen == juce::File())
                return {};

            const auto file = withDefaultExtension (chosen, patterns);

            // The chooser asked about the name as typed; the name with the extension is asked about here.
            if (file == chosen || ! warnAboutOverwriting || ! file.exists())
                return file;

            // With the patterns "*.plexa;*.xml", a typed "song" becomes "song.plexa". The chooser
            // could only have warned about "song", so an existing "song.plexa" would be
            // overwritten unasked without this question.
            if (askOkCancel (Icon::WarningIcon, "File already exists",
                             "There's already a file called: " + file.getFullPathName()
                                 + "\n\nAre you sure you want to overwrite it?",
                             "Overwrite", "Cancel", nullptr))
                return file;
        }
    }

    juce::File withDefaultExtension (const juce::File& chosen, const juce::String& patterns)
    {
        // Whatever follows the last dot of the name counts as its extension, so "take.2" is kept
        // as it is. The empty File of a cancelled chooser also passes through.
        if (chosen == juce::File() || chosen.getFileExtension().isNotEmpty())
            return chosen;

        // The first pattern of the form "*.ext" names the extension.
        for (auto pattern : juce::StringArray::fromTokens (patterns, ";,", {}))
        {
            pattern = pattern.trim();

            // Skips "*.*", whose rest holds a wildcard, and "*.tar.gz", whose rest holds a dot.
            // For "*.plexa" the rest is "plexa", and substring (1) keeps the dot, giving ".plexa".
            if (pattern.startsWith ("*.") && pattern.length() > 2
                 && ! pattern.substring (2).containsAnyOf ("*?."))
                return chosen.withFileExtension (pattern.substring (1));
        }

        // No pattern names a plain extension, as with "*" alone, so the name stays without one.
        return chosen;
    }

    PromptSystem& get()
    {
        static JucePrompts jucePrompts;
        // Looked up on every call, so a newly installed system takes effect at the next prompt; a
        // reference obtained earlier still leads to the previous one.
        if (auto* system = installed())
            return *system;
        return jucePrompts;
    }

    void setPromptSystem (PromptSystem* system)
    {
        installed() = system;
    }

    // The empty button text passed on here makes JucePrompts use its translated "OK"; an installed
    // system receives it empty.
    void showMessage (const juce::String& title, const juce::String& text, Icon icon, juce::Component* associated)
    {
        get().showMessage (icon, title, text, {}, associated);
    }

    void showMessageAsync (const juce::String& title, const juce::String& text, Icon icon,
                           juce::Component* associated)
    {
        get().showMessageAsync (icon, title, text, {}, associated);
    }
}
