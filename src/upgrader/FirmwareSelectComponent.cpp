/*
 * Offers the catalogue's releases in a combo box and reports which one the user confirmed. The box
 * and the component's own copy of the catalogue keep the same order, so the selected index leads
 * straight to the entry and from there to its download address. The buttons record their result
 * first and then end the enclosing dialog, which is looked up at the click because the component
 * does not know it beforehand.
 */
#include "upgrader/FirmwareSelectComponent.h"
#include "upgrader/FirmwareCatalogue.h"
#include "upgrader/FirmwareServer.h"
#include "upgrader/UpgraderState.h"

namespace quorlax
{
    // The deep copy keeps box and entries in step even if the caller's tree changes later. The
    // automatic click at the end is delivered through the message loop, so it runs after the
    // constructor has returned.
    FirmwareSelectComponent::FirmwareSelectComponent (juce::ValueTree catalogueToShow, int index)
        : catalogue (catalogueToShow.createCopy())
    {
        setName ("DeviceSelectComponent");

        for (int i = 0; i < catalogue.getNumChildren(); ++i)
        {
            const auto entry = catalogue.getChild (i);
            // Item ids start at 1 because a combo box reserves 0 for "nothing selected".
            releases.addItem (entry.getProperty ("name").toString() + " V" + entry.getProperty ("version").toString(), i + 1);
        }

        // Has to follow the filling of the box; an index outside the list leaves nothing selected.
        releases.setSelectedItemIndex (index, juce::sendNotificationAsync);

        addAndMakeVisible (releaseNotesButton);
        addAndMakeVisible (okButton);
        addAndMakeVisible (cancelButton);
        addAndMakeVisible (releases);

        okButton.addListener (this);
        cancelButton.addListener (this);
        releases.addListener (this);

        // Triggers resized(), which lays out the children added above. At 300 by 200 the box is
        // 252 wide at x 24, and the buttons are 100 wide at x 25 and 175.
        setSize (300, 200);

        // In auto mode the preselected release is confirmed as soon as the dialog runs, unless a
        // newer one than the first is on offer.
        if (autoMode && ! newerReleaseAvailable)
            okButton.triggerClick();
    }

    FirmwareSelectComponent::~FirmwareSelectComponent()
    {
        okButton.removeListener (this);
        cancelButton.removeListener (this);
        releases.removeListener (this);
    }

    void FirmwareSelectComponent::resized()
    {
        const int w = getWidth();
        const int h = getHeight();
        const int comboWidth = (int) (w * 0.84);
        releases.setBounds ((w - comboWidth) / 2, 2 * h / 5 - 12, comboWidth, 24);

        const int buttonWidth = w / 3;
        okButton.setBounds (w / 4 - buttonWidth / 2, 4 * h / 5 - 12, buttonWidth, 24);
        cancelButton.setBounds (3 * w / 4 - buttonWidth / 2, 4 * h / 5 - 12, buttonWidth, 24);
    }

    void FirmwareSelectComponent::buttonClicked (juce::Button* button)
    {
        if (button == &cancelButton)
        {
            chosen = 0;
            if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
                dialog->closeButtonPressed();
        }
        else if (button == &okButton)
        {
            // An entry whose shown text holds this word cannot be confirmed: the dialog stays open
            // and chosen keeps its value, in auto mode too.
            if (releases.getText().containsIgnoreCase ("Microsoft"))
                return;

            chosen = 1;
            if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
                dialog->exitModalState (1);
        }
    }

    juce::ValueTree FirmwareSelectComponent::selectedEntry() const
    {
        // The index is -1 when nothing is selected. The returned tree shares its data with the
        // component's copy, so changing it changes the catalogue held here.
        const auto index = releases.getSelectedItemIndex();
        if (index < 0 || index >= catalogue.getNumChildren())
            return {};

        return catalogue.getChild (index);
    }

    juce::URL FirmwareSelectComponent::selectedFirmwareUrl() const
    {
        const auto entry = selectedEntry();
        // Read anew at each call, since the setting can change while the program runs. It is empty
        // or ends in "/", so fw is appended as it stands.
        const auto base = firmwareServerBase();

        if (! entry.isValid() || base.isEmpty())
            return {};

        return juce::URL (base + entry.getProperty ("fw").toString());
    }
}
