#include "upgrader/FirmwareUpgrade.h"

#include "shell/Platform.h"
#include "shell/Prompts.h"
#include "unitlink/Pacing.h"
#include "upgrader/FirmwareCatalogue.h"
#include "upgrader/FirmwareUpgradeComponent.h"
#include "upgrader/FlashTool.h"
#include "upgrader/ProductChooser.h"
#include "upgrader/UpgraderState.h"

namespace quorlax
{
    namespace FirmwareUpgradeEntry
    {
        // Set while an upgrade window is being opened or is open; cleared on every way out.
        class EntryGuard
        {
        public:
            EntryGuard()  { upgraderEntryGuard = true; }
            ~EntryGuard() { upgraderEntryGuard = false; }
            EntryGuard (const EntryGuard&) = delete;
            EntryGuard& operator= (const EntryGuard&) = delete;
        };

        // Which member of the product's family to upgrade: the chosen id, or 0 when cancelled.
        // A product without a family, or a family of one, is taken as it is.
        int chooseProduct (int productId)
        {
            const auto family = upgradeFamily (productId);
            if (family == 0)
                return productId;

            const auto codes = codesOfFamily (family);
            if (codes.size() <= 1)
                return productId;

            ProductChooser chooser (codes, productId);
            const auto choice = Prompts::get().runAlertWindow (chooser);
            if (choice <= 0 || choice > static_cast<int> (codes.size()))
                return 0;

            return codes[static_cast<size_t> (choice) - 1];
        }
    }

    int startFirmwareUpgrade (int productId, juce::Component*, bool askFirst, bool online)
    {
        if (upgraderEntryGuard)
            return 0;

        const FirmwareUpgradeEntry::EntryGuard guard;

        NsTaldo::osIndex = Platform::osIndex();

        if (askFirst && ! confirmUpgradeStart (productId, true))
            return 0;

        productId = FirmwareUpgradeEntry::chooseProduct (productId);
        if (productId <= 0)
            return 0;

        // The dialog is run by the prompt seam, which owns it and deletes it only after its modal
        // loop has returned; the window stays ours until then, so closing the dialog while a step
        // runs never deletes the window under that step.
        auto window = std::make_unique<FirmwareUpgradeComponent> (productId, online);
        const auto result = Prompts::get().runDialog (*window, "Firmware Upgrade", juce::Colours::lightgrey,
                                                      false, false);
        window->releaseUnits();
        window.reset();
        return result;
    }
}
