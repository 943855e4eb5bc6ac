#include "upgrader/FirmwareUpgradeComponent.h"
#include "upgrader/FlashTool.h"
#include "upgrader/SelectFirmwareStep.h"
#include "upgrader/UpgraderState.h"

// Step 4 of the upgrade window: the Select step run over the window's own fields and the
// upgrader's process-wide state.
namespace quorlax
{
    namespace SelectFirmwareWindowStepImpl
    {
        // One Select step at a time (only one upgrade window exists).
        bool stepRunning = false;

        class WindowSite final : public SelectStepWindow
        {
        public:
            explicit WindowSite (FirmwareUpgradeComponent& w) : window (w) {}

            int foundProductId() const override { return window.foundProductId; }
            juce::String unitPortName() const override { return window.unitPortName; }
            float currentFirmwareVersion() const override { return window.currentFirmwareVersion; }
            bool isOnline() const override { return window.online; }
            juce::ValueTree& catalogue() override { return window.catalogue; }
            juce::String& downloadedFirmwarePath() override { return window.downloadedFirmwarePath; }
            bool& downloadIsTemporary() override { return window.downloadIsTemporary; }
            int currentStep() const override { return window.getCurrentStep(); }

            void setStep (int step) override { window.setStep (step); }
            void setBusy (bool busy) override { window.setBusy (busy); }
            void showStatus (const juce::String& text) override { window.showStatus (text); }

            void disableStartAndEnter() override
            {
                window.getStepButton (0).setEnabled (false);
                window.getStepButton (1).setEnabled (false);
            }

            void ensureMidiHandler() override
            {
                // File names are checked against the handler's product, which must be the one the
                // latest Start found. On the flashing-tool path the handler holds no ports, so one
                // made for an earlier unit of this window is simply replaced.
                const bool madeForAnotherUnit = window.midiHandler != nullptr && quorlax::toolMethod
                                                && window.midiHandler->getProductCode() != window.productId;

                if (window.midiHandler == nullptr || madeForAnotherUnit)
                    window.midiHandler = std::make_unique<FirmwareUpgradeComponent::MidiInputHandler> (window, window.productId);
            }

            int productCode() const override
            {
                return window.midiHandler != nullptr ? window.midiHandler->getProductCode() : window.productId;
            }

            void loadFirmware (const juce::File& file, float imageVersion) override
            {
                window.loadedFirmwareVersion = imageVersion;
                ensureMidiHandler();
                window.midiHandler->loadFirmware (file);
            }

            int onUpgrade (int attempts) override
            {
                // The step's last act: it has ended, so the Select step of the next unit, which the
                // Upgrade step starts in batch mode, may run.
                stepRunning = false;
                return window.onUpgrade (attempts);
            }
            int resetUnitInBootloader() override { return runFlashTool ("reset", "524288", {}, "0x60010000", "3"); }

            bool toolMethod() const override { return quorlax::toolMethod; }
            bool batchMode() const override { return quorlax::batchMode; }
            bool cancelRequested() const override { return quorlax::cancelRequested; }
            void requestCancel() override { quorlax::cancelRequested = true; }
            bool& inBootloader() override { return quorlax::inBootloader; }
            bool& firmwareReady() override { return quorlax::firmwareReady; }

        private:
            FirmwareUpgradeComponent& window;
        };
    }

    int FirmwareUpgradeComponent::onSelectFirmware (int attempts)
    {
        using namespace SelectFirmwareWindowStepImpl;

        if (stepRunning)
            return 0;

        WindowSite site (*this);
        SelectFirmwareStep step (site);

        stepRunning = true;
        const auto result = step.run (attempts);
        stepRunning = false;
        return result;
    }
}
