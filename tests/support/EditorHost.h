#pragma once

#include "unitlink/Host.h"

namespace PlexaTest
{
    // The link's Host singleton as the editor fetches it. It cannot be rebuilt once deleted, so the
    // test run makes it once, with its settings file in a temporary folder of its own that lives as
    // long as the run. Message thread only.
    NsTaldo::Host& sharedTestHost();

    // Puts the shared Host's document back to the document it started with (factory document,
    // no user default) and the editor-wide values to their start values.
    void resetSharedTestHost();
}
