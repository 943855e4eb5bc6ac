#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quorlax
{
    // The content of a small modal box shown while a request to the firmware server runs, with a
    // line of text and one button. It ends its dialog's modal state with 1 once finished() holds,
    // and with 0 when the user presses the button or Escape (the dialog's close).
    class ServerWaitBox final : public juce::Component,
                                private juce::Button::Listener,
                                private juce::Timer
    {
    public:
        ServerWaitBox (const juce::String& text, const juce::String& buttonText, std::function<bool()> finished);
        ~ServerWaitBox() override;

        void resized() override;

        juce::TextButton& getButton() noexcept { return button; }
        juce::String getText() const { return message.getText(); }

        // Whether the work the box waits for has finished.
        bool isFinished() const { return finished != nullptr && finished(); }

    private:
        void buttonClicked (juce::Button* pressed) override;
        void timerCallback() override;

        juce::Label message;
        juce::TextButton button;
        std::function<bool()> finished;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ServerWaitBox)
    };
}
