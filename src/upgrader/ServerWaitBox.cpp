/*
 * Shows a label and a button while a 50 ms timer polls the caller's predicate; whichever comes
 * first, a true result or a button press, closes the enclosing dialog.
 */
#include "upgrader/ServerWaitBox.h"

namespace quorlax
{
    ServerWaitBox::ServerWaitBox (const juce::String& text, const juce::String& buttonText, std::function<bool()> isFinished)
        : button (buttonText), finished (std::move (isFinished))
    {
        message.setText (text, juce::dontSendNotification);
        message.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (message);

        button.addListener (this);
        addAndMakeVisible (button);

        setSize (360, 110);
        startTimer (50);
    }

    ServerWaitBox::~ServerWaitBox()
    {
        button.removeListener (this);
    }

    void ServerWaitBox::resized()
    {
        const int w = getWidth();
        message.setBounds (10, 14, w - 20, 40);
        // At the constructor's 360 by 110 the button sits at x 130, y 68, below the label, which
        // ends at y 54.
        button.setBounds ((w - 100) / 2, getHeight() - 42, 100, 26);
    }

    void ServerWaitBox::buttonClicked (juce::Button* pressed)
    {
        if (pressed != &button)
            return;

        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->closeButtonPressed();
    }

    void ServerWaitBox::timerCallback()
    {
        // An empty predicate counts as not finished, so the box then stays until it is closed by
        // hand.
        if (! isFinished())
            return;

        // Stopped first, so no later tick asks the dialog to end again.
        stopTimer();
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (1);
    }
}
