#include "unitlink/LinkState.h"

namespace NsTaldo
{
    bool sendInProgress = false;
    std::array<bool, 3> slotPendingSend {};
    bool linkEnabled = true;
    bool storeRequested = false;
}
