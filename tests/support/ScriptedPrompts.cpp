/*
 * Answers the program's prompts from a queue and keeps a log of what was asked. The questions,
 * menus and windows pass what they show to next(), which logs it and pops the front answer; the
 * two message boxes only log. Each override then reads the field of the answer that suits its
 * kind, so queued answers must match the coming prompts in both order and type. An answer of the
 * wrong type is still used up and yields that field's default.
 */
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

ScriptedPrompts::ScriptedPrompts()
{
    // Registers a raw pointer to this object, so it has to stay in place until the destructor
    // withdraws it.
    Prompts::setPromptSystem (this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    // Registers null, not whatever was installed before, so two instances must not overlap in
    // time.
    Prompts::setPromptSystem (nullptr);
}

ScriptedPrompts& ScriptedPrompts::answer (int code)
{
    Answer a;
    a.code = code;
    answers.push_back (std::move (a));
    return *this;
}

ScriptedPrompts& ScriptedPrompts::answerFile (const juce::File& file)
{
    Answer a;
    a.file = file;
    answers.push_back (std::move (a));
    return *this;
}

ScriptedPrompts& ScriptedPrompts::answerText (std::optional<juce::String> text)
{
    // A nullopt text still takes a place in the queue, so it cancels the prompt without failing
    // the test, unlike an empty queue.
    Answer a;
    a.text = std::move (text);
    answers.push_back (std::move (a));
    return *this;
}

ScriptedPrompts& ScriptedPrompts::answerWith (std::function<int (juce::Component&)> drive)
{
    Answer a;
    a.drive = std::move (drive);
    answers.push_back (std::move (a));
    return *this;
}

const ScriptedPrompts::Asked& ScriptedPrompts::last() const
{
    // Static because a reference is returned: an empty log has no element to refer to. A reference
    // into the log holds only until the next prompt or clear().
    static const Asked none { Kind::message, {}, {}, {} };
    return log.empty() ? none : log.back();
}

juce::StringArray ScriptedPrompts::messages() const
{
    juce::StringArray texts;
    for (auto& a : log)
        if (a.kind == Kind::message || a.kind == Kind::messageAsync)
            texts.add (a.text);
    return texts;
}

std::optional<ScriptedPrompts::Answer> ScriptedPrompts::next (const Asked& asked)
{
    // Logged before the queue is checked, so an unscripted prompt shows up in asked() as well.
    log.push_back (asked);
    if (answers.empty())
    {
        // Marks the test as failed but does not stop it; the caller goes on and turns the nullopt
        // into its cancel value.
        ADD_FAILURE() << "Unscripted prompt: \"" << asked.title << "\" / \"" << asked.text << "\"";
        return std::nullopt;
    }
    // Taken off the queue before a drive function runs, so a prompt opened from inside that
    // function gets the following answer.
    auto a = std::move (answers.front());
    answers.pop_front();
    return a;
}

void ScriptedPrompts::showMessage (Prompts::Icon, const juce::String& title, const juce::String& text,
                                   const juce::String& buttonText, juce::Component*)
{
    log.push_back ({ Kind::message, title, text, juce::StringArray (buttonText) });
}

void ScriptedPrompts::showMessageAsync (Prompts::Icon, const juce::String& title, const juce::String& text,
                                        const juce::String& buttonText, juce::Component*)
{
    log.push_back ({ Kind::messageAsync, title, text, juce::StringArray (buttonText) });
}

bool ScriptedPrompts::askOkCancel (Prompts::Icon, const juce::String& title, const juce::String& text,
                                   const juce::String& okText, const juce::String& cancelText, juce::Component*)
{
    auto a = next ({ Kind::okCancel, title, text, juce::StringArray (okText, cancelText) });
    return a && a->code != 0;
}

int ScriptedPrompts::askYesNoCancel (Prompts::Icon, const juce::String& title, const juce::String& text,
                                     const juce::String& yesText, const juce::String& noText,
                                     const juce::String& cancelText, juce::Component*)
{
    auto a = next ({ Kind::yesNoCancel, title, text, juce::StringArray (yesText, noText, cancelText) });
    return a ? a->code : 0;
}

std::optional<juce::String> ScriptedPrompts::askText (const juce::String& title, const juce::String& text,
                                                      const juce::String& initialText, juce::Component*)
{
    auto a = next ({ Kind::text, title, text, juce::StringArray (initialText) });
    // Both an empty queue and an answer without text end as nullopt here.
    return a ? a->text : std::nullopt;
}

juce::File ScriptedPrompts::chooseFileToOpen (const juce::String& title, const juce::File&,
                                              const juce::String& patterns)
{
    // The file patterns are logged in the text field, where a test can check them.
    auto a = next ({ Kind::openFile, title, patterns, {} });
    return a ? a->file : juce::File();
}

juce::File ScriptedPrompts::browseForFileToSave (const juce::String& title, const juce::File&,
                                                 const juce::String& patterns, bool)
{
    auto a = next ({ Kind::saveFile, title, patterns, {} });
    return a ? a->file : juce::File();
}

juce::File ScriptedPrompts::chooseFolder (const juce::String& title, const juce::File&)
{
    auto a = next ({ Kind::folder, title, {}, {} });
    return a ? a->file : juce::File();
}

juce::StringArray ScriptedPrompts::menuItemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    // The flag makes the iterator descend into sub-menus.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        texts.add (it.getItem().text);
    return texts;
}

juce::StringArray ScriptedPrompts::buttonTexts (juce::Component& window)
{
    juce::StringArray texts;
    for (auto* child : window.getChildren())
    {
        // A button is not searched for children; other components are, at any depth.
        if (auto* button = dynamic_cast<juce::Button*> (child))
            texts.add (button->getButtonText());
        else
            texts.addArray (buttonTexts (*child));
    }
    return texts;
}

int ScriptedPrompts::showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    // Kept even when no answer is queued, so areas and logged menus stay in step.
    menuAreas.push_back (options.getTargetScreenArea());
    auto a = next ({ Kind::menu, {}, {}, menuItemTexts (menu) });
    return a ? a->code : 0;
}

int ScriptedPrompts::runAlertWindow (juce::AlertWindow& window)
{
    auto a = next ({ Kind::alertWindow, window.getName(), {}, buttonTexts (window) });
    if (! a)
        return 0;
    // A drive function wins over the code, and its return value becomes the modal result.
    return a->drive ? a->drive (window) : a->code;
}

int ScriptedPrompts::runDialog (juce::Component& content, const juce::String& title, juce::Colour, bool, bool)
{
    // Asked before next(), so a handled dialog leaves log and queue untouched; nullopt from the
    // handler falls through to the queue.
    if (dialogHandler != nullptr)
        if (const auto handled = dialogHandler (content))
            return *handled;

    auto a = next ({ Kind::dialog, title, {}, {} });
    if (! a)
        return 0;
    return a->drive ? a->drive (content) : a->code;
}
