#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace NsTaldo
{
    // What the connection timer needs of the program above the link: the window title, the slot
    // a unit switched to, the slot view, and the firmware upgrader that the firmware button runs.
    // The editor hands its own when it starts the timer.
    class TimerClient
    {
    public:
        virtual ~TimerClient() = default;

        // The product and version texts of the window title.
        virtual juce::String productName() const = 0;
        virtual juce::String versionText() const = 0;

        virtual void setWindowTitle (const juce::String& title) = 0;

        // A unit reported a switch to slot (1..3).
        virtual void selectSlotFromUnit (int slot) = 0;

        // A unit's fader-lock report changed what the slots show.
        virtual void refreshSlots() = 0;

        // Runs the firmware upgrader for the product, centred on the editor; returns when its
        // window has closed.
        virtual void runFirmwareUpgrade (int productId, juce::Component* editor) = 0;
    };

    // Drives the unit link on the message thread: at every tick it notices changes of the MIDI
    // output list, writes the window title, reconnects the units' port pairs, sends the handshake,
    // passes the units' slot switches and fader-lock reports on, syncs changed slots to every
    // connected unit and carries out a request to store the user default. One per process, never
    // deleted.
    class MyTimer final : public juce::Timer
    {
    public:
        MyTimer() = default;
        ~MyTimer() override;

        void timerCallback() override;

        // One tick; the timer is stopped while it runs and restarted at its end.
        void tick();

        // Next tick after this many ms while a slot is changed or pending, else after the idle one.
        const int activeIntervalMs = 2000;
        const int idleIntervalMs = 500;

        // The interval the timer was last (re)started with; -1 while it is stopped.
        int getRestartIntervalMs() const noexcept { return restartIntervalMs; }

        // Starts the timer: the next tick comes after intervalMs.
        void restart (int intervalMs);

        // Tests schedule the ticks themselves: while a scheduler is installed the timer never runs
        // on real time; each restart hands the scheduler its interval instead (-1 for a stop).
        // Installing one stops the real timer and hands it the pending interval; an empty function
        // goes back to real time for the restarts that follow.
        using Scheduler = std::function<void (int intervalMs)>;
        static void setTickScheduler (Scheduler scheduler);

    private:
        void stop();

        int restartIntervalMs = -1;

        JUCE_DECLARE_NON_COPYABLE (MyTimer)
    };

    // Creates the one connection timer of the process, on first call, and starts it so that its
    // first tick comes on the next turn of the message loop; the timer reaches the editor and the
    // upgrader only through the client, which must live as long as the process. Later calls do
    // nothing: one timer per process, never deleted. Called by the editor's mixer section.
    void startConnectionTimer (TimerClient& client);

    // The process's connection timer; null until startConnectionTimer ran.
    MyTimer* connectionTimer();

    // Encodes the changed slots that are not pending yet and offers every pending slot to each
    // unit found among the MIDI outputs. Called by the tick only.
    void syncChangedSlots();

    // The editor's "FIRMWARE UPGRADE" click: pauses the link, runs the firmware upgrader for the
    // current product centred on the editor, then resumes the link. Does nothing while a send or a
    // tick of the connection timer is running, or while an earlier click is still being handled.
    void firmwareUpgradeFromEditor (juce::Component* editor);
}
