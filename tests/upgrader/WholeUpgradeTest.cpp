#include "upgrader/WholeUpgradeFixture.h"

#include "support/StandInFlashTool.h"
#include "upgrader/ProgramImage.h"

#include <gtest/gtest.h>

// Whole upgrades through the flashing tool, from Start to the unit's restart, against the stand-in
// tool that shares its simulated unit with the virtual MIDI ports.
namespace WholeUpgradeTest
{
    constexpr std::uint64_t firmwareAddress = 0x60010000;

    class ToolUpgrade : public WholeUpgrade
    {
    protected:
        ToolUpgrade()
        {
            // The unit runs its firmware and shows its MIDI ports; the test image is one sector.
            tool.update ([] (FlashToolUnit::State& s) { s.bootloader = false; });
            tool.attachMidiPorts (ports, clock, "QUORLAX Taldo-M");

            const auto testImage = temp.file ("check.bin");
            const auto testBytes = LoopbackHttpServer::generatedBody (4096);
            EXPECT_TRUE (testImage.replaceWithData (testBytes.getData(), testBytes.getSize()));
            quorlax::testImagePath = testImage.getFullPathName();

            offerFirmware (taldoM, "Taldo-M", "2.07", "taldo/taldo_m_2.07.bin", image);
        }

        ~ToolUpgrade() override
        {
            quorlax::setFlashToolTimeoutMs (0);
        }

        std::vector<unsigned char> firmwareInFlash() const
        {
            return tool.flash (firmwareAddress, image.getSize());
        }

        std::vector<unsigned char> imageBytes() const
        {
            auto* data = static_cast<const unsigned char*> (image.getData());
            return { data, data + image.getSize() };
        }

        // Erases of the firmware's region (the compatibility check erases its own region elsewhere).
        int firmwareErases() const
        {
            int n = 0;
            for (const auto& call : tool.calls())
                n += call.contains ("flash-erase-region") && call.contains ("0x60010000") ? 1 : 0;
            return n;
        }

        // The server takes far longer to answer the catalogue than any test waits, and the server
        // check's time-out is a minute.
        void serveCatalogueTooLate()
        {
            auto late = LoopbackHttpServer::text (200, UpgraderTest::catalogueXml ({ UpgraderTest::entry (taldoM, "Taldo-M", "2.07", "taldo_m_2.07.bin") }));
            late.headerDelayMs = 120000;
            server.serve ("/firmware.xml", late);
            quorlax::serverLimits().connectTimeoutMs = 60000;
        }

        bool eraseMessageShowing() const
        {
            return window->getProgressTitleLabel().getText().startsWith ("Ready to erase the old firmware...");
        }

    public:
        // What a fault does to the unit or the user at the erase message.
        void changeUnit (const std::function<void (FlashToolUnit::State&)>& change) { tool.update (change); }
        void escape() { pressEscape(); }

    protected:
        juce::MemoryBlock image = LoopbackHttpServer::generatedBody (20000);
        StandInFlashTool tool;
    };

    TEST_F (ToolUpgrade, AutoModeTakesTheCatalogueFirmwareAllTheWayIntoTheUnit)
    {
        auto& w = open (taldoM);
        ASSERT_TRUE (quorlax::autoMode) << "a flashing-tool product opens in auto mode";
        chooseVersion();

        juce::File midUpgradeShot;
        juce::String progressTitleAtErase;
        at ([this] { return eraseMessageShowing(); },
            [&]
            {
                progressTitleAtErase = window->getProgressTitleLabel().getText();
                midUpgradeShot = screenshot ("UpgradeWindow_FlashingToolErasing");
            });

        // One press of Start: Enter, Activate, Select and Upgrade follow by themselves.
        click (0);

        EXPECT_EQ (firmwareInFlash(), imageBytes()) << "the unit's flash holds the image byte for byte";
        EXPECT_EQ (firmwareErases(), 1);
        EXPECT_EQ (quorlax::writeMode, 1);
        EXPECT_FALSE (tool.state().bootloader) << "the unit was restarted into its new firmware";
        EXPECT_FALSE (quorlax::inBootloader);

        ASSERT_EQ (outcomeBoxes().size(), 1u);
        EXPECT_EQ (outcomeBoxes()[0].title, succeeded);
        EXPECT_EQ (outcomeBoxes()[0].text, upgradedText);

        // The download was the Upgrade step's to delete; the window is back at step 1 with the bar full.
        EXPECT_FALSE (workFolder().getChildFile ("taldo_m_2.07.bin").exists());
        EXPECT_FALSE (w.downloadIsTemporary);
        EXPECT_EQ (w.getCurrentStep(), 1);
        EXPECT_TRUE (w.unitPortName.isEmpty());
        EXPECT_EQ (w.getProgressTitleLabel().getText(), "Firmware Upgrade");
        EXPECT_EQ (dialog->getName(), "Firmware Upgrade");

        EXPECT_TRUE (progressOnlyRose());
        EXPECT_DOUBLE_EQ (w.getProgress(), 1.0);
        EXPECT_EQ (screenSaver, (std::vector<bool> { false, true })) << "off while writing, on again after";

        // The erase's console message on the progress title's one line.
        EXPECT_EQ (progressTitleAtErase, "Ready to erase the old firmware...  DO NOT CLOSE the command-line windows during firmware update!");
        EXPECT_NE (midUpgradeShot, juce::File());
        EXPECT_NE (screenshot ("UpgradeWindow_FlashingToolFinished"), juce::File());
    }

    TEST_F (ToolUpgrade, StepByStepWithTheButtons)
    {
        auto& w = open (taldoM);
        quorlax::autoMode = false;

        chooseDevice();
        click (0);
        ASSERT_EQ (w.getCurrentStep(), 2);
        click (1);
        ASSERT_EQ (w.getCurrentStep(), 3);
        ASSERT_TRUE (tool.state().bootloader);
        click (2);
        ASSERT_TRUE (quorlax::unitActivated);
        chooseVersion();
        click (3);
        ASSERT_TRUE (quorlax::firmwareReady);
        EXPECT_TRUE (tool.state().bootloader) << "the unit waits in its bootloader for the Upgrade step";
        EXPECT_EQ (firmwareErases(), 0);

        click (4);

        EXPECT_EQ (firmwareInFlash(), imageBytes());
        EXPECT_FALSE (tool.state().bootloader);
        ASSERT_FALSE (outcomeBoxes().empty());
        EXPECT_EQ (outcomeBoxes().back().title, succeeded);
        EXPECT_TRUE (progressOnlyRose());
        EXPECT_DOUBLE_EQ (w.getProgress(), 1.0);

        // Another upgrade needs the steps again from Start.
        EXPECT_FALSE (quorlax::unitActivated);
        EXPECT_FALSE (quorlax::firmwareReady);
        EXPECT_FALSE (w.getStepButton (4).isEnabled());
        EXPECT_EQ (w.onUpgrade (2), 0);
    }

    TEST_F (ToolUpgrade, LocalFileNamesAreCheckedAgainstTheUnitTheLatestStartFound)
    {
        auto& w = open (2058);
        quorlax::autoMode = false;
        w.online = false;
        const auto extenderFile = temp.file ("taldo_x_1.05.bin");
        ASSERT_TRUE (extenderFile.replaceWithData (image.getData(), image.getSize()));

        // Each unit as Start leaves it: first a Taldo-X1, then, in the same window, a Taldo-M.
        const struct { int product; bool accepted; } units[] = { { 2058, true }, { taldoM, false } };

        for (const auto& unit : units)
        {
            SCOPED_TRACE (unit.product);
            w.productId = w.foundProductId = unit.product;
            prompts.clear();
            prompts.answerFile (extenderFile);

            w.onSelectFirmware (2);

            EXPECT_EQ (quorlax::firmwareReady, unit.accepted);
            EXPECT_EQ (! boxes().empty() && boxes().back().text == "Not the matching firmware!", ! unit.accepted);
        }
    }

    TEST_F (ToolUpgrade, EscapeEndsTheWaitForASlowServerAtOnce)
    {
        if (! cancelEndsRequestsUnderWay())
            GTEST_SKIP() << noCancelUnderWine;

        // The server takes far longer to answer than the test waits, and the server check's time-out
        // is a minute: only a step whose window keeps running sees the Escape while it waits, and
        // only a cancel that ends the request under way ends the wait in time.
        serveCatalogueTooLate();

        auto& w = open (taldoM);
        quorlax::autoMode = false;
        w.productId = w.foundProductId = taldoM;
        // Escape once the server has the request: the request is under way.
        at ([this] { return titleSeen ("Looking for firmware on the server...") && server.requestCount ("/firmware.xml") > 0; },
            [this] { pressEscape(); });

        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (w.onSelectFirmware (2), 0);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 30000.0) << "the request under way was not ended";

        EXPECT_TRUE (quorlax::cancelRequested);
        EXPECT_TRUE (prompts.asked().empty()) << "no file chooser or box follows a cancel";
        EXPECT_FALSE (quorlax::firmwareReady);
        EXPECT_LE (server.requestCount ("/firmware.xml"), 1) << "no further tries after the cancel";
        EXPECT_FALSE (quorlax::stepBusy);
        EXPECT_EQ (dialog->getName(), "Firmware Upgrade");
    }

    TEST_F (ToolUpgrade, EveryPressOfSelectVersionIsANewRequestWhateverEscapeEndedBefore)
    {
        serveCatalogueTooLate();

        auto& w = open (taldoM);
        quorlax::autoMode = false;
        w.productId = w.foundProductId = taldoM;
        w.setStep (4);

        // The first press: Escape ends its wait for the slow server.
        at ([this] { return titleSeen ("Looking for firmware on the server..."); }, [this] { pressEscape(); });
        click (3);
        EXPECT_TRUE (prompts.asked().empty());
        EXPECT_FALSE (quorlax::cancelRequested) << "the Escape ended its own request only";

        // The server answers now. Each later press reaches it and offers the versions, also after
        // an Escape that came while nothing ran.
        serveCatalogue ({ UpgraderTest::entry (taldoM, "Taldo-M", "2.07", "taldo_m_2.07.bin") });
        for (const bool escapeFirst : { false, true })
        {
            SCOPED_TRACE (escapeFirst ? "after an Escape while nothing ran" : "after the Escape that ended the first press");
            if (escapeFirst)
                pressEscape();

            prompts.clear();
            prompts.answer (0);   // the version chooser: Cancel
            const auto requestsBefore = server.requestCount ("/firmware.xml");

            click (3);

            EXPECT_EQ (server.requestCount ("/firmware.xml") - requestsBefore, 2) << "the server check and the catalogue read";
            ASSERT_EQ (prompts.asked().size(), 1u);
            EXPECT_EQ (prompts.asked()[0].title, "Firmware Version");
            EXPECT_FALSE (quorlax::cancelRequested);
        }
    }

    //==============================================================================
    // Faults met once the Upgrade step has begun: each ends with its own message, the unit never
    // holds the image as if upgraded, and nothing says it was.
    struct Fault
    {
        const char* name;
        std::function<void (ToolUpgrade&)> inject;   // at the erase message
        juce::String title;
        juce::String text;
        bool firmwareErased;
    };

    inline void PrintTo (const Fault& fault, std::ostream* os) { *os << fault.name; }

    class ToolUpgradeFault : public ToolUpgrade, public ::testing::WithParamInterface<Fault>
    {
    };

    TEST_P (ToolUpgradeFault, EndsWithItsOwnMessageAndNeverAsUpgraded)
    {
        const auto& fault = GetParam();
        auto& w = open (taldoM);
        chooseVersion();
        at ([this] { return eraseMessageShowing(); }, [this, &fault] { fault.inject (*this); });

        click (0);

        ASSERT_EQ (outcomeBoxes().size(), 1u);
        EXPECT_EQ (outcomeBoxes()[0].title, fault.title);
        EXPECT_EQ (outcomeBoxes()[0].text, fault.text);
        EXPECT_FALSE (reportedAsUpgraded());
        EXPECT_NE (firmwareInFlash(), imageBytes());
        EXPECT_EQ (firmwareErases() > 0, fault.firmwareErased);

        EXPECT_EQ (w.getCurrentStep(), 1);
        EXPECT_DOUBLE_EQ (w.getProgress(), 0.0) << "a failed upgrade leaves no full bar";
        EXPECT_EQ (screenSaver, (std::vector<bool> { false, true }));
        EXPECT_FALSE (quorlax::stepBusy);
    }

    INSTANTIATE_TEST_SUITE_P (Faults, ToolUpgradeFault, ::testing::Values (
        Fault { "WriteError",
                [] (ToolUpgrade& t) { t.changeUnit ([] (FlashToolUnit::State& s) { s.writeError = true; }); },
                failed, quorlax::ProgramMessages::writeFailed, true },
        Fault { "ReadBackDiffers",
                [] (ToolUpgrade& t) { t.changeUnit ([] (FlashToolUnit::State& s) { s.readDiffers = true; }); },
                failed, quorlax::ProgramMessages::wrongData, true },
        Fault { "ToolHangs",
                [] (ToolUpgrade& t)
                {
                    quorlax::setFlashToolTimeoutMs (3000);
                    t.changeUnit ([] (FlashToolUnit::State& s) { s.hang = "write-memory"; });
                },
                failed, quorlax::ProgramMessages::toolTimedOut, true },
        Fault { "CancelBeforeTheErase",
                [] (ToolUpgrade& t) { t.escape(); },
                cancelled, "The firmware upgrade was cancelled before anything was written.\n\nYour unit keeps its firmware.",
                false }),
        [] (const ::testing::TestParamInfo<Fault>& info) { return std::string (info.param.name); });

    //==============================================================================
    // Downloads that must never reach the unit: the Select step falls back to the file chooser
    // (cancelled here) and nothing of the firmware's region is erased.
    TEST_F (ToolUpgrade, RefusedDownloadsNeverReachTheErase)
    {
        auto oversized = LoopbackHttpServer::bytes ({});
        oversized.generatedBytes = 2 << 20;

        const struct { const char* why; std::optional<LoopbackHttpServer::Answer> answer; } cases[] = {
            { "404 page", std::nullopt },
            { "oversized answer", oversized },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.why);
            LoopbackHttpServer own;
            quorlax::setFirmwareServerBase (own.base());
            own.serve ("/firmware.xml", LoopbackHttpServer::text (200, UpgraderTest::catalogueXml (
                           { UpgraderTest::entry (taldoM, "Taldo-M", "2.07", "taldo_m_2.07.bin") })));
            if (c.answer)
                own.serve ("/taldo_m_2.07.bin", *c.answer);

            tool.update ([] (FlashToolUnit::State& s) { s.bootloader = false; });
            prompts.clear();
            auto& w = open (taldoM);
            chooseVersion();
            prompts.answerFile ({});   // the local file chooser that follows: cancelled

            click (0);

            EXPECT_EQ (own.requestCount ("/taldo_m_2.07.bin"), 1);
            EXPECT_EQ (firmwareErases(), 0);
            EXPECT_TRUE (outcomeBoxes().empty());
            EXPECT_FALSE (quorlax::firmwareReady);
            EXPECT_FALSE (workFolder().getChildFile ("taldo_m_2.07.bin").exists());
            EXPECT_EQ (w.onUpgrade (2), 0) << "nothing to write";
            EXPECT_TRUE (screenSaver.empty());
        }
    }
}
