#pragma once

namespace NsTaldo
{
    // The about box: program, version and maker; returns when it is closed.
    void showAboutBox();

    // The SysEx test window on the current unit's port; returns when it is closed.
    void showSysExTestWindow();
}
