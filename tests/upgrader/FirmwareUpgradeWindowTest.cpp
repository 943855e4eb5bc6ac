/*
 * Drives the firmware upgrade window and its entry call, startFirmwareUpgrade, and checks the
 * labels, buttons and process-wide quorlax flags they leave behind. Many tests build the window
 * directly and move it with key presses, setStep and setBusy. Tests of the entry call queue their
 * answers in ScriptedPrompts in the order the boxes open; a function given as an answer receives
 * the box's content and returns the dialog's result. The fixture resets the shared flags around
 * each test and points the server setting at a local server. The last two tests run JUCE's own
 * modal dialog without the fixture, so they reset the flags themselves.
 */
#include "shell/ProgramSettings.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScriptedPrompts.h"
#include "support/Screenshots.h"
#include "support/StandInFlashTool.h"
#include "support/VirtualClock.h"
#include "support/VirtualMidiPorts.h"
#include "unitlink/Wait.h"
#include "upgrader/FirmwareUpgrade.h"
#include "upgrader/FirmwareUpgradeComponent.h"
#include "upgrader/FlashTool.h"
#include "upgrader/ProductChooser.h"
#include "upgrader/UpgraderState.h"
#include "ServerWaitBoxRun.h"
#include "UpgraderTestState.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using quorlax::FirmwareUpgradeComponent;

namespace
{
    constexpr int taldoM = 2057;
    constexpr int taldoX3 = 2074;
    constexpr int midiProduct = 94;       // upgrade method 2
    constexpr int methodFourProduct = 4128;

    // Puts the process-wide upgrader state back as it is at program start.
    void resetUpgraderState()
    {
        using namespace quorlax;
        UpgraderTest::resetUpgraderFlags();
        // This switch is static in the window class, so a test that turns it on would otherwise
        // change which buttons later windows enable.
        FirmwareUpgradeComponent::setStepsBuiltForTests (false);
    }

    class UpgradeWindow : public ::testing::Test
    {
    protected:
        // The start confirmation reads the catalogue meanwhile: from a server on this machine.
        UpgradeWindow()
        {
            resetUpgraderState();
            ProgramSettings::setForTests (ProgramSettings::firmwareServerKey, firmwareServer.base());
        }

        ~UpgradeWindow() override
        {
            // The setting is withdrawn while the server still runs, because members are destroyed
            // only after this body.
            ProgramSettings::setForTests (ProgramSettings::firmwareServerKey, {});
            resetUpgraderState();
        }

        // The text character is 0, so the window can recognise these presses by key code alone.
        static bool press (FirmwareUpgradeComponent& window, int keyCode, juce::ModifierKeys modifiers = {})
        {
            return window.keyPressed (juce::KeyPress (keyCode, modifiers, 0));
        }

        // One entry per step button, in step order, so a whole row can be compared at once.
        static std::vector<bool> enabledButtons (FirmwareUpgradeComponent& window)
        {
            std::vector<bool> enabled;
            for (int i = 0; i < FirmwareUpgradeComponent::stepCount; ++i)
                enabled.push_back (window.getStepButton (i).isEnabled());
            return enabled;
        }

        // Members are built before the constructor's body runs, which is why base() can be called
        // there.
        LoopbackHttpServer firmwareServer;
        VirtualClock clock;
    };

    // The upgrade window in a dialog on the desktop (the last one found), or null; dialog is set
    // to the dialog that holds it.
    FirmwareUpgradeComponent* upgradeWindowOnDesktop (juce::DialogWindow*& dialog)
    {
        // Both pointers are set together, so either both are null or the dialog is the one holding
        // the window.
        FirmwareUpgradeComponent* window = nullptr;
        dialog = nullptr;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* d = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                if (auto* w = dynamic_cast<FirmwareUpgradeComponent*> (d->getContentComponent()))
                    window = w, dialog = d;
        return window;
    }

    // The upgrade window shown by a scripted dialog, or null.
    FirmwareUpgradeComponent* asWindow (juce::Component& content)
    {
        return dynamic_cast<FirmwareUpgradeComponent*> (&content);
    }
}

TEST_F (UpgradeWindow, BuildsItsRowsButtonsAndTextsAt514By450)
{
    FirmwareUpgradeComponent window (taldoM, true);

    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 514, 450));
    juce::StringArray texts;
    for (int i = 0; i < 5; ++i)
        texts.add (window.getStepButton (i).getButtonText());
    EXPECT_EQ (texts, juce::StringArray ({ "Start", "Enter", "Activate", "Select Version", "Upgrade" }));

    // The two ends fix the row: from 17 to 401 is 384, or four strides of 96 when evenly spaced,
    // each a 90 wide button and a gap of 6.
    EXPECT_EQ (window.getStepButton (0).getBounds(), juce::Rectangle<int> (17, 92, 90, 20));
    EXPECT_EQ (window.getStepButton (4).getBounds(), juce::Rectangle<int> (401, 92, 90, 20));
    EXPECT_EQ (window.getProgressTitleLabel().getText(), "Upgrade Progress");
    EXPECT_EQ (window.getProgressTitleLabel().findColour (juce::Label::textColourId), juce::Colour (0xff000000));
    // Before a step has run, the two versions have different unset values: 0 for the unit and -1
    // for the current firmware.
    EXPECT_EQ (window.getCurrentStep(), -1);
    EXPECT_EQ (window.unitVersion.load(), 0.0f);
    EXPECT_EQ (window.currentFirmwareVersion, -1.0f);
    EXPECT_EQ (quorlax::toolPath, quorlax::configuredToolPath());
    EXPECT_TRUE (window.catalogue.hasType ("firmwares"));

    EXPECT_EQ (FirmwareUpgradeComponent::stepInstruction (0, true),
               "Please connect your Quorlax device and click \"Start\" button \nto create the connection");
    EXPECT_EQ (FirmwareUpgradeComponent::stepInstruction (2, true),
               "Click \"Activate\" button to activate the firmware upgrade \nmode");
    // The flag picks the online or offline wording. Step 3 is "Select Version" on the online
    // window above and "Load File" here.
    EXPECT_EQ (FirmwareUpgradeComponent::stepName (3, false), "Load File");
    EXPECT_EQ (FirmwareUpgradeComponent::stepInstruction (3, false),
               juce::String ("Download the latest firmware on \"") + quorlax::makerWebAddress()
                   + "\", then click the \"Load File\" button to browse the firmware file");
    // Valid steps are 0 to 4. Outside them the name is a fixed text and the instruction is empty,
    // at both ends of the range.
    EXPECT_EQ (FirmwareUpgradeComponent::stepName (5, true), "Invalid Step");
    EXPECT_EQ (FirmwareUpgradeComponent::stepInstruction (-1, true), "");
}

// The blocks must stay in this order, because auto mode is process-wide and each window starts
// with what the one before it left.
TEST_F (UpgradeWindow, ConstructorSetsTheModesOfTheProductsMethod)
{
    {
        // With false as the second argument the window is offline and holds no valid catalogue.
        FirmwareUpgradeComponent window (taldoM, false);
        EXPECT_TRUE (quorlax::autoMode);
        EXPECT_TRUE (quorlax::toolMethod);
        EXPECT_TRUE (quorlax::looseProductMatch);
        EXPECT_FALSE (quorlax::onlineMode);
        EXPECT_FALSE (window.catalogue.isValid());
        EXPECT_TRUE (window.usesUpgradePort);

        // Turns auto mode off for the next block, which shows that a method 2 window does not turn
        // it back on.
        press (window, 'A');
        EXPECT_FALSE (quorlax::autoMode);
    }
    {
        // Method 2 leaves auto mode as the last window left it.
        FirmwareUpgradeComponent window (midiProduct, true);
        EXPECT_FALSE (quorlax::autoMode);
        EXPECT_FALSE (quorlax::toolMethod);
    }
    {
        // Auto mode is still off from the first block, so finding it on proves that this
        // constructor set it.
        FirmwareUpgradeComponent window (taldoM, true);
        EXPECT_TRUE (quorlax::autoMode);
    }
    {
        // Cleared first, since the block above left it on and the check below would otherwise
        // prove nothing.
        quorlax::autoMode = false;
        FirmwareUpgradeComponent window (methodFourProduct, true);
        EXPECT_TRUE (quorlax::autoMode);
        EXPECT_FALSE (window.usesUpgradePort);
    }
}

TEST_F (UpgradeWindow, KeysActByKeyCodeWhateverTheModifiersAndArePassedOn)
{
    ScriptedPrompts prompts;   // F1's about box
    FirmwareUpgradeComponent window (midiProduct, true);
    const juce::ModifierKeys modifierSets[] = { {}, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::shiftModifier };

    for (const auto& modifiers : modifierSets)
    {
        SCOPED_TRACE (modifiers.getRawFlags());
        const bool autoBefore = quorlax::autoMode;
        // Returning false tells JUCE the key was not consumed, so it travels on to the parent
        // component although it has already acted.
        EXPECT_FALSE (press (window, 'A', modifiers));
        // Compared with the value before the press and not with a fixed one, because three rounds
        // of toggling carry the flag from round to round.
        EXPECT_NE (quorlax::autoMode, autoBefore);

        const bool looseBefore = quorlax::looseProductMatch;
        EXPECT_FALSE (press (window, 'O', modifiers));
        EXPECT_NE (quorlax::looseProductMatch, looseBefore);

        // Set beforehand so that its clearing by S can be seen: starting a batch drops an old
        // cancel request.
        quorlax::cancelRequested = true;
        EXPECT_FALSE (press (window, 'S', modifiers));
        EXPECT_TRUE (quorlax::batchMode);
        EXPECT_FALSE (quorlax::cancelRequested);

        // Escape does the reverse of S: it requests the cancel and ends batch mode, which also
        // leaves batch mode off for the next round.
        EXPECT_FALSE (press (window, juce::KeyPress::escapeKey, modifiers));
        EXPECT_TRUE (quorlax::cancelRequested);
        EXPECT_FALSE (quorlax::batchMode);

        // M switches the process-wide flag and the window's own one together. The second press
        // brings the window back online, as the next round expects.
        EXPECT_FALSE (press (window, 'M', modifiers));
        EXPECT_FALSE (quorlax::onlineMode);
        EXPECT_FALSE (window.online);
        EXPECT_FALSE (press (window, 'M', modifiers));
        EXPECT_TRUE (window.online);

        EXPECT_FALSE (press (window, 'Z', modifiers));
        EXPECT_FALSE (press (window, juce::KeyPress::F1Key, modifiers));
    }

    // Three rounds with one F1 each give three boxes, so none of the other keys asked anything.
    EXPECT_EQ (prompts.asked().size(), 3u) << "F1 shows the about box whatever the modifiers";
}

TEST_F (UpgradeWindow, ProbeKeyTurnedOffLeavesLooseMatchByTheMethod)
{
    struct Case { int productId; bool looseAfter; };
    for (const auto& c : { Case { taldoM, false }, Case { midiProduct, true } })
    {
        SCOPED_TRACE (c.productId);
        FirmwareUpgradeComponent window (c.productId, true);
        // Turned off first so that the change made by T is visible, and so that both cases start
        // from the same value.
        quorlax::looseProductMatch = false;
        // Differs from the id given to the constructor, so foundProductId below must come from the
        // product current when T is pressed.
        window.productId = c.productId + 1;

        press (window, 'T');
        EXPECT_TRUE (quorlax::probeMode);
        EXPECT_TRUE (quorlax::looseProductMatch);
        EXPECT_EQ (window.foundProductId, c.productId + 1);

        // Leaving probe mode does not restore the earlier value. Loose matching was off before in
        // both cases, yet it ends off for the Taldo-M and on for the MIDI product.
        press (window, 'T');
        EXPECT_FALSE (quorlax::probeMode);
        EXPECT_EQ (quorlax::looseProductMatch, c.looseAfter);
    }
}

TEST_F (UpgradeWindow, TitleShowsProbeOfflineAndTheBatchCount)
{
    FirmwareUpgradeComponent window (taldoM, true);
    EXPECT_EQ (window.upgraderTitle(), "Firmware Upgrade");

    press (window, 'T');
    press (window, 'M');
    EXPECT_EQ (window.upgraderTitle(), "Firmware Upgrade. [M]");
    EXPECT_EQ (window.getStepButton (3).getButtonText(), "Select Version") << "M changes no button text";

    // The second T and M undo the first, so only the batch count is left to show in the title.
    press (window, 'T');
    press (window, 'M');
    press (window, 'S');
    // Each move to step 6 counts one finished unit, because the Taldo-M's constructor turned auto
    // mode on; three of them give 3/20.
    for (int unit = 0; unit < 3; ++unit)
        window.setStep (6);
    EXPECT_EQ (window.upgraderTitle(), "Firmware Upgrade[3/20]");
}

TEST_F (UpgradeWindow, StepButtonsFollowTheStepAndTheBusyState)
{
    FirmwareUpgradeComponent window (midiProduct, true);

    // Every step is built: at step 6 all five buttons are enabled.
    window.setStep (6);
    EXPECT_EQ (enabledButtons (window), std::vector<bool> (5, true));

    // From here on the enabled buttons depend on the step, not on the switch's default of enabling
    // them all.
    FirmwareUpgradeComponent::setStepsBuiltForTests (true);

    // Each pair is a step and how many buttons, counted from the left, it enables. Step 2 enables
    // the first two, steps 5 and 6 all five, step 7 none, and -1 leaves just "Start".
    const std::pair<int, int> stepsAndEnabled[] = { { -1, 1 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 5, 5 }, { 6, 5 }, { 7, 0 } };
    for (const auto& [step, count] : stepsAndEnabled)
    {
        SCOPED_TRACE (step);
        window.setStep (step);
        std::vector<bool> expected (5, false);
        for (int i = 0; i < count; ++i)
            expected[static_cast<size_t> (i)] = true;
        EXPECT_EQ (enabledButtons (window), expected);
    }

    window.setStep (3);
    // Step 1 shows 0 and step 3 shows 0.4, which fits (step - 1) / 5.
    EXPECT_DOUBLE_EQ (window.getProgress(), 0.4);
    window.setBusy (true);
    EXPECT_TRUE (quorlax::stepBusy);
    EXPECT_EQ (enabledButtons (window), std::vector<bool> (5, false));
    window.setBusy (false);
    EXPECT_EQ (enabledButtons (window), std::vector<bool> (5, true)) << "a step's end enables all until its setStep";
    // Ending the busy state alone leaves the later steps enabled too, so a step has to finish with
    // setBusy (false) and then setStep, in that order.
    window.setStep (3);
    EXPECT_EQ (enabledButtons (window), (std::vector<bool> { true, true, true, false, false }));
}

TEST_F (UpgradeWindow, StepOneClearsTheReadyFlagsAndAFinishedUnitCountsInAutoMode)
{
    FirmwareUpgradeComponent window (taldoM, true);
    quorlax::firmwareReady = quorlax::unitActivated = true;
    // Step 4 keeps both flags; only the return to step 1 below drops them, so a new unit does not
    // inherit the last one's readiness.
    window.setStep (4);
    EXPECT_TRUE (quorlax::firmwareReady);

    window.setStep (1);
    EXPECT_FALSE (quorlax::firmwareReady);
    EXPECT_FALSE (quorlax::unitActivated);
    EXPECT_EQ (window.getProgress(), 0.0);

    window.setStep (6);
    EXPECT_EQ (quorlax::batchUnitCount, 1);
    // The same move to step 6 no longer counts, so the count depends on auto mode and not on the
    // step alone.
    quorlax::autoMode = false;
    window.setStep (6);
    EXPECT_EQ (quorlax::batchUnitCount, 1);

    // Progress is a fraction from 0 to 1 that the bar takes unchanged, while the status text
    // replaces the title label's text.
    window.transferProgress (0.9);
    window.transferStatus ("Installing...");
    EXPECT_EQ (window.getProgress(), 0.9);
    EXPECT_EQ (window.getProgressTitleLabel().getText(), "Installing...");
}

TEST_F (UpgradeWindow, CloseRequestOfTheContentIsIgnoredInAutoModeOrWhileBusy)
{
    // Counts the close requests that get through and stays open, so the test can ask several
    // times.
    struct CountingDialog final : juce::DialogWindow
    {
        CountingDialog() : juce::DialogWindow ("Firmware Upgrade", juce::Colours::lightgrey, false) {}
        void closeButtonPressed() override { ++closes; }
        int closes = 0;
    };

    // Declared before the dialog, which does not own it, so the window is still alive when the
    // dialog is destroyed.
    FirmwareUpgradeComponent window (midiProduct, true);
    CountingDialog dialog;
    dialog.setContentNonOwned (&window, true);

    // The two conditions are tried one at a time, auto mode without a step and then a step without
    // auto mode, so each is shown to block the close by itself.
    quorlax::autoMode = true;
    window.userTriedToCloseWindow();
    quorlax::autoMode = false;
    quorlax::stepBusy = true;
    window.userTriedToCloseWindow();
    EXPECT_EQ (dialog.closes, 0);

    quorlax::stepBusy = false;
    window.userTriedToCloseWindow();
    EXPECT_EQ (dialog.closes, 1);

    window.showStatus ("Waiting...");
    EXPECT_EQ (dialog.getName(), "Firmware Upgrade: Waiting...");
    // An empty status takes the colon away as well and gives the plain title back.
    window.showStatus ({});
    EXPECT_EQ (dialog.getName(), "Firmware Upgrade");
    dialog.clearContentComponent();
}

TEST_F (UpgradeWindow, FoundUnitMovesToStepTwoUnderItsNameOutsideAutoMode)
{
    FirmwareUpgradeComponent window (midiProduct, true);
    juce::DialogWindow dialog ("Firmware Upgrade", juce::Colours::lightgrey, false);
    dialog.setContentNonOwned (&window, true);
    // Set by hand because this product's constructor leaves auto mode as it finds it.
    quorlax::autoMode = false;

    EXPECT_TRUE (window.continueWithProduct (taldoX3));
    // The unit that was found becomes the current product, while requestedProductId keeps the one
    // the window was opened for.
    EXPECT_EQ (window.productId, taldoX3);
    EXPECT_EQ (window.foundProductId, taldoX3);
    EXPECT_EQ (window.requestedProductId, midiProduct);
    EXPECT_EQ (window.getCurrentStep(), 2);
    EXPECT_EQ (dialog.getName(), "Firmware Upgrade: Taldo-X3");
    dialog.clearContentComponent();
}

TEST_F (UpgradeWindow, EntryForTheTaldoMAsksFirstAndOpensTheWindowOnce)
{
    ScriptedPrompts prompts;
    UpgraderTest::letServerWaitBoxesRun (prompts);
    // Answers the start confirmation with OK; the function below then answers the upgrade window,
    // which opens second.
    prompts.answer (1);
    prompts.answerWith ([] (juce::Component& content)
    {
        auto* window = asWindow (content);
        EXPECT_NE (window, nullptr);
        if (window != nullptr)
        {
            EXPECT_EQ (window->productId, taldoM);
        }

        EXPECT_TRUE (quorlax::upgraderEntryGuard);
        // Called while the first window is still open, so the entry guard is up. The call returns
        // at once without asking anything, which is why just two prompts are counted at the end.
        EXPECT_EQ (quorlax::startFirmwareUpgrade (taldoM, nullptr, false, true), 0) << "a second window does not open";
        return 0;
    });

    // The third argument being true brings the start confirmation first. Calls that pass false go
    // straight to the product chooser or the window.
    EXPECT_EQ (quorlax::startFirmwareUpgrade (taldoM, nullptr, true, true), 0);
    EXPECT_FALSE (quorlax::upgraderEntryGuard);

    ASSERT_EQ (prompts.asked().size(), 2u);
    EXPECT_EQ (prompts.asked()[0].kind, ScriptedPrompts::Kind::okCancel);
    EXPECT_EQ (prompts.asked()[0].title, "Firmware Upgrader about to start");
    EXPECT_EQ (prompts.asked()[1].kind, ScriptedPrompts::Kind::dialog);
    EXPECT_EQ (prompts.asked()[1].title, "Firmware Upgrade");
}

TEST_F (UpgradeWindow, CancelledStartBoxOrProductChoiceOpensNoWindow)
{
    ScriptedPrompts prompts;
    UpgraderTest::letServerWaitBoxesRun (prompts);
    // Cancel in the start box ends the call, so no answer for a window is needed.
    prompts.answer (0);
    EXPECT_EQ (quorlax::startFirmwareUpgrade (taldoM, nullptr, true, true), 0);

    prompts.answerWith ([] (juce::Component& chooser)
    {
        // Both paths return 0, the cancel result; the search only makes the test fail if the
        // button is missing.
        for (auto* child : chooser.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "CANCEL")
                return 0;
        ADD_FAILURE() << "no CANCEL button";
        return 0;
    });
    // An extender's id leads to the product chooser, so the box cancelled here is a different one
    // from the start box above.
    EXPECT_EQ (quorlax::startFirmwareUpgrade (taldoX3, nullptr, false, true), 0);

    // One box per call: neither cancel was followed by the upgrade window.
    EXPECT_EQ (prompts.asked().size(), 2u);
    EXPECT_FALSE (quorlax::upgraderEntryGuard);
}

TEST_F (UpgradeWindow, ExtenderEntryOffersTheSevenExtendersWithTheCurrentOneMarked)
{
    ScriptedPrompts prompts;
    prompts.answerWith ([] (juce::Component& chooser)
    {
        auto* alert = dynamic_cast<juce::AlertWindow*> (&chooser);
        EXPECT_NE (alert, nullptr);
        if (alert != nullptr)
        {
            EXPECT_EQ (alert->getName(), "Select Product to Upgrade");
            EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::QuestionIcon);
        }

        auto texts = ScriptedPrompts::buttonTexts (chooser);
        // Sorting makes the comparison independent of the layout. The star comes before the
        // letters, so the marked current product is first.
        texts.sort (false);
        EXPECT_EQ (texts, juce::StringArray ({ "*Taldo-X3", "CANCEL", "Taldo-X1", "Taldo-X2", "Taldo-X4", "Taldo-X5",
                                               "Taldo-X6", "Taldo-X7" }));
        return 5;   // the fifth in ascending order: the Taldo-X5
    });
    prompts.answerWith ([] (juce::Component& content)
    {
        auto* window = asWindow (content);
        EXPECT_NE (window, nullptr);
        if (window != nullptr)
        {
            // Results count from 1 in ascending id order: 2058, 2073, 2074, 2075, 2076, so 5 gives
            // 2076.
            EXPECT_EQ (window->requestedProductId, 2076);
        }
        return 0;
    });

    EXPECT_EQ (quorlax::startFirmwareUpgrade (taldoX3, nullptr, false, true), 0);
    // No answer is left over, so both the chooser and the window really opened.
    EXPECT_EQ (prompts.pendingAnswers(), 0u);
}

// The chooser's question mark is drawn whole, in the corner above its rows: only the symbol
// differs from the background there, clear of the box's edges and of the first row.
TEST_F (UpgradeWindow, ProductChoosersQuestionMarkIsDrawnWholeAboveItsRows)
{
    quorlax::ProductChooser chooser ({ 2058, 2073, 2074, 2075, 2076, 2077, 2078 }, taldoX3);
    const auto image = chooser.createComponentSnapshot (chooser.getLocalBounds(), true, 1.0f);

    // The buttons sit inside child components, so a button's top in the box is the sum of two
    // offsets. Starting from the full height, the smallest sum is the top of the first row.
    int rowsTop = chooser.getHeight();
    for (auto* child : chooser.getChildren())
        for (auto* button : child->getChildren())
            if (dynamic_cast<juce::Button*> (button) != nullptr)
                rowsTop = juce::jmin (rowsTop, child->getY() + button->getY());

    // Sampled near the right edge at half height, as the colour that counts as empty.
    const auto background = image.getPixelAt (image.getWidth() - 6, image.getHeight() / 2);
    // Starts at (4, 4) to stay clear of the box's edge and ends exactly at rowsTop, since its
    // height is rowsTop - 4.
    const juce::Rectangle<int> corner (4, 4, 72, rowsTop - 4);
    const auto symbol = PlexaTest::areaUnlike (image, background, corner);

    ASSERT_FALSE (symbol.isEmpty());
    EXPECT_GE (symbol.getWidth(), 40);
    // A symbol that touched the area's edge could be cut off there, so a margin is required on all
    // four sides. Across, it has to lie between 6 and 74, as the area runs from 4 to 76.
    EXPECT_GT (symbol.getX(), corner.getX() + 2);
    EXPECT_GT (symbol.getY(), corner.getY() + 2);
    EXPECT_LT (symbol.getRight(), corner.getRight() - 2);
    EXPECT_LT (symbol.getBottom(), corner.getBottom() - 2);
}

// The extenders' chooser on the screen, run as JUCE runs it: every button whole inside a box
// narrower than the editor's window, in rows, and a click on a product chooses that product.
TEST_F (UpgradeWindow, ProductChooserShowsEveryButtonWhole_RealWindow)
{
    static constexpr int editorWindowWidth = 850;

    ScriptedPrompts prompts;
    prompts.answerWith ([] (juce::Component& box)
    {
        // Both timers are started before the modal loop that fires them. This one leaves the box
        // 300 ms to appear before it is measured.
        juce::Timer::callAfterDelay (300, [&box]
        {
            EXPECT_TRUE (box.isShowing());
            EXPECT_LE (box.getWidth(), editorWindowWidth);
            EXPECT_TRUE (juce::Desktop::getInstance().getDisplays().getTotalBounds (true).contains (box.getScreenBounds()));

            std::vector<juce::TextButton*> buttons;
            // A std::function, because the lambda has to call itself to reach buttons at any
            // depth. It does not descend into a button once it has found one.
            std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
            {
                for (auto* child : c.getChildren())
                    if (auto* b = dynamic_cast<juce::TextButton*> (child))
                        buttons.push_back (b);
                    else
                        collect (*child);
            };
            collect (box);
            // Seven products and the cancel button.
            EXPECT_EQ (buttons.size(), 8u);

            std::set<int> rowTops;
            for (auto* b : buttons)
            {
                SCOPED_TRACE (b->getButtonText());
                // A button's bounds are relative to its parent, so they are converted before being
                // compared with the box.
                const auto inBox = box.getLocalArea (b->getParentComponent(), b->getBounds());
                EXPECT_TRUE (box.getLocalBounds().contains (inBox)) << inBox.toString() << " in " << box.getLocalBounds().toString();
                // The width must hold the whole caption in the button's own look, or the text
                // would be squeezed or shortened.
                EXPECT_GE (b->getWidth(), b->getLookAndFeel().getTextButtonWidthToFitText (*b, b->getHeight()));
                rowTops.insert (inBox.getY());
            }
            // Two different tops are enough to prove that the buttons do not stand in a single
            // row.
            EXPECT_GE (rowTops.size(), 2u);

            EXPECT_TRUE (PlexaTest::saveScreenshot (box, "upgrader-product-chooser", juce::Colours::lightgrey).existsAsFile());

            for (auto* b : buttons)
                if (b->getButtonText() == "Taldo-X6")
                    b->triggerClick();
        });
        // By this time the click has normally closed the box, hence the safe pointer. If it is
        // still open, ending it with -1 keeps the test from hanging.
        juce::Timer::callAfterDelay (3000, [safeBox = juce::Component::SafePointer<juce::Component> (&box)]
        {
            if (safeBox != nullptr)
                safeBox->exitModalState (-1);   // no click arrived
        });
        // The result of the real click is handed on as the scripted answer, so the entry call
        // continues with the product chosen on the screen.
        return box.runModalLoop();
    });
    prompts.answerWith ([] (juce::Component& content)
    {
        auto* window = asWindow (content);
        EXPECT_NE (window, nullptr);
        if (window != nullptr)
        {
            EXPECT_EQ (window->requestedProductId, 2077) << "the Taldo-X6";
        }
        return 0;
    });

    EXPECT_EQ (quorlax::startFirmwareUpgrade (taldoX3, nullptr, false, true), 0);
    EXPECT_EQ (prompts.pendingAnswers(), 0u);
}

TEST_F (UpgradeWindow, ClosingSendsTheResetFrameToEveryUnitInUpgradeModeOnce)
{
    VirtualMidiPorts ports (&clock);
    // Two units in upgrade mode share one port name and a third runs normally under another, so
    // the test can tell which of them are addressed.
    auto& upgrading = ports.plugPorts ("u", { "Quorlax firmware upgrade" }, { "Quorlax firmware upgrade" });
    auto& twin = ports.plugPorts ("u2", { "Quorlax firmware upgrade" }, { "Quorlax firmware upgrade" });
    auto& running = ports.plug ("QUORLAX Taldo-M");

    ScriptedPrompts prompts;
    prompts.answerWith ([] (juce::Component&) { return 0; });
    EXPECT_EQ (quorlax::startFirmwareUpgrade (midiProduct, nullptr, false, true), 0);

    std::vector<juce::uint8> bytes;
    // Joins the raw bytes of all messages sent to port 1, so the comparison does not depend on how
    // they were split into messages.
    for (const auto& message : upgrading.sentTo (1))
        bytes.insert (bytes.end(), message.getRawData(), message.getRawData() + message.getRawDataSize());

    std::vector<juce::uint8> expected { 0xEF, 0x7F, 0x7F };
    const juce::uint8 frame[] = { 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
                                  0x1D, 0x03, 0x00, 0x49, 0x02, 0x00, 0xBD };
    // Each frame byte travels as three bytes: 0x9F, its high half and its low half, so 0x1D
    // becomes 9F 01 0D. MIDI data bytes must stay below 0x80, which 0xBD would not. The 17 frame
    // bytes give 51, and 54 with the three leading ones.
    for (auto b : frame)
        expected.insert (expected.end(), { 0x9F, static_cast<juce::uint8> (b >> 4), static_cast<juce::uint8> (b & 0x0F) });
    EXPECT_EQ (bytes, expected);

    EXPECT_TRUE (twin.sentTo (1).empty()) << "one reset per port name";
    // A unit that is not in upgrade mode must receive nothing on any of its four ports.
    for (int port = 1; port <= 4; ++port)
        EXPECT_TRUE (running.sentTo (port).empty());
}

TEST_F (UpgradeWindow, ClosingRestartsAUnitLeftInItsBootloader)
{
    StandInFlashTool tool;
    // With this flag set, closing the window makes one reset call to the tool and clears the flag,
    // so the second opening and closing below adds no call.
    quorlax::inBootloader = true;

    ScriptedPrompts prompts;
    prompts.answerWith ([] (juce::Component&) { return 0; });
    EXPECT_EQ (quorlax::startFirmwareUpgrade (taldoM, nullptr, false, true), 0);

    ASSERT_EQ (tool.calls().size(), 1u);
    EXPECT_EQ (tool.calls()[0], juce::StringArray ({ "-u", "--", "reset" }));
    EXPECT_FALSE (tool.state().bootloader);
    EXPECT_FALSE (quorlax::inBootloader);

    // Nothing to restart the next time.
    prompts.answerWith ([] (juce::Component&) { return 0; });
    quorlax::startFirmwareUpgrade (taldoM, nullptr, false, true);
    EXPECT_EQ (tool.calls().size(), 1u);
}

TEST_F (UpgradeWindow, EraseMessageShowsInTheProgressTitle)
{
    StandInFlashTool tool;
    FirmwareUpgradeComponent window (taldoM, true);

    // The third argument is the message. It reaches the label although the test connects nothing,
    // so building the window is enough to receive the tool's texts.
    EXPECT_EQ (quorlax::runFlashTool ("erase", "4096", "Starting stage 1 of compatibility checking", "0x60010000", "1"), 1);
    EXPECT_EQ (window.getProgressTitleLabel().getText(), "Starting stage 1 of compatibility checking");
}

TEST_F (UpgradeWindow, ScreenshotOfTheWindow)
{
    // Makes the picture show the buttons as step 3 really has them, the first three enabled and
    // the others not.
    FirmwareUpgradeComponent::setStepsBuiltForTests (true);
    FirmwareUpgradeComponent window (taldoM, true);
    window.setStep (3);

    // The progress bar follows its value on a timer of its own, rising smoothly.
    window.setVisible (true);
    // Gives the bar 800 ms to climb towards 0.4 before the picture is taken.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (800);

    const auto file = PlexaTest::saveScreenshot (window, "firmware-upgrade-window", juce::Colours::lightgrey);
    EXPECT_TRUE (file.existsAsFile());
}

// The real dialog, run by JUCE's own prompts: its close button during a step hides it at once,
// the step finishes with the window alive, and the units are released before the window goes.
TEST (UpgradeWindowDialog, ClosingDuringAStepKeepsTheWindowUntilTheStepEnds_RealWindow)
{
    resetUpgraderState();
    StandInFlashTool tool;
    quorlax::inBootloader = true;

    struct Seen
    {
        bool stepRan = false, hiddenDuringStep = false, aliveDuringStep = false, cancelSeen = false;
        bool bootloaderDuringStep = false;
    };
    // The step runs inside the dialog's loop, so it only records what it sees and the checks
    // follow once that loop has ended.
    auto seen = std::make_shared<Seen>();
    juce::Component::SafePointer<FirmwareUpgradeComponent> windowAfterStep;

    // Queued before the blocking entry call below, so it runs as the first work of the open
    // dialog.
    juce::MessageManager::callAsync ([seen, &windowAfterStep, &tool]
    {
        juce::DialogWindow* dialog = nullptr;
        auto* window = upgradeWindowOnDesktop (dialog);

        if (window == nullptr)
        {
            ADD_FAILURE() << "no upgrade window on the desktop";
            return;
        }

        // A step: busy, then waiting in the message loop while the dialog's close button is pressed.
        juce::Component::SafePointer<FirmwareUpgradeComponent> safeWindow (window);
        seen->stepRan = true;
        window->setBusy (true);
        // Posted and not called directly, so the close arrives from the message loop while the
        // step is waiting, as a user's click would.
        juce::MessageManager::callAsync ([dialog] { dialog->closeButtonPressed(); });

        // Waits at most 200 times 10 ms, about two seconds, and leaves early once the close has
        // requested the cancel.
        for (int i = 0; i < 200 && ! quorlax::cancelRequested; ++i)
            NsTaldo::waitMs (10.0f);

        // All of this is read before setBusy (false), while the step still counts as running.
        seen->cancelSeen = quorlax::cancelRequested;
        seen->hiddenDuringStep = ! dialog->isVisible();
        seen->aliveDuringStep = safeWindow != nullptr;
        // Still true at this point: the restart must not happen underneath a running step.
        seen->bootloaderDuringStep = tool.state().bootloader;
        if (safeWindow != nullptr)
        {
            safeWindow->setBusy (false);
            safeWindow->setStep (1);
        }
        // A safe pointer turns null when its component is deleted, so it can be asked after the
        // loop whether the window has gone.
        windowAfterStep = safeWindow;
    });

    EXPECT_EQ (quorlax::startFirmwareUpgrade (taldoM, nullptr, false, true), 0);

    EXPECT_TRUE (seen->stepRan);
    EXPECT_TRUE (seen->cancelSeen);
    EXPECT_TRUE (seen->hiddenDuringStep);
    EXPECT_TRUE (seen->aliveDuringStep);
    EXPECT_TRUE (seen->bootloaderDuringStep) << "units are released after the loop, not under the step";
    EXPECT_EQ (windowAfterStep.getComponent(), nullptr) << "deleted after the loop";
    EXPECT_FALSE (tool.state().bootloader) << "the unit left in its bootloader was restarted";
    EXPECT_FALSE (quorlax::upgraderEntryGuard);
    resetUpgraderState();
}

// The real dialog, run by JUCE's own prompts: from the moment it opens, the keys go to the upgrade
// window, without a click in it first.
TEST (UpgradeWindowDialog, KeysReachTheWindowAsSoonAsItOpens_RealWindow)
{
    resetUpgraderState();
    StandInFlashTool tool;

    struct Seen
    {
        bool windowFound = false, keysGoToWindow = false, keysDelivered = false;
        bool cancelAfterEscape = false, autoModeBefore = false, autoModeAfterA = false;
    };
    auto seen = std::make_shared<Seen>();

    // Gives the dialog 400 ms to open and take the focus; the entry call below blocks meanwhile
    // and runs the timer.
    juce::Timer::callAfterDelay (400, [seen]
    {
        juce::DialogWindow* dialog = nullptr;
        auto* window = upgradeWindowOnDesktop (dialog);

        // Without a native window there is nothing to send keys to. The dialog is closed so the
        // entry call can return, and windowFound stays false and fails the test.
        if (window == nullptr || dialog->getPeer() == nullptr)
        {
            if (dialog != nullptr)
                dialog->closeButtonPressed();
            return;
        }

        seen->windowFound = true;
        auto* peer = dialog->getPeer();

        // The window's keys go where its focus is, or, while another program's window has the
        // display's focus, where it comes back to.
        auto* target = juce::Component::getCurrentlyFocusedComponent();
        if (target == nullptr || target->getPeer() != peer)
            target = peer->getLastFocusedSubcomponent();
        seen->keysGoToWindow = target == window;

        // Whether the dialog holds the focus depends on the display, so keys are sent only if it
        // does, and their effects are checked only then.
        if (peer->isFocused())
        {
            seen->keysDelivered = true;
            seen->autoModeBefore = quorlax::autoMode;
            // Goes in through the native window and not through keyPressed, so the routing to the
            // focused component is tested as well.
            peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
            seen->cancelAfterEscape = quorlax::cancelRequested;
            // The lower-case code has to act like the 'A' used in the other tests.
            peer->handleKeyPress (juce::KeyPress ('a'));
            seen->autoModeAfterA = quorlax::autoMode;
        }

        // Ends the modal loop, without which the entry call below would never return.
        dialog->closeButtonPressed();
    });

    EXPECT_EQ (quorlax::startFirmwareUpgrade (taldoM, nullptr, false, true), 0);

    ASSERT_TRUE (seen->windowFound);
    EXPECT_TRUE (seen->keysGoToWindow);
    if (seen->keysDelivered)
    {
        EXPECT_TRUE (seen->cancelAfterEscape);
        EXPECT_NE (seen->autoModeAfterA, seen->autoModeBefore);
    }
    resetUpgraderState();
}
