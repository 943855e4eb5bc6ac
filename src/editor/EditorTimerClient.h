#pragma once

#include "unitlink/ConnectionTimer.h"

namespace NsTaldo
{
    // How the connection timer reaches the editor and the firmware upgrader: through the editor's
    // free functions (which do nothing while no editor exists) and the upgrader's entry. One per
    // process, never deleted, like the timer it is handed to.
    TimerClient& editorTimerClient();
}
