#include "upgrader/FirmwareCatalogue.h"

#include "shell/Prompts.h"

// Placeholder until the firmware catalogue is built: the family table, and the start box without
// the catalogue's headline.
namespace quorlax
{
    int upgradeFamily (int productId)
    {
        if (productId == 2056 || (productId >= 2067 && productId <= 2072))
            return 2056;

        if (productId == 2058 || (productId >= 2073 && productId <= 2078))
            return 2058;

        return 0;
    }

    bool confirmUpgradeStart (int, bool)
    {
        const juce::String warning = "\n* IMPORTANT WARNING! *\n\n"
                                     "FAILURE TO FOLLOW THESE INSTRUCTIONS COULD DAMAGE YOUR DEVICE!!\n\n"
                                     "- Connect ONLY the device you want to update\n"
                                     "- Make sure the power supply is connected (if any)\n"
                                     "- Connect device directly to computer (no hub)\n"
                                     "- Do not touch device during firmware update\n"
                                     "- Do not close command-line windows during update";

        return Prompts::get().askOkCancel (Prompts::Icon::InfoIcon, "Firmware Upgrader about to start", warning,
                                           "OK", "Cancel", nullptr);
    }
}
