#pragma once

#include "shell/Prompts.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// The prompt seam for tests: every prompt is recorded, and answered from a queue of scripted
// answers in the order they were queued. A prompt with no answer queued fails the test and is
// cancelled (message boxes need no answer). Installed for its lifetime; message thread only.
class ScriptedPrompts final : public Prompts::PromptSystem
{
public:
    enum class Kind { message, messageAsync, okCancel, yesNoCancel, text, openFile, saveFile, folder,
                      menu, alertWindow, dialog };

    struct Asked
    {
        Kind kind;
        juce::String title;
        juce::String text;
        juce::StringArray buttons;   // button texts, item texts of a menu
    };

    // An answer. For menus: the item id. For questions: 1/0 (OK/Cancel) or JUCE's 1/2/0 codes.
    // For files: the file. For text: the text (nullopt cancels). For alert windows and dialogs: a
    // function that gets the component (to fill it in, click in it) and returns the modal result.
    struct Answer
    {
        int code = 0;
        juce::File file;
        std::optional<juce::String> text;
        std::function<int (juce::Component&)> drive;
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // Queue answers.
    ScriptedPrompts& answer (int code);
    ScriptedPrompts& answerFile (const juce::File& file);
    ScriptedPrompts& answerText (std::optional<juce::String> text);
    ScriptedPrompts& answerWith (std::function<int (juce::Component&)> drive);

    // Dialogs that the handler answers (it returns their result) are run by it instead, neither
    // recorded nor taking a queued answer: for boxes a test does not script, such as one that shows
    // only when work runs long. nullptr ends it.
    using DialogHandler = std::function<std::optional<int> (juce::Component&)>;
    void handleDialogsWith (DialogHandler handler) { dialogHandler = std::move (handler); }

    const std::vector<Asked>& asked() const noexcept { return log; }
    const Asked& last() const;
    void clear() { log.clear(); answers.clear(); menuAreas.clear(); }

    // The screen areas the menus shown so far were to be laid out beside, in order.
    const std::vector<juce::Rectangle<int>>& menuTargetAreas() const noexcept { return menuAreas; }
    size_t pendingAnswers() const noexcept { return answers.size(); }

    // Texts of the message boxes shown so far (sync and async), in order.
    juce::StringArray messages() const;

    void showMessage (Prompts::Icon, const juce::String& title, const juce::String& text,
                      const juce::String& buttonText, juce::Component*) override;
    void showMessageAsync (Prompts::Icon, const juce::String& title, const juce::String& text,
                           const juce::String& buttonText, juce::Component*) override;
    bool askOkCancel (Prompts::Icon, const juce::String& title, const juce::String& text,
                      const juce::String& okText, const juce::String& cancelText, juce::Component*) override;
    int askYesNoCancel (Prompts::Icon, const juce::String& title, const juce::String& text,
                        const juce::String& yesText, const juce::String& noText,
                        const juce::String& cancelText, juce::Component*) override;
    std::optional<juce::String> askText (const juce::String& title, const juce::String& text,
                                         const juce::String& initialText, juce::Component*) override;
    juce::File chooseFileToOpen (const juce::String& title, const juce::File&, const juce::String& patterns) override;
    juce::File browseForFileToSave (const juce::String& title, const juce::File&, const juce::String& patterns,
                                    bool warnAboutOverwriting) override;
    juce::File chooseFolder (const juce::String& title, const juce::File&) override;
    int showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options&) override;
    int runAlertWindow (juce::AlertWindow& window) override;
    int runDialog (juce::Component& content, const juce::String& title, juce::Colour, bool, bool) override;

    // The item texts of a menu, depth first, with sub-menu items after their parent's text.
    static juce::StringArray menuItemTexts (const juce::PopupMenu& menu);

    // The texts of an alert window's buttons, those inside its own components included.
    static juce::StringArray buttonTexts (juce::Component& window);

private:
    std::optional<Answer> next (const Asked& asked);

    std::vector<Asked> log;
    std::deque<Answer> answers;
    std::vector<juce::Rectangle<int>> menuAreas;
    DialogHandler dialogHandler;
};
