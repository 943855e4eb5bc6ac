/*
 * Builds the release chooser over a three-entry catalogue, delivers its queued messages through
 * the virtual clock and then reads its child controls and its result. A result of -1 means
 * undecided, 1 means OK and 0 means Cancel. The chooser depends on process-wide flags, so a
 * ChooserFlags object is made before each chooser and restores them after it has gone. The last
 * two tests put the chooser in real windows, one to end its modal loop by a click and one to save
 * a picture.
 */
#include <gtest/gtest.h>

#include "upgrader/CatalogueServerFixture.h"
#include "upgrader/FirmwareCatalogue.h"
#include "upgrader/FirmwareSelectComponent.h"
#include "upgrader/FirmwareServer.h"
#include "upgrader/UpgraderState.h"
#include "support/VirtualClock.h"
#include "shell/Prompts.h"

using namespace UpgraderTest;

namespace
{
    // Index 0 is 2.07, index 1 is 2.06 and index 2 is 2.05; the tests select by these positions.
    // Each call parses a new tree, so a test may edit its copy.
    juce::ValueTree releases()
    {
        return juce::ValueTree::fromXml (catalogueXml ({ entry (2057, "Taldo-M", "2.07", "taldo/taldo_m_2.07.bin"),
                                                         entry (2057, "Taldo-M", "2.06", "taldo/taldo_m_2.06.bin"),
                                                         entry (2057, "Taldo-M", "2.05", "taldo/taldo_m_2.05.bin") }));
    }

    // Looks at direct children only and returns the first T whose component name or button text
    // equals text. With an empty text the first T wins; without a match the result is null.
    template <typename T>
    T* child (juce::Component& c, const juce::String& text = {})
    {
        for (auto* k : c.getChildren())
            if (auto* t = dynamic_cast<T*> (k))
                if (text.isEmpty() || k->getName() == text
                    || (dynamic_cast<juce::Button*> (k) != nullptr && dynamic_cast<juce::Button*> (k)->getButtonText() == text))
                    return t;
        return nullptr;
    }

    // Keeps the process-wide flags the chooser reads as the test found them.
    struct ChooserFlags
    {
        // The old values are copied in the initialiser list, before the body overwrites the flags.
        ChooserFlags (bool automatic, bool newer) : savedAuto (quorlax::autoMode), savedNewer (quorlax::newerReleaseAvailable)
        {
            quorlax::autoMode = automatic;
            quorlax::newerReleaseAvailable = newer;
        }
        ~ChooserFlags()
        {
            quorlax::autoMode = savedAuto;
            quorlax::newerReleaseAvailable = savedNewer;
        }
        bool savedAuto, savedNewer;
    };

    juce::File screenshotFolder()
    {
        return juce::File (PLEXA_BIN_DIR).getSiblingFile ("screenshots");
    }
}

TEST (FirmwareSelectComponent, ListsTheReleasesAndLaysThemOut)
{
    ChooserFlags flags (false, false);
    quorlax::FirmwareSelectComponent chooser (releases(), 0);
    // Delivers whatever construction queued, so the -1 checked at the end also shows that no click
    // was waiting with auto mode off.
    VirtualClock::dispatchQueuedMessages();

    EXPECT_EQ (chooser.getName(), "DeviceSelectComponent");
    EXPECT_EQ (chooser.getWidth(), 300);
    EXPECT_EQ (chooser.getHeight(), 200);

    auto* combo = child<juce::ComboBox> (chooser);
    ASSERT_NE (combo, nullptr);
    ASSERT_EQ (combo->getNumItems(), 3);
    EXPECT_EQ (combo->getItemText (0), "Taldo-M V2.07");
    // Ids count from 1, so index 2 has id 3; a ComboBox keeps id 0 for "nothing selected".
    EXPECT_EQ (combo->getItemId (2), 3);
    EXPECT_EQ (combo->getSelectedItemIndex(), 0);
    EXPECT_EQ (combo->getBounds(), juce::Rectangle<int> (24, 68, 252, 24));

    auto* ok = child<juce::TextButton> (chooser, "OK");
    auto* cancel = child<juce::TextButton> (chooser, "Cancel");
    auto* notes = child<juce::TextButton> (chooser, "Release Notes");
    ASSERT_TRUE (ok != nullptr && cancel != nullptr && notes != nullptr);
    EXPECT_EQ (ok->getBounds(), juce::Rectangle<int> (25, 148, 100, 24));
    EXPECT_EQ (cancel->getBounds(), juce::Rectangle<int> (175, 148, 100, 24));
    // The button exists but has no area, so it takes no room in the layout.
    EXPECT_TRUE (notes->getBounds().isEmpty());
    EXPECT_EQ (chooser.chosenResult(), -1);
}

TEST (FirmwareSelectComponent, SelectedUrlIsTheServerBaseAndTheEntrysPath)
{
    ChooserFlags flags (false, false);
    // The base ends in the same folder name that the entry's path begins with. The expected
    // address holds it twice, which shows that the two are joined without merging.
    quorlax::setFirmwareServerBase ("https://firmware.example.com/taldo/");
    quorlax::FirmwareSelectComponent chooser (releases(), 1);
    VirtualClock::dispatchQueuedMessages();

    EXPECT_EQ (chooser.selectedFirmwareUrl().toString (true), "https://firmware.example.com/taldo/taldo/taldo_m_2.06.bin");

    // No listener hears of this change, so the chooser has to read the combo box at the moment it
    // is asked.
    child<juce::ComboBox> (chooser)->setSelectedItemIndex (2, juce::dontSendNotification);
    EXPECT_EQ (chooser.selectedEntry()["fw"].toString(), "taldo/taldo_m_2.05.bin");

    child<juce::ComboBox> (chooser)->setSelectedId (0, juce::dontSendNotification);
    EXPECT_TRUE (chooser.selectedFirmwareUrl().isEmpty());

    quorlax::setFirmwareServerBase ("http://firmware.example.com/");   // not allowed: no address at all
    // An entry is selected again, so the empty address comes from the refused base and not from a
    // missing selection.
    child<juce::ComboBox> (chooser)->setSelectedItemIndex (0, juce::dontSendNotification);
    EXPECT_TRUE (chooser.selectedFirmwareUrl().isEmpty());
    quorlax::setFirmwareServerBase ({});
}

TEST (FirmwareSelectComponent, AutoModeConfirmsItselfUnlessANewerReleaseWaits)
{
    {
        ChooserFlags flags (true, false);
        quorlax::FirmwareSelectComponent chooser (releases(), 0);
        EXPECT_EQ (chooser.chosenResult(), -1) << "the click arrives once the dialog runs";
        VirtualClock::dispatchQueuedMessages();
        EXPECT_EQ (chooser.chosenResult(), 1);
    }
    {
        ChooserFlags flags (true, true);
        quorlax::FirmwareSelectComponent chooser (releases(), 0);
        // The same dispatch confirmed the chooser in the block above; only the second flag differs
        // here.
        VirtualClock::dispatchQueuedMessages();
        EXPECT_EQ (chooser.chosenResult(), -1);
    }
}

TEST (FirmwareSelectComponent, OkRefusesAReleaseNamedForMicrosoft)
{
    ChooserFlags flags (false, false);
    auto tree = releases();
    // The tree returned by getChild shares its data with the parent, so this edits the catalogue
    // itself. The word stands in capitals inside a longer name, so comparing whole names would not
    // find it.
    tree.getChild (0).setProperty ("name", "Driver for MICROSOFT hosts", nullptr);
    quorlax::FirmwareSelectComponent chooser (tree, 0);
    VirtualClock::dispatchQueuedMessages();

    chooser.buttonClicked (child<juce::TextButton> (chooser, "OK"));
    EXPECT_EQ (chooser.chosenResult(), -1);

    // The same click is accepted for the next entry, so the refusal hangs on the selected release
    // and does not last.
    child<juce::ComboBox> (chooser)->setSelectedItemIndex (1, juce::dontSendNotification);
    chooser.buttonClicked (child<juce::TextButton> (chooser, "OK"));
    EXPECT_EQ (chooser.chosenResult(), 1);
}

TEST (FirmwareSelectComponent, DialogEndsWithOkOrCancel_RealWindow)
{
    ChooserFlags flags (false, false);

    for (const auto* press : { "OK", "Cancel" })
    {
        SCOPED_TRACE (press);
        // The program's own modal dialog, as the Select step runs it.
        quorlax::FirmwareSelectComponent chooser (releases(), 0);
        // Queued beforehand because runDialog blocks; the dialog's own message loop delivers the
        // click.
        juce::MessageManager::callAsync ([&chooser, press] { child<juce::TextButton> (chooser, press)->triggerClick(); });
        const auto result = Prompts::get().runDialog (chooser, "Firmware Version", juce::Colours::darkgrey, true, false);

        EXPECT_EQ (result, juce::String (press) == "OK" ? 1 : 0);
    }
}

TEST (FirmwareSelectComponent, Screenshot_RealWindow)
{
    ChooserFlags flags (false, false);
    quorlax::FirmwareSelectComponent chooser (releases(), 0);
    juce::DialogWindow dialog ("Firmware Version", juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), true, true);
    dialog.setUsingNativeTitleBar (false);
    dialog.setContentNonOwned (&chooser, true);
    dialog.centreWithSize (dialog.getWidth(), dialog.getHeight());
    dialog.setVisible (true);

    for (int i = 0; i < 10; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds());
    const auto file = screenshotFolder().getChildFile ("FirmwareSelectComponent.png");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // A FileOutputStream continues at the end of an existing file, so an old picture has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    dialog.clearContentComponent();
}
