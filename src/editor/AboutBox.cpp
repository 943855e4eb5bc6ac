#include "editor/AboutBox.h"

// The about box and the SysEx test window come with their own work; until then they show nothing.
namespace NsTaldo
{
    void showAboutBox() {}
    void showSysExTestWindow() {}
}
