#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace quorlax
{
    // What the Select step (step 4 of the upgrade window) reads and changes in the window and in
    // the upgrader's process-wide state. The upgrade window implements it over its own fields.
    class SelectStepWindow
    {
    public:
        virtual ~SelectStepWindow() = default;

        // The window's fields.
        virtual int foundProductId() const = 0;
        virtual juce::String unitPortName() const = 0;
        virtual float currentFirmwareVersion() const = 0;
        virtual bool isOnline() const = 0;
        virtual juce::ValueTree& catalogue() = 0;
        virtual juce::String& downloadedFirmwarePath() = 0;
        virtual bool& downloadIsTemporary() = 0;
        virtual int currentStep() const = 0;

        // Step state and title.
        virtual void setStep (int step) = 0;
        virtual void setBusy (bool busy) = 0;
        virtual void showStatus (const juce::String& text) = 0;
        virtual void disableStartAndEnter() = 0;

        // The MIDI handler, created when the window has none; its product code names the product
        // whose file names are accepted; loadFirmware reads an image into its buffer and keeps the
        // image's version (0 when unknown) for the Upgrade step to compare with the unit's.
        virtual void ensureMidiHandler() = 0;
        virtual int productCode() const = 0;
        virtual void loadFirmware (const juce::File& file, float imageVersion) = 0;

        // The Upgrade step, and the flashing tool's reset of a unit left in its bootloader.
        virtual int onUpgrade (int attempts) = 0;
        virtual int resetUnitInBootloader() = 0;

        // The upgrader's process-wide flags used here (auto mode is quorlax::autoMode).
        virtual bool toolMethod() const = 0;
        virtual bool batchMode() const = 0;
        virtual bool cancelRequested() const = 0;
        virtual void requestCancel() = 0;
        virtual bool& inBootloader() = 0;
        virtual bool& firmwareReady() = 0;
    };

    // Step 4, "Select Version" or "Load File": gets the firmware image that the Upgrade step writes,
    // from the catalogue or from a local file. The upgrade window owns one and runs it from its
    // onSelectFirmware; it is single-entry.
    class SelectFirmwareStep final
    {
    public:
        explicit SelectFirmwareStep (SelectStepWindow& window);

        // Runs the step; attempts must be positive. Returns 1 on success, 0 when refused or
        // cancelled in the flashing-tool branch, -1 when cancelled in the MIDI branch, or the
        // Upgrade step's result when it chains on in auto mode.
        int run (int attempts);

        // Stops a download in progress (the window's Escape or close); the step then goes on as
        // after a failed download.
        void cancelDownload() { stopRequested = true; }

        bool isRunning() const noexcept { return running; }

    private:
        enum class ChooserResult { ok, cancelled };

        int toolBranch();
        int toolFileChooser (juce::String& pending);
        int toolEnd (const juce::String& pending, bool warning, bool ready);
        int midiBranch();
        int midiFileChooser();
        int midiEnd (bool cancelled, bool upToDate);

        ChooserResult chooseVersion (juce::ValueTree& entry, juce::String& address);
        // Whether the chosen entry may be downloaded: a server is set, and the file name it gives
        // is safe and belongs to the product.
        juce::Result checkEntry (const juce::ValueTree& entry, const juce::String& address) const;
        juce::File chooseLocalFile();
        bool localFileMatches (const juce::File& file) const;
        bool shouldStopDownload() const;

        // Fetches the catalogue into the window's, off the message thread; fails with
        // fetchCancelledText when the user stopped it.
        juce::Result fetchCatalogue (int productId);

        SelectStepWindow& window;
        bool running = false;
        std::atomic<bool> stopRequested { false };

        JUCE_DECLARE_NON_COPYABLE (SelectFirmwareStep)
    };
}
