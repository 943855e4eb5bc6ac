#include "editor/DawMappingMenu.h"

#include "editor/EditorState.h"
#include "editor/MainComp.h"

namespace NsTaldo
{
    void showDawMappingMenu()
    {
        if (theEditor != nullptr)
            theEditor->showDawMappingMenu();
    }

    // The menu's items come with their own work; until then a right click opens nothing.
    void MainComp::showDawMappingMenu() {}
}
