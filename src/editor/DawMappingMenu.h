#pragma once

namespace NsTaldo
{
    // The editor's DAW mapping menu (right click on a background); nothing while no editor exists.
    void showDawMappingMenu();
}
