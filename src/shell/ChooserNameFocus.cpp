#include "shell/ChooserNameFocus.h"

namespace
{
    constexpr int checkIntervalMs = 20;

    // The focus is given while the chooser opens, never later: a person who has already clicked
    // somewhere in it keeps the focus where it went.
    constexpr int checksWhileOpening = 100;

    juce::FileBrowserComponent* findBrowser (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child))
                return browser;

            if (auto* found = findBrowser (*child))
                return found;
        }

        return nullptr;
    }
}

ChooserNameFocus::ChooserNameFocus() : ticksLeft (checksWhileOpening)
{
    startTimer (checkIntervalMs);
}

ChooserNameFocus::~ChooserNameFocus()
{
    stopTimer();
}

juce::TextEditor* ChooserNameFocus::findNameField (juce::Component* dialog)
{
    if (dynamic_cast<juce::FileChooserDialogBox*> (dialog) == nullptr)
        return nullptr;

    auto* browser = findBrowser (*dialog);

    if (browser == nullptr)
        return nullptr;

    // The browser's one text field of its own is the file name (the folder box is a combo box).
    for (auto* child : browser->getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field->isReadOnly() ? nullptr : field;

    return nullptr;
}

void ChooserNameFocus::timerCallback()
{
    if (--ticksLeft < 0)
    {
        stopTimer();
        return;
    }

    auto* dialog = juce::Component::getCurrentlyModalComponent();
    auto* field = findNameField (dialog);

    if (field == nullptr || ! field->isShowing())
        return;

    // The dialog takes no focus of its own: when the display gives its window the focus (later
    // than this, on X), JUCE then leaves the focus in the field instead of moving it to the dialog.
    dialog->setWantsKeyboardFocus (false);
    field->setExplicitFocusOrder (1);
    field->grabKeyboardFocus();

    if (field->hasKeyboardFocus (false))
        stopTimer();
}
