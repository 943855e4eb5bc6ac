#include "shell/Prompts.h"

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
                juce::AlertWindow::showMessageBox (icon, title, text, buttonText, associated);
            }

            void showMessageAsync (Icon icon, const juce::String& title, const juce::String& text,
                                   const juce::String& buttonText, juce::Component* associated) override
            {
                juce::AlertWindow::showMessageBoxAsync (icon, title, text, buttonText, associated);
            }

            bool askOkCancel (Icon icon, const juce::String& title, const juce::String& text,
                              const juce::String& okText, const juce::String& cancelText,
                              juce::Component* associated) override
            {
                return juce::AlertWindow::showOkCancelBox (icon, title, text, okText, cancelText, associated, nullptr);
            }

            int askYesNoCancel (Icon icon, const juce::String& title, const juce::String& text,
                                const juce::String& yesText, const juce::String& noText,
                                const juce::String& cancelText, juce::Component* associated) override
            {
                return juce::AlertWindow::showYesNoCancelBox (icon, title, text, yesText, noText, cancelText,
                                                              associated, nullptr);
            }

            std::optional<juce::String> askText (const juce::String& title, const juce::String& text,
                                                 const juce::String& initialText, juce::Component* associated) override
            {
                juce::AlertWindow window (title, text, Icon::NoIcon, associated);
                window.addTextEditor ("text", initialText);
                window.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
                window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
                if (window.runModalLoop() != 1)
                    return std::nullopt;
                return window.getTextEditorContents ("text");
            }

            juce::File chooseFileToOpen (const juce::String& title, const juce::File& initial,
                                         const juce::String& patterns) override
            {
                juce::FileChooser chooser (title, initial, patterns, true);
                return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
            }

            juce::File chooseFileToSave (const juce::String& title, const juce::File& initial,
                                         const juce::String& patterns, bool warnAboutOverwriting) override
            {
                juce::FileChooser chooser (title, initial, patterns, true);
                return chooser.browseForFileToSave (warnAboutOverwriting) ? chooser.getResult() : juce::File();
            }

            juce::File chooseFolder (const juce::String& title, const juce::File& initial) override
            {
                juce::FileChooser chooser (title, initial, {}, true);
                return chooser.browseForDirectory() ? chooser.getResult() : juce::File();
            }

            int showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override
            {
                return juce::PopupMenu (menu).showMenu (options);
            }

            int runAlertWindow (juce::AlertWindow& window) override
            {
                return window.runModalLoop();
            }

            int runDialog (juce::Component& content, const juce::String& title, juce::Colour background,
                           bool escapeCloses, bool resizable) override
            {
                // The dialog is ours and the content the caller's: the dialog is deleted only after
                // its loop has returned, and never deletes the content.
                ContentDialog dialog (title, background, escapeCloses);
                dialog.setContentNonOwned (&content, true);
                dialog.setResizable (resizable, false);
                dialog.centreWithSize (dialog.getWidth(), dialog.getHeight());
                dialog.setVisible (true);
                const int result = dialog.runModalLoop();
                dialog.clearContentComponent();
                return result;
            }

        private:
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
                    exitModalState (0);
                }

                // A content that takes keys (the upgrade window's F1 and Escape) gets them from the
                // moment the dialog opens: the focus that the dialog takes on opening, and whenever
                // it is given the focus itself, goes on to the content.
                void focusGained (FocusChangeType) override
                {
                    if (auto* content = getContentComponent(); content != nullptr && content->getWantsKeyboardFocus())
                        content->grabKeyboardFocus();
                }
            };
        };

        PromptSystem*& installed()
        {
            static PromptSystem* system = nullptr;
            return system;
        }
    }

    PromptSystem& get()
    {
        static JucePrompts jucePrompts;
        if (auto* system = installed())
            return *system;
        return jucePrompts;
    }

    void setPromptSystem (PromptSystem* system)
    {
        installed() = system;
    }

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
