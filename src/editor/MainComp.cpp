/*
 * Builds the editor page, lays it out, and turns clicks, keys and model choices into work on the
 * document and the unit. The constructor sets up the tabs, buttons and listeners, and its queued
 * model choice then reaches comboBoxChanged, which sets the product id, the picture and the tabs
 * before refreshing slots and pages. Button clicks part in buttonClicked: unit controls go to the
 * selection code, the other buttons to their own handlers. Product id, selection, drag state and
 * host are shared outside the class, so the destructor withdraws what points back here.
 */
#include "editor/MainComp.h"

#include "document/ControlEdits.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "editor/AboutBox.h"
#include "editor/DawMappingMenu.h"
#include "editor/DeviceSelectComponent.h"
#include "editor/EditorConstants.h"
#include "editor/EditorState.h"
#include "editor/SysexTestWindow.h"
#include "shell/MessageLoop.h"
#include "shell/Prompts.h"
#include "shell/Resources.h"
#include "unitlink/ConnectionTimer.h"
#include "unitlink/CpuFamily.h"
#include "unitlink/Host.h"
#include "unitlink/LinkState.h"
#include "unitlink/LinkPorts.h"
#include "unitlink/SendMapping.h"
#include "unitlink/SlotEncoder.h"
#include "unitlink/WindowTitle.h"

namespace NsTaldo
{
    namespace MainCompLayout
    {
        // unitModelIndex gives a negative number for an id that no model has; 0 is the first
        // model, so it counts as supported.
        bool isSupportedUnit (int productId)
        {
            return unitModelIndex (productId) >= 0;
        }

        // Any id other than the main unit's gets the second picture, an unknown one too.
        juce::String productPictureName (int productId)
        {
            return productId == mainUnitProductId ? "taldo-m.png" : "taldo-x.png";
        }

        // Shared by the constructor and updateModelTabs, so the tab carries the same name when it
        // is put back.
        constexpr const char* buttonFunctionsTabName = "BUTTON FUNCTIONS";
    }

    // resized() uses the chooser and all seven text buttons without null checks, so nothing here
    // may give the component a size before they are made.
    MainComp::MainComp (int productId)
    {
        using namespace MainCompLayout;

        logoImage = loadAssetImage ("quorlax/Quorlax Logo.png");
        // resized() places the header by this picture's width. A later model choice changes only
        // what prodLogo shows, not productImage.
        productImage = loadAssetImage ("taldo-m.png");
        // Overrides the 700 ms given where the member is declared: tips appear at once.
        tooltipWindow.setMillisecondsBeforeTipAppears (0);

        theEditor = this;

        // Whichever road an edit of a control took, the function list is counted again at the end
        // of the action.
        setControlEditObserver ([this] { takenFunctionsDue = true; });

        // The id passed in is only a fallback: a supported current id is kept.
        if (! isSupportedUnit (currentProductId))
            currentProductId = productId;

        // Selection and drag state live outside this object, so values from before this editor are
        // dropped first.
        selectedButton = nullptr;
        resetDragState();

        for (auto& name : programValueNames)
            name = "---";

        addAndMakeVisible (quorlaxLogo);
        quorlaxLogo.setImage (logoImage);
        quorlaxLogo.setTooltip ("About..");
        addAndMakeVisible (prodLogo);
        prodLogo.setImage (productImage);

        modelChooser = std::make_unique<juce::ComboBox> (juce::String());
        addAndMakeVisible (*modelChooser);
        modelChooser->addListener (this);

        // Item ids start at 1 because a JUCE combo box keeps 0 for "nothing selected".
        // updateModelTabs selects by the same rule, index + 1.
        for (int i = 0; i < modelCount; ++i)
            modelChooser->addItem (unitModelNames[(size_t) i], i + 1);

        // The chooser's notification comes on the message loop and fills the editor then.
        modelChooser->setSelectedItemIndex (juce::jmax (0, unitModelIndex (currentProductId)), juce::sendNotificationAsync);

        addAndMakeVisible (detailTabs);
        addAndMakeVisible (generalTabs);

        generalTabs.setTabBarDepth (27);
        generalTabs.setOutline (1);
        generalTabs.setIndent (2);
        generalTabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (outlineColour));
        generalTabs.setColour (juce::TabbedComponent::backgroundColourId, juce::Colour (editorBackgroundColour));
        // The false tells the tab component not to delete the page when its tab goes: the pages
        // are members of this class.
        generalTabs.addTab ("GENERAL SETTINGS", juce::Colour (generalTabColour), &mixerSection, false, 0);
        generalTabs.addTab (buttonFunctionsTabName, juce::Colour (buttonFunctionsTabColour), &funcSection, false);
        generalTabs.setCurrentTabIndex (0, true);

        detailTabs.setTabBarDepth (27);
        detailTabs.setOutline (1);
        detailTabs.setIndent (1);
        detailTabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (outlineColour));
        funcPage = std::make_unique<FuncPage>();
        detailTabs.addTab ("FUNCTION", juce::Colour (tabColours[0]), funcPage.get(), false, 0);
        detailTabs.addTab ("MIDI", juce::Colour (tabColours[0]), &midiPage, false);

        for (auto* page : { (juce::Component*) funcPage.get(), (juce::Component*) &hotkeyPage, (juce::Component*) &midiPage })
            page->setColour (juce::TextButton::buttonColourId, juce::Colour (controlColour));

        auto makeButton = [this] (std::unique_ptr<juce::TextButton>& b, const char* text)
        {
            b = std::make_unique<juce::TextButton> (text);
            addAndMakeVisible (*b);
            b->setColour (juce::TextButton::buttonColourId, juce::Colour (controlColour));
            b->addListener (this);
        };

        makeButton (firmwareButton, "FIRMWARE UPGRADE");
        makeButton (userDefaultButton, "SAVE AS USER DEFAULT");
        makeButton (faderButton, "FADER UNLOCKED");
        makeButton (connectButton, "CONNECT");
        makeButton (sendButton, "SEND DATA");
        makeButton (saveFileButton, "SAVE FILE");
        makeButton (loadFileButton, "LOAD FILE");

        // Only direct children of the unit control kind are listened to here, so clicks on slot
        // buttons and layer toggles do not arrive through this loop.
        for (auto* child : mixerSection.getChildren())
            if (auto* b = dynamic_cast<MappableButton*> (child); b != nullptr && b->buttonKind == MappableButton::unitControlKind)
                b->addListener (this);

        for (auto& b : funcSection.buttonSection->buttons)
            b->addListener (this);

        // Hidden at the start, yet resized() still gives these three their places, so showing one
        // needs no new layout.
        faderButton->setVisible (false);
        connectButton->setVisible (false);
        sendButton->setVisible (false);
        saveFileButton->setVisible (true);
        loadFileButton->setVisible (true);
    }

    MainComp::~MainComp()
    {
        // The observer holds a pointer to this object, so it goes first: an edit reported later
        // would write into a destroyed editor.
        setControlEditObserver ({});
        theEditor = nullptr;
        selectedButton = nullptr;
        resetDragState();
        disableLink();

        // The tab panels only show the pages; they must let go of them before the pages go.
        detailTabs.clearTabs();
        generalTabs.clearTabs();
        modelChooser->removeListener (this);
    }

    juce::String MainComp::windowTitle()
    {
        return windowTitleText ({}, productNameText, "V" + appVersionText);
    }

    void MainComp::mouseUp (const juce::MouseEvent& e)
    {
        openDawMappingMenuAfterClick (e);
    }

    void MainComp::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (editorBackgroundColour));
    }

    bool MainComp::keyPressed (const juce::KeyPress& key)
    {
        // The flags are compared whole, so Ctrl+Shift+1 does not count as Ctrl+1. Mouse buttons
        // are masked out because one held down would spoil the match.
        const auto mods = key.getModifiers().withoutMouseButtons().getRawFlags();
        // Upper case makes the letter shortcuts match whichever case the key code arrives in.
        const auto code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
        constexpr int ctrl = juce::ModifierKeys::ctrlModifier;

        if (mods == 0 && code == 'I')
        {
            Prompts::showMessage ({}, "CPU model: " + cpuFamilyName() + "\n\n" + cpuModelText());
        }
        else if (mods == ctrl && code == '1')
        {
            generalTabs.setCurrentTabIndex (0, true);
        }
        else if (mods == ctrl && code == '2')
        {
            generalTabs.setCurrentTabIndex (1, true);
        }
        else if (mods == ctrl && code == 'Q')
        {
            MessageLoop::stop();
        }
        else if (mods == (ctrl | juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier) && code == 'M')
        {
            runSysexTestWindow();
        }

        // No key is consumed here: the parents and the window see every key too.
        return juce::Component::keyPressed (key);
    }

    void MainComp::resized()
    {
        // Before the page sits in a window it is its own top-level component, and there is nothing
        // else to size. Inside one, each layout puts the window back to its fixed size; setting an
        // unchanged size triggers no further resize, so this settles.
        if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        {
            top->setSize (editorWindowWidth, editorWindowHeight);
            top->setName (windowTitle());
        }

        // Centres the picture in a width of 650, plus the 8 pixel margin: a picture 250 wide gives
        // (650 - 250) / 2 + 8 = 208.
        const int x0 = (650 - productImage.getWidth()) / 2 + 8;
        auto area = getLocalBounds().reduced (8);
        auto top = area.removeFromTop (42);
        const auto left = top.removeFromLeft (juce::jmin (x0, top.getWidth()));

        quorlaxLogo.setBounds (left.getX(), left.getY(), juce::jmin (100, left.getWidth()), juce::jmin (28, top.getHeight()));
        prodLogo.setBounds (productImage.getBounds().translated (top.getX(), top.getY()));
        // Placed by fixed coordinates, independent of the strips cut from the area.
        modelChooser->setBounds (640, 14, 170, 28);

        auto bottom = area.removeFromBottom (31);
        // The 27 is the tab bar depth set in the constructor, so the page under the left tabs
        // comes out square. An area of 900 by 627 gives w = 600 and leaves 300 for the detail
        // tabs. The jmin keeps a narrow area from being overdrawn.
        const int w = juce::jmin (area.getWidth(), area.getHeight() - 27);
        generalTabs.setBounds (area.removeFromLeft (w).reduced (2));
        detailTabs.setBounds (area.reduced (2));

        // Each call cuts from what the earlier ones left, so the order is the layout: from the
        // right edge inwards come load, save, user default, send, connect and fader.
        firmwareButton->setBounds (bottom.removeFromLeft (140).reduced (4));
        loadFileButton->setBounds (bottom.removeFromRight (89).reduced (4));
        saveFileButton->setBounds (bottom.removeFromRight (89).reduced (4));
        userDefaultButton->setBounds (bottom.removeFromRight (160).reduced (4));
        sendButton->setBounds (bottom.removeFromRight (89).reduced (4));
        connectButton->setBounds (bottom.removeFromRight (89).reduced (4));
        faderButton->setBounds (bottom.removeFromRight (89).reduced (4));
    }

    void MainComp::buttonClicked (juce::Button* button)
    {
        // Mapping buttons are handled first and always end here, so one of another kind is ignored
        // and never compared with the text buttons.
        if (auto* b = dynamic_cast<MappableButton*> (button))
        {
            if (b->buttonKind == MappableButton::unitControlKind)
                selectControl (*b);

            return;
        }

        // The user default button only raises storeRequested; no storing happens in this handler.
        if (button == firmwareButton.get())          firmwareUpgradeClicked();
        else if (button == userDefaultButton.get())  storeRequested = true;
        else if (button == connectButton.get())      chooseSendTarget (this);
        else if (button == sendButton.get())         sendDataClicked();
        else if (button == saveFileButton.get())     saveFileClicked();
        else if (button == loadFileButton.get())     loadFileClicked();
    }

    void MainComp::firmwareUpgradeClicked()
    {
        firmwareUpgradeFromEditor (this);
    }

    void MainComp::sendDataClicked()
    {
        // A click during a running send is dropped without a message.
        if (sendInProgress)
            return;

        // The send carries the slot images as last encoded: bring the changed slots into them first.
        for (int m = 1; m <= modelCount; ++m)
            encodeSlotData (m);

        // Starts all false, so a slot that the send does not report keeps its changed mark. The
        // marks are cleared per slot whatever the overall result, so a send that fails partway
        // still clears the slots it delivered.
        SlotBools delivered {};
        const auto result = sendMappingToDevice (currentProductId, &delivered);

        // Only the slots the unit now holds lose their changed mark; the others wait for the link.
        for (size_t i = 0; i < delivered.size(); ++i)
            if (delivered[i])
                slotChanged[i] = false;

        Prompts::showMessageAsync ("Send Mapping", result.wasOk() ? juce::String ("Done!") : result.getErrorMessage(),
                                   Prompts::Icon::WarningIcon);
    }

    void MainComp::saveFileClicked()
    {
        const juce::String title ("Save Mappings");
        const auto file = Prompts::get().chooseFileToSave (title, {}, "*.plexa", true);

        // A cancelled chooser returns an empty File, which ends the action quietly.
        if (file == juce::File() || editorHost == nullptr)
            return;

        const auto result = editorHost->saveMappingFile (file, false);
        Prompts::showMessage ({}, result.wasOk() ? title + " successfully!" : "Error: " + result.getErrorMessage());
    }

    void MainComp::loadFileClicked()
    {
        const juce::String title ("Load Mappings");
        const auto file = Prompts::get().chooseFileToOpen (title, {}, "*.plexa");

        if (file == juce::File() || editorHost == nullptr)
            return;

        const auto result = editorHost->loadMappingFile (file, false);
        // Runs after a failed load too, so the page shows whatever the document now holds.
        // refreshSlots must precede refreshAll: it writes the slots' DAW numbers into the state
        // tree, which the pages then read.
        controlsRewritten();
        refreshSlots();
        refreshAll();
        Prompts::showMessage ({}, result.wasOk() ? title + " successfully!" : "Error: " + result.getErrorMessage());
    }

    void MainComp::comboBoxChanged (juce::ComboBox* box)
    {
        if (box != modelChooser.get())
            return;

        const int index = modelChooser->getSelectedItemIndex();

        // A chooser without a selection names no model: nothing changes.
        if (index < 0 || index >= modelCount)
            return;

        // Must be set before updateModelTabs, which decides the tabs from its argument but takes
        // the model number from this variable.
        currentProductId = unitProductIds[(size_t) index];
        prodLogo.setImage (loadAssetImage (MainCompLayout::productPictureName (currentProductId)));
        updateModelTabs (currentProductId);
        refreshSlots();
        refreshAll();
        repaint();
    }

    // Adds or removes the second tab on the bar alone. generalTabs keeps funcSection as its page
    // at index 1, so a tab put back finds its page again.
    bool MainComp::updateModelTabs (int productId)
    {
        auto& bar = generalTabs.getTabbedButtonBar();

        if (productId == mainUnitProductId)
        {
            // Without this check, going from main unit to main unit would add a second tab of the
            // same name.
            if (bar.getNumTabs() <= 1)
                bar.addTab (MainCompLayout::buttonFunctionsTabName, juce::Colour (buttonFunctionsTabColour), 1);
        }
        else
        {
            // Read before the removal, which can change the current tab. If the removed tab was
            // showing, the first one takes over; otherwise the shown tab stays.
            const int shown = bar.getCurrentTabIndex();
            bar.removeTab (1);
            generalTabs.setCurrentTabIndex (shown == 1 ? 0 : shown, true);
        }

        // Models count from 1 here: index 0 gives 1, and an unknown id gives -1 + 1 = 0, which
        // skips the update below.
        const int model = unitModelIndex (currentProductId) + 1;

        if (model >= 1)
        {
            // Silent, since a notification would come back through comboBoxChanged, which calls
            // this method.
            modelChooser->setSelectedId (model, juce::dontSendNotification);

            if (editorHost != nullptr)
                editorHost->getStateTree().setProperty (DocIds::current, model, nullptr);
        }

        return true;
    }
}
