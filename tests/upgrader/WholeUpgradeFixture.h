#pragma once

#include "shell/Platform.h"
#include "support/Screenshots.h"
#include "support/SimulatedBootloader.h"
#include "support/VirtualClock.h"
#include "support/VirtualMidiPorts.h"
#include "upgrader/CatalogueServerFixture.h"
#include "upgrader/CompatibilityCheck.h"
#include "upgrader/DeviceSelectComponent.h"
#include "upgrader/FirmwareCatalogue.h"
#include "upgrader/FirmwareSelectComponent.h"
#include "upgrader/FirmwareUpgradeComponent.h"
#include "upgrader/FlashTool.h"
#include "upgrader/UnitSearch.h"
#include "upgrader/UpgraderState.h"
#include "UpgraderTestState.h"

#include <functional>
#include <vector>

namespace WholeUpgradeTest
{
    constexpr int taldoM = 2057;     // flashing tool (method 3)
    constexpr int kestra49 = 94;     // MIDI upgrade, first form (method 2)
    constexpr int feronA1 = 4128;    // MIDI upgrade, second form (method 4)

    const juce::String succeeded ("Firmware Upgrade Succeeded");
    const juce::String failed ("Firmware Upgrade Failed");
    const juce::String cancelled ("Firmware Upgrade Cancelled");
    const juce::String upgradedText ("Your firmware has been upgraded!");
    const juce::String powerCycleText ("Your firmware has been upgraded! Power off your unit and wait for 5 seconds, "
                                       "then turn back on for changes to take effect");

    inline void resetUpgraderState()
    {
        using namespace quorlax;
        UpgraderTest::resetUpgraderFlags();
        writeMode = 1;
        firmwarePath.clear();
        setProcessorModelForTests ("Intel(R) Core(TM) i7");
    }

    inline std::vector<juce::uint8> toBytes (const juce::MemoryBlock& block)
    {
        auto* data = static_cast<const juce::uint8*> (block.getData());
        return { data, data + block.getSize() };
    }

    // The whole upgrade window inside a dialog (its title shows the status), on the virtual clock,
    // with the virtual MIDI ports, the scripted prompts and a loopback firmware server. It keeps
    // every progress value the window showed at a turn of the clock, the dialog's titles, and the
    // screen saver's switches; and it can act at a turn of the clock when a condition first holds.
    class WholeUpgrade : public UpgraderTest::CatalogueServerFixture, private juce::ComponentListener
    {
    protected:
        WholeUpgrade()
        {
            resetUpgraderState();
            Platform::setScreenSaverSwitchForTests ([this] (bool on) { screenSaver.push_back (on); });

            hook = clock.addAdvanceHook ([this] (juce::int64)
            {
                if (window == nullptr)
                    return;

                progress.push_back (window->getProgress());

                // Copied: an action may add another.
                auto pending = std::move (actions);
                actions.clear();
                for (auto& a : pending)
                {
                    if (a.when())
                        a.then();
                    else
                        actions.push_back (std::move (a));
                }
            });
        }

        ~WholeUpgrade() override
        {
            clock.removeAdvanceHook (hook);
            close();
            Platform::setScreenSaverSwitchForTests (nullptr);
            quorlax::testImagePath.clear();
            resetUpgraderState();
        }

        // A new upgrade window for the product (the one open before is closed first).
        quorlax::FirmwareUpgradeComponent& open (int product)
        {
            close();
            progress.clear();
            screenSaver.clear();
            titles.clear();
            window = std::make_unique<quorlax::FirmwareUpgradeComponent> (product, true);
            dialog = std::make_unique<juce::DialogWindow> ("Firmware Upgrade", juce::Colours::lightgrey, false);
            dialog->setContentNonOwned (window.get(), true);
            dialog->addComponentListener (this);
            return *window;
        }

        void close()
        {
            if (dialog != nullptr)
            {
                dialog->removeComponentListener (this);
                dialog->clearContentComponent();
            }
            dialog.reset();
            window.reset();
        }

        // Runs then() at the first turn of the clock at which when() holds.
        void at (std::function<bool()> when, std::function<void()> then)
        {
            actions.push_back ({ std::move (when), std::move (then) });
        }

        void pressEscape()
        {
            window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }

        // Clicks a step button as the user does, and runs the step it starts.
        void click (int stepIndex)
        {
            auto& button = window->getStepButton (stepIndex);
            ASSERT_TRUE (button.isEnabled()) << button.getButtonText().toStdString();
            button.triggerClick();
            VirtualClock::dispatchQueuedMessages();
        }

        // Answers the device chooser: lets it confirm itself (auto mode), or picks the preselected
        // entry and presses OK.
        void chooseDevice()
        {
            prompts.answerWith ([] (juce::Component& content)
            {
                auto& chooser = dynamic_cast<quorlax::DeviceSelectComponent&> (content);
                VirtualClock::dispatchQueuedMessages();
                if (chooser.getResult() < 0)
                    chooser.acceptSelection();
                return chooser.getResult();
            });
        }

        // Answers the version chooser: lets it confirm itself (auto mode), or presses OK.
        void chooseVersion()
        {
            prompts.answerWith ([] (juce::Component& content)
            {
                auto& chooser = dynamic_cast<quorlax::FirmwareSelectComponent&> (content);
                VirtualClock::dispatchQueuedMessages();
                if (chooser.chosenResult() < 0)
                    for (auto* child : content.getChildren())
                        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == "OK")
                            chooser.buttonClicked (b);
                return chooser.chosenResult();
            });
        }

        // The firmware release the catalogue offers for the product, and its image.
        void offerFirmware (int pid, const juce::String& name, const juce::String& version, const juce::String& fw,
                            const juce::MemoryBlock& image, const juce::String& catalogueFile = "firmware.xml")
        {
            serveCatalogue ({ UpgraderTest::entry (pid, name, version, fw) }, catalogueFile);
            server.serve ("/" + fw, LoopbackHttpServer::bytes (image));
        }

        struct Box
        {
            juce::String title, text;
        };

        std::vector<Box> boxes() const
        {
            std::vector<Box> shown;
            for (const auto& a : prompts.asked())
                if (a.kind == ScriptedPrompts::Kind::message)
                    shown.push_back ({ a.title, a.text });
            return shown;
        }

        // The boxes that report an upgrade's outcome.
        std::vector<Box> outcomeBoxes() const
        {
            std::vector<Box> shown;
            for (const auto& b : boxes())
                if (b.title.startsWith ("Firmware Upgrade ") || b.text.contains ("upgrade"))
                    shown.push_back (b);
            return shown;
        }

        bool reportedAsUpgraded() const
        {
            for (const auto& b : boxes())
                if (b.title == succeeded || b.text.contains (upgradedText))
                    return true;
            return false;
        }

        // The progress the window showed never went down, from the first value on.
        bool progressOnlyRose() const
        {
            for (size_t i = 1; i < progress.size(); ++i)
                if (progress[i] < progress[i - 1])
                    return false;
            return true;
        }

        // The window as it looks now, in the screenshot set. The progress bar animates towards its
        // value on a real-time timer: it is given the time to get there first.
        juce::File screenshot (const juce::String& name)
        {
            for (int i = 0; i < 70; ++i)
            {
                juce::Thread::sleep (20);
                juce::Timer::callPendingTimersSynchronously();
            }
            return PlexaTest::saveScreenshot (*window, name, juce::Colours::lightgrey);
        }

        bool titleSeen (const juce::String& text) const
        {
            for (const auto& t : titles)
                if (t.contains (text))
                    return true;
            return false;
        }

        VirtualClock clock;
        VirtualMidiPorts ports { &clock };
        std::unique_ptr<quorlax::FirmwareUpgradeComponent> window;
        std::unique_ptr<juce::DialogWindow> dialog;
        std::vector<double> progress;
        std::vector<bool> screenSaver;
        juce::StringArray titles;

    private:
        void componentNameChanged (juce::Component& component) override
        {
            titles.add (component.getName());
        }

        struct Action
        {
            std::function<bool()> when;
            std::function<void()> then;
        };

        std::vector<Action> actions;
        int hook = 0;
    };
}
