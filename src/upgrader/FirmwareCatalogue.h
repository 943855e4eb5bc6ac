#pragma once

#include "upgrader/FirmwareServer.h"

#include <juce_data_structures/juce_data_structures.h>

// The maker's firmware catalogue: the server check, the catalogue fetch, version numbers of
// catalogue texts and port names, the product families that share catalogue entries, and the
// confirmation shown before the upgrade window opens. The server check and the catalogue fetch
// may run on any thread (a ServerJob's); the rest is message thread only.
namespace quorlax
{
    // The image that the Upgrade step programs through the flashing tool; empty at start-up.
    extern juce::String firmwarePath;

    // Set by the Select step when the unit is not older than the catalogue's first entry but older
    // than its newest; the version chooser then waits for the user even in auto mode.
    extern bool newerReleaseAvailable;

    // True when the server answers the address with a status from 200 to 304 (up to 3 tries).
    // A cancel through stop ends it with false.
    bool isServerAvailable (const juce::URL& url, ServerCancel* stop = nullptr);

    // "firmware-special.xml" for the products that have their own catalogue, else "firmware.xml".
    juce::String catalogueFileName (int productId);

    // Reads the catalogue for the product into catalogue, keeping only the product's entries in
    // their order. Fails with the texts the Select step shows.
    juce::Result fetchFirmwareCatalogue (int productId, juce::ValueTree& catalogue, ServerCancel* stop = nullptr);

    // The same on a job of its own (ServerJob), while the message loop keeps running; shouldStop
    // answering true stops it and it fails at once with fetchCancelledText, leaving the catalogue
    // empty; a stop asked for before it starts keeps it from reaching the server at all.
    juce::Result fetchFirmwareCatalogueInBackground (int productId, juce::ValueTree& catalogue,
                                                     const std::function<bool()>& shouldStop);

    extern const char* const fetchCancelledText;

    // The version in a text: the first ".", one character before it and three after it, read as a
    // decimal number ("1.234" gives 1.234, "10.01" gives 0.01, "fw_2.07.bin" gives 2.07); 0 when
    // there is no "." or the text begins with it.
    float versionFromName (const juce::String& text);

    // A version in thousandths, rounded: versions are compared this way, never as raw floats.
    long versionThousandths (float version);

    // The family whose catalogue entries a product uses: 2056 or 2058, 0 for none.
    int upgradeFamily (int productId);

    // The fw of the catalogue's newest entry (the first of equal versions); empty without entries.
    juce::String newestFirmwarePath (const juce::ValueTree& catalogue);

    // Asks before the upgrade window opens, naming the catalogue's release when online. A catalogue
    // read that takes more than a moment shows a box in which the user can skip it. True for OK.
    bool confirmUpgradeStart (int productId, bool online);
}
