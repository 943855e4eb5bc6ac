#include "editor/DawMappingMenu.h"

#include "document/ActionKind.h"
#include "document/ControlEdits.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/FactoryTables.h"
#include "document/HostState.h"
#include "editor/EditorState.h"
#include "editor/MainComp.h"
#include "shell/Prompts.h"
#include "unitlink/Host.h"
#include "unitlink/SlotTables.h"

namespace NsTaldo
{
    void showDawMappingMenu()
    {
        if (theEditor != nullptr)
            theEditor->showDawMappingMenu();
    }

    namespace DawMappingMenu
    {
        void markSlotChanged (int slot)
        {
            if (isValidSlot (slot))
                slotChanged[(size_t) slot - 1] = true;
        }

        // A menu is waiting to open, or is open: further clicks open no second one.
        bool menuPosted = false;
        bool menuShown = false;

        // How far the menu keeps from the pointer that opened it, in pixels.
        constexpr int pointerClearance = 6;
    }

    juce::PopupMenu::Options dawMappingMenuOptions (juce::Point<int> click, juce::Point<int> pointer)
    {
        // The menu opens beside the smallest rectangle around both points, widened a little (below
        // it, or above it near the foot of the screen), so no item lies under either: a further
        // click in the same spot lands outside the menu and closes it instead of picking an item.
        return juce::PopupMenu::Options().withTargetScreenArea (juce::Rectangle<int> (click, pointer)
                                                                    .expanded (DawMappingMenu::pointerClearance));
    }

    void openDawMappingMenuAfterClick (const juce::MouseEvent& release)
    {
        // A mouse-up carries the buttons as they were before the release.
        if (! release.mods.isRightButtonDown() || release.eventComponent == nullptr
            || ! release.eventComponent->getLocalBounds().contains (release.getPosition())
            || DawMappingMenu::menuPosted)
            return;

        DawMappingMenu::menuPosted = true;
        const auto clickPoint = release.getScreenPosition();
        juce::MessageManager::callAsync ([clickPoint]
        {
            DawMappingMenu::menuPosted = false;
            if (theEditor != nullptr)
                theEditor->showDawMappingMenu (clickPoint);
        });
    }

    juce::PopupMenu MainComp::createDawMappingMenu()
    {
        juce::PopupMenu menu;
        menu.addItem (clearButtonItem, "Clear current button");
        menu.addItem (removeDawItem, "Remove current DAW");
        menu.addSeparator();
        menu.addItem (resetToUserDefaultItem, "Reset to user default");
        menu.addItem (resetCurrentItem, "Reset current to factory default");
        menu.addItem (resetAllItem, "Reset ALL to factory default");
        menu.addSeparator();
        menu.addItem (saveDawItem, "Save DAW mapping");
        menu.addItem (loadDawItem, "Load DAW mapping");
        return menu;
    }

    void MainComp::showDawMappingMenu()
    {
        showDawMappingMenu (juce::Desktop::getMousePosition());
    }

    void MainComp::showDawMappingMenu (juce::Point<int> click)
    {
        if (DawMappingMenu::menuShown)
            return;

        const juce::ScopedValueSetter<bool> shown (DawMappingMenu::menuShown, true);
        const int result = Prompts::get().showMenu (createDawMappingMenu(),
                                                    dawMappingMenuOptions (click, juce::Desktop::getMousePosition()));

        if (result != 0)
            runDawMappingItem (result);
    }

    void MainComp::runDawMappingItem (int item)
    {
        using namespace DawMappingMenu;

        if (editorHost == nullptr)
            return;

        auto document = editorHost->getDocument();

        switch (item)
        {
            case clearButtonItem:
            {
                if (selectedButton == nullptr)
                    return;

                if (! clearControl (document, selectedButton->controlId))
                    return;

                markSlotChanged (document.getCurrentSlot());
                refreshSlots();
                refreshAll();
                return;
            }

            case removeDawItem:
            {
                const int s = document.getCurrentSlot();
                document.getSlotTree (s, -1).setProperty (DocIds::current, 0, nullptr);

                const int model = unitModelIndex (currentProductId) + 1;

                if (model >= 1 && isValidSlot (s))
                    slotSignatures[(size_t) slotTableIndex (model, s)] = 0;

                const bool mainUnit = currentProductId == mainUnitProductId;

                if (mainUnit && isValidSlot (s))
                    slotDawNumbers[(size_t) s - 1] = 0;

                refreshSlots();
                refreshAll();

                // An extender's slot keeps its shared DAW, so whatever was waiting to be sent
                // still has to go; only the main unit's slot is left with nothing to send.
                if (mainUnit && isValidSlot (s))
                    slotChanged[(size_t) s - 1] = false;

                return;
            }

            case resetCurrentItem:
            {
                document.resetCurrentToFactory();
                controlsRewritten();
                refreshSlots();
                refreshAll();

                if (isValidDaw (editorHost->getDocument().getDawOfSlot (currentSlotNumber)))
                    markSlotChanged (editorHost->getDocument().getCurrentSlot());

                return;
            }

            case resetToUserDefaultItem:
            {
                // The handle taken above still refers to the document as it was before the reset.
                editorHost->getHostState().restoreState (false);
                controlsRewritten();
                refreshSlots();
                refreshAll();

                if (isValidDaw (document.getDawOfSlot (currentSlotNumber)))
                    markSlotChanged (editorHost->getDocument().getCurrentSlot());

                return;
            }

            case resetAllItem:
            {
                document.buildDefaultStore();
                document.resetAllToFactory (false);
                controlsRewritten();
                refreshSlots();
                refreshAll();

                for (int s = 1; s <= slotCount; ++s)
                    markSlotChanged (s);

                return;
            }

            case saveDawItem:
            {
                const auto file = Prompts::get().chooseFileToSave ("Save DAW mapping", {}, "*.taldom-daw", true);

                if (file == juce::File())
                    return;

                const auto result = editorHost->saveMappingFile (file, true);
                Prompts::showMessage ({}, result.wasOk() ? juce::String ("DAW Mapping Saved Successfully!")
                                                         : "Error: " + result.getErrorMessage());
                return;
            }

            case loadDawItem:
            {
                const auto file = Prompts::get().chooseFileToOpen ("Load DAW mapping", {}, "*.taldom-daw");

                if (file == juce::File())
                    return;

                // The Host's load refuses a file that holds no single DAW and then changes nothing.
                const auto result = editorHost->loadMappingFile (file, true);
                controlsRewritten();
                refreshSlots();
                refreshAll();
                Prompts::showMessage ({}, result.wasOk() ? juce::String ("DAW Mapping Load Succeeded!")
                                                         : "Error: " + result.getErrorMessage());
                return;
            }

            default:
                return;
        }
    }
}
