#pragma once

// Stops every request to the firmware server that still runs and waits up to timeoutMs for them
// to end; true when none is left. The upgrader, which makes those requests, defines it.
bool stopServerWorkAndWait (int timeoutMs);
