#pragma once

#include "editor/ButtonSection.h"
#include "editor/DistinctTabComp.h"
#include "editor/FuncPage.h"
#include "editor/HotkeyPage.h"
#include "editor/MidiPage.h"
#include "editor/MixerSection.h"
#include "editor/MyTabComp.h"
#include "editor/ProdLogo.h"
#include "editor/QuorlaxLogo.h"

#include <memory>

namespace NsTaldo
{
    // The mapping editor: the one page of the program's window. For the unit model chosen in its
    // header it shows the unit's controls (left) and the detail pages of the selected control
    // (right), with the file, user-default and firmware buttons below.
    class MainComp final : public juce::Component,
                           public juce::Button::Listener,
                           public juce::ComboBox::Listener
    {
    public:
        explicit MainComp (int productId);
        ~MainComp() override;

        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void resized() override;
        void buttonClicked (juce::Button*) override;
        void comboBoxChanged (juce::ComboBox*) override;

        // Shows the left tabs that the model has (BUTTON FUNCTIONS for the main unit only), and
        // makes the model current in the chooser and the document.
        bool updateModelTabs (int productId);

        // Selection and refresh.
        void clearSelection();
        void selectButton (MappableButton* button);
        bool updateDetailTabs (int controlId);
        void refreshAll();
        void refreshSlots();

        // The function page enables exactly the functions that no control of the current slot
        // holds. Every edit or rewrite of the document (heard through the door's observer) and
        // every reload of the list makes a count due; the refreshes that end each user action
        // (refreshSlots, refreshAll) then count once, here.
        void countTakenFunctionsWhenDue();

        // The hotkey and MIDI pages take edits only while the current slot has a DAW.
        void enableEditPages();

        // The right-click menu of the backgrounds, opened beside the pointer (and beside the point
        // of the click that opened it); carries out the chosen item before it returns.
        void showDawMappingMenu();
        void showDawMappingMenu (juce::Point<int> click);

        // Item ids of the DAW mapping menu.
        enum DawMappingItem
        {
            clearButtonItem = 1,
            removeDawItem = 2,
            resetCurrentItem = 3,
            resetToUserDefaultItem = 4,
            saveDawItem = 5,
            loadDawItem = 6,
            resetAllItem = 7
        };

        static juce::PopupMenu createDawMappingMenu();
        void runDawMappingItem (int item);
        void refreshMidiChooser (MappableButton* button, juce::ComboBox* chooser);
        void firmwareUpgradeClicked();

        // "Taldo-M/X Plexa V1.26", with the processor family when there is one.
        static juce::String windowTitle();

        std::unique_ptr<juce::ComboBox> modelChooser;
        MyTabComp generalTabs;
        MixerSection mixerSection;
        FuncSection funcSection;
        DistinctTabComp detailTabs;
        std::unique_ptr<FuncPage> funcPage;
        HotkeyPage hotkeyPage;
        MidiPage midiPage;
        juce::TooltipWindow tooltipWindow { nullptr, 700 };
        juce::Image logoImage;
        juce::Image productImage;
        QuorlaxLogo quorlaxLogo;
        ProdLogo prodLogo;
        std::unique_ptr<juce::TextButton> firmwareButton, userDefaultButton, faderButton, connectButton,
                                          sendButton, saveFileButton, loadFileButton;

    private:
        void selectControl (MappableButton& button);
        void countTakenFunctions();

        // A selected control that the shown model does not have is selected no more: no page
        // offers to edit it.
        void dropSelectionTheModelLacks();
        void sendDataClicked();
        void saveFileClicked();
        void loadFileClicked();

        bool takenFunctionsDue = true;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComp)
    };
}
