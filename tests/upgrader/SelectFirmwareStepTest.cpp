/*
 * Drives the firmware selection step from start to finish against a loopback HTTP server, with
 * each dialog answered by a script instead of a user. A test publishes a catalogue and image,
 * queues the dialog answers in the order the dialogs will open, then calls the step and reads what
 * it left behind: the fake window's records, the prompts shown, the work folder and the server's
 * request counts. The answers must be queued before the run, because the dialogs open inside it.
 * The path and mode flags are globals in quorlax, so the fixtures reset them around each test. The
 * last two tests run the same step through the real upgrade window.
 */
#include "upgrader/CatalogueServerFixture.h"
#include "upgrader/FirmwareCatalogue.h"
#include "upgrader/FirmwareSelectComponent.h"
#include "upgrader/SelectFirmwareStep.h"
#include "support/VirtualClock.h"

using namespace UpgraderTest;

namespace
{
    // The upgrade window as the Select step sees it, recording what the step does to it.
    class FakeWindow final : public quorlax::SelectStepWindow
    {
    public:
        int product = 2057;
        int code = 2057;
        // The tool branch takes the unit's present version from this text: with 2.05 here a 2.07
        // release is offered, and a test that changes it to 2.07 gets the up-to-date answer. The
        // numeric unitVersion matters to the MIDI tests, which set it themselves.
        juce::String portName { "MIDIIN4 (QUORLAX Taldo-M 2.05)" };
        float unitVersion = -1.0f;
        bool online = true;
        juce::ValueTree tree { "firmwares" };
        juce::String downloaded;
        bool temporaryDownload = false;
        int step = 3;
        bool tool = true, batch = false, cancel = false, bootloader = false, ready = false;

        std::vector<int> steps;
        juce::StringArray statuses;
        std::vector<juce::MemoryBlock> loaded;
        std::vector<float> loadedVersions;
        int upgrades = 0, resets = 0, busyOn = 0, busyOff = 0, handlersMade = 0;
        bool readyWhenUpgradeRan = false;
        juce::String firmwarePathWhenUpgradeRan;

        int foundProductId() const override { return product; }
        juce::String unitPortName() const override { return portName; }
        float currentFirmwareVersion() const override { return unitVersion; }
        bool isOnline() const override { return online; }
        // This and the other accessors that return a non-const reference hand out the fields
        // themselves, so whatever the step writes through them is what the assertions later read.
        juce::ValueTree& catalogue() override { return tree; }
        juce::String& downloadedFirmwarePath() override { return downloaded; }
        bool& downloadIsTemporary() override { return temporaryDownload; }
        int currentStep() const override { return step; }

        // Keeps the clamped value as the current step but records the number as it was passed.
        // Going to step 1 or below also disarms the window: setStep (0) leaves step at 1 and ready
        // false, and adds 0 to steps.
        void setStep (int n) override
        {
            step = n <= 1 ? 1 : n;
            if (n <= 1)
                ready = false;
            steps.push_back (n);
        }

        // The conditional picks one of the two counters as an lvalue, so the increment lands on
        // that counter and switching on and off are counted apart.
        void setBusy (bool b) override { ++(b ? busyOn : busyOff); }
        void showStatus (const juce::String& text) override { statuses.add (text); }
        void disableStartAndEnter() override {}
        void ensureMidiHandler() override { ++handlersMade; }
        int productCode() const override { return code; }

        // Copies the file's bytes during the call instead of keeping its path, because the MIDI
        // branch deletes a downloaded image after loading it and a later read would find nothing
        // to compare.
        void loadFirmware (const juce::File& file, float imageVersion) override
        {
            loadedVersions.push_back (imageVersion);
            juce::MemoryBlock data;
            file.loadFileAsData (data);
            loaded.push_back (data);
        }

        // Takes its snapshots at the moment of the call, so a test can prove that the step was
        // armed and the path set before the upgrade began, not merely by the end. The 7 differs
        // from the 1 that run() gives in auto mode, which shows that the upgrade's result is not
        // passed on as the step's.
        int onUpgrade (int) override
        {
            ++upgrades;
            readyWhenUpgradeRan = ready;
            firmwarePathWhenUpgradeRan = quorlax::firmwarePath;
            return 7;
        }

        int resetUnitInBootloader() override { ++resets; return 1; }
        bool toolMethod() const override { return tool; }
        bool batchMode() const override { return batch; }
        bool cancelRequested() const override { return cancel; }
        void requestCancel() override { cancel = true; }
        bool& inBootloader() override { return bootloader; }
        bool& firmwareReady() override { return ready; }
    };

    class SelectFirmwareStepTest : public CatalogueServerFixture
    {
    protected:
        SelectFirmwareStepTest()
        {
            // Member initialisers have already run here, so the false given to savedAuto below
            // does not overwrite this value. Tests change autoMode after this point, and the
            // destructor puts the saved value back even when an assertion ends the test early.
            savedAuto = quorlax::autoMode;
            quorlax::autoMode = false;
            quorlax::firmwarePath.clear();
        }

        ~SelectFirmwareStepTest() override
        {
            quorlax::autoMode = savedAuto;
            quorlax::firmwarePath.clear();
        }

        // The version chooser's answer: checks what it offers, then presses OK (or Cancel).
        ScriptedPrompts::Answer chooser (bool ok, juce::StringArray* offered = nullptr)
        {
            // The answer is a callback that runs while the dialog is open, inside run(), so the
            // array behind offered must still exist then. Passing no array skips collecting the
            // combo box items and just presses the button.
            return { 0, {}, {}, [ok, offered] (juce::Component& c)
            {
                // The cast to a reference throws if some other dialog has opened, so a wrong order
                // of dialogs fails here instead of giving a misleading result.
                auto& select = dynamic_cast<quorlax::FirmwareSelectComponent&> (c);

                for (auto* child : c.getChildren())
                {
                    if (auto* combo = dynamic_cast<juce::ComboBox*> (child); combo != nullptr && offered != nullptr)
                        for (int i = 0; i < combo->getNumItems(); ++i)
                            offered->add (combo->getItemText (i));

                    // Calls the handler directly instead of triggering the button, which would
                    // post a message. The choice is therefore already made when chosenResult() is
                    // read after the loop.
                    if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == (ok ? "OK" : "Cancel"))
                        select.buttonClicked (button);
                }

                return select.chosenResult();
            } };
        }

        // Passes on the callback part alone; the other members of the answer are dropped, and an
        // answer without a callback queues nothing.
        void queue (ScriptedPrompts::Answer a)
        {
            if (a.drive)
                prompts.answerWith (a.drive);
        }

        // The argument must be above zero for anything to happen: run (0) clears the ready flag
        // and returns 0 without touching the steps or the MIDI handler.
        int run() { return step.run (2); }

        juce::MemoryBlock image = LoopbackHttpServer::generatedBody (70000);
        // Declared before the step because the step is built on it and keeps using this same
        // object; members are destroyed in reverse order, so the window also outlives the step.
        FakeWindow window;
        quorlax::SelectFirmwareStep step { window };
        bool savedAuto = false;
    };

    juce::StringArray titles (const ScriptedPrompts& p)
    {
        juce::StringArray t;
        // Message boxes and choosers share one list in the order they were asked, so comparing the
        // titles checks both which dialogs opened and their sequence.
        for (const auto& a : p.asked())
            t.add (a.title);
        return t;
    }
}

TEST_F (SelectFirmwareStepTest, ToolBranchDownloadsTheChosenReleaseIntoTheWorkFolder)
{
    // The entry for product 2058 sits between the two for 2057 to show that entries are filtered
    // by product. OK is pressed without changing the selection, so the download of 2.07 also
    // proves which release is preselected.
    serveCatalogue ({ entry (2057, "Taldo-M", "2.07", "taldo/taldo_m_2.07.bin"),
                      entry (2058, "Taldo-X", "1.50", "taldo/taldo_x_1.50.bin"),
                      entry (2057, "Taldo-M", "2.06", "taldo/taldo_m_2.06.bin") });
    server.serve ("/taldo/taldo_m_2.07.bin", LoopbackHttpServer::bytes (image));

    juce::StringArray offered;
    queue (chooser (true, &offered));

    EXPECT_EQ (run(), 1);

    EXPECT_EQ (offered, juce::StringArray ("Taldo-M V2.07", "Taldo-M V2.06"));
    EXPECT_EQ (window.statuses, juce::StringArray ("Looking for firmware on the server...", "",
                                                   "Taldo-M 2.07 firmware is being downloaded here..."));
    const auto saved = workFolder().getChildFile ("taldo_m_2.07.bin");
    juce::MemoryBlock data;
    ASSERT_TRUE (saved.loadFileAsData (data));
    EXPECT_EQ (data, image);
    EXPECT_EQ (quorlax::firmwarePath, saved.getFullPathName());
    EXPECT_EQ (window.downloaded, saved.getFullPathName());
    EXPECT_TRUE (window.temporaryDownload);
    EXPECT_TRUE (window.ready);
    EXPECT_EQ (window.steps, (std::vector<int> { 4, 4, 5, 6 }));
    EXPECT_EQ (window.busyOn, 2);
    // Outside auto mode the step stops once the image is in place and the window is armed;
    // starting the upgrade is left to the user.
    EXPECT_EQ (window.upgrades, 0);
    EXPECT_EQ (prompts.messages(), juce::StringArray ("OK"));
    // Reading the catalogue costs two requests, a check of the server and then the read itself,
    // and the image is the third.
    EXPECT_EQ (server.totalRequests(), 3);
    EXPECT_FALSE (step.isRunning());
}

TEST_F (SelectFirmwareStepTest, AutoModeConfirmsTheChooserAndGoesOnToUpgrade)
{
    quorlax::autoMode = true;
    serveCatalogue ({ entry (2057, "Taldo-M", "2.07", "taldo/taldo_m_2.07.bin") });
    server.serve ("/taldo/taldo_m_2.07.bin", LoopbackHttpServer::bytes (image));

    // Nothing is clicked: the chooser confirms itself once its dialog runs the message loop.
    prompts.answerWith ([] (juce::Component& c)
    {
        // The chooser's self-confirmation is a queued message, and this callback stands in for the
        // dialog's loop. Without dispatching here, chosenResult() would be read before the
        // confirmation had been delivered.
        VirtualClock::dispatchQueuedMessages();
        return dynamic_cast<quorlax::FirmwareSelectComponent&> (c).chosenResult();
    });

    EXPECT_EQ (run(), 1);
    EXPECT_EQ (window.upgrades, 1);
    EXPECT_TRUE (window.readyWhenUpgradeRan);
    EXPECT_EQ (window.firmwarePathWhenUpgradeRan, workFolder().getChildFile ("taldo_m_2.07.bin").getFullPathName());
    EXPECT_TRUE (prompts.messages().isEmpty());
}

TEST_F (SelectFirmwareStepTest, UpToDateUnitIsNotLeftArmedWithAnOldImage)
{
    serveCatalogue ({ entry (2057, "Taldo-M", "2.05", "taldo/taldo_m_2.05.bin"),
                      entry (2057, "Taldo-M", "2.07", "taldo/taldo_m_2.07.bin") });
    window.portName = "MIDIIN4 (QUORLAX Taldo-M 2.07)";
    // A path left from an earlier run. If the step ended as up to date without clearing it, a
    // later upgrade could flash that old image.
    quorlax::firmwarePath = "/earlier/taldo_m_1.00.bin";
    quorlax::autoMode = true;

    EXPECT_EQ (run(), 1);

    EXPECT_EQ (prompts.messages(), juce::StringArray ("Your device is up-to-date."));
    EXPECT_EQ (titles (prompts), juce::StringArray ("Firmware Upgrade"));   // no chooser
    EXPECT_TRUE (quorlax::firmwarePath.isEmpty());
    EXPECT_FALSE (window.ready);
    // With nothing to install, the step asks for the whole run to be cancelled and resets the unit
    // once. It still returns 1 and moves on to step 6, so neither the result nor the step number
    // tells a caller that an image is ready.
    EXPECT_TRUE (window.cancel);
    EXPECT_EQ (window.resets, 1);
    EXPECT_FALSE (window.bootloader);
    EXPECT_EQ (window.upgrades, 0);
    EXPECT_EQ (window.steps.back(), 6);
}

TEST_F (SelectFirmwareStepTest, SingleEntryAtTheUnitsVersionStillOffersIt)
{
    serveCatalogue ({ entry (2057, "Taldo-M", "2.05", "taldo/taldo_m_2.05.bin") });
    server.serve ("/taldo/taldo_m_2.05.bin", LoopbackHttpServer::bytes (image));
    queue (chooser (true));
    window.bootloader = true;

    EXPECT_EQ (run(), 1);
    // The comparison is exact and the small first letter matters: this notice comes before a
    // chooser that still offers the release, while the capitalised one ends the selection without
    // a chooser.
    EXPECT_EQ (prompts.messages(), juce::StringArray ("your device is up-to-date."));
    EXPECT_TRUE (window.ready);

    // The unit waits in its bootloader for the Upgrade step.
    EXPECT_EQ (window.resets, 0);
    EXPECT_TRUE (window.bootloader);
}

TEST_F (SelectFirmwareStepTest, HostileDownloadsFallBackToTheFileChooserAndFlashNothing)
{
    auto huge = LoopbackHttpServer::bytes ({});
    // The shift gives 2097152 bytes, made by the server as it sends. The ordinary image of 70000
    // bytes is accepted elsewhere, and the cut answer below sends 1000 of those 70000.
    huge.generatedBytes = 2 << 20;
    auto cut = LoopbackHttpServer::bytes (image);
    cut.sendBytes = 1000;

    const struct { const char* why; std::optional<LoopbackHttpServer::Answer> answer; } cases[] = {
        { "404", std::nullopt },
        { "error page with status 200", LoopbackHttpServer::text (200, "<html><body>Error</body></html>", "text/html") },
        { "cut short", cut },
        { "larger than the unit takes", huge },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        // A fresh server for each case starts its request counts at zero and carries over no
        // answer from the case before. A case without an answer leaves the image's path unserved,
        // which gives the 404.
        LoopbackHttpServer own;
        quorlax::setFirmwareServerBase (own.base());
        own.serve ("/firmware.xml", LoopbackHttpServer::text (200, catalogueXml ({ entry (2057, "Taldo-M", "2.07", "taldo_m_2.07.bin") })));
        if (c.answer)
            own.serve ("/taldo_m_2.07.bin", *c.answer);

        prompts.clear();
        queue (chooser (true));
        prompts.answerFile ({});   // the file chooser: cancelled

        EXPECT_EQ (run(), 0);
        EXPECT_EQ (titles (prompts), juce::StringArray ("Firmware Version", "Choose The Firmware File"));
        EXPECT_TRUE (filesIn (workFolder()).isEmpty());
        EXPECT_FALSE (window.ready);
        EXPECT_EQ (window.upgrades, 0);
        // The tool branch asks once and then turns to the file chooser; the MIDI branch makes
        // three attempts.
        EXPECT_EQ (own.requestCount ("/taldo_m_2.07.bin"), 1);
    }
}

TEST_F (SelectFirmwareStepTest, FailedDownloadMessageShowsAfterAMatchingLocalFile)
{
    serveCatalogue ({ entry (2057, "Taldo-M", "2.07", "taldo_m_2.07.bin") });
    // The upper-case name shows that a local file is matched to the product without regard to
    // case.
    const auto local = workFolder().getChildFile ("TALDO_M_2.07.bin");
    ASSERT_TRUE (local.replaceWithData (image.getData(), image.getSize()));

    queue (chooser (true));
    prompts.answerFile (local);

    EXPECT_EQ (run(), 1);
    ASSERT_EQ (prompts.messages().size(), 1);
    EXPECT_TRUE (prompts.messages()[0].startsWith ("Could not download firmware file")) << prompts.messages()[0];
    EXPECT_EQ (quorlax::firmwarePath, local.getFullPathName());
    // The flag marks files the step fetched itself. A file the user picked stays theirs and must
    // not be treated as a temporary download.
    EXPECT_FALSE (window.temporaryDownload);
}

TEST_F (SelectFirmwareStepTest, HostileFileNamesAreRefusedWithoutARequest)
{
    // Each name fails for its own reason: parent or home folders, a leading dot or dash,
    // backslashes, spaces, percent escapes, a colon, or nothing after the last slash. A plain
    // folder and forward slash is no reason, since taldo/taldo_m_2.07.bin downloads in other
    // tests.
    const char* names[] = { "..", "taldo/..", "~", "~taldo_m_2.07.bin", ".taldo_m_2.07.bin", "-taldo_m_2.07.bin",
                            "..\\..\\taldo_m_2.07.bin", "taldo\\taldo_m_2.07.bin", "taldo m 2.07.bin",
                            "%2e%2e%2ftaldo_m_2.07.bin", "taldo_m_2.07.bin:stream", "", "taldo/",
                            "taldo_x_2.07.bin" /* another product's image */ };

    for (const auto* name : names)
    {
        SCOPED_TRACE (name);
        LoopbackHttpServer own;
        quorlax::setFirmwareServerBase (own.base());
        own.serve ("/firmware.xml", LoopbackHttpServer::text (200, catalogueXml ({ entry (2057, "Taldo-M", "2.07", name) })));

        prompts.clear();
        queue (chooser (true));
        prompts.answerFile ({});

        // The window is shared by all the names, so the path is emptied first; otherwise a value
        // from an earlier round could decide the check below.
        window.downloaded.clear();
        EXPECT_EQ (run(), 0);
        EXPECT_EQ (own.totalRequests(), 2);   // the catalogue only
        EXPECT_TRUE (window.downloaded.isEmpty()) << "the file chooser starts nowhere the name led";
        EXPECT_TRUE (filesIn (workFolder()).isEmpty());
        EXPECT_FALSE (window.ready);
    }

    // The refusal names itself in the end box once a local file is taken.
    LoopbackHttpServer own;
    quorlax::setFirmwareServerBase (own.base());
    own.serve ("/firmware.xml", LoopbackHttpServer::text (200, catalogueXml ({ entry (2057, "Taldo-M", "2.07", "../../x/..") })));
    // Created after the loop, because each round there expects the work folder to be empty.
    const auto local = workFolder().getChildFile ("taldo_m_2.07.bin");
    ASSERT_TRUE (local.replaceWithData (image.getData(), image.getSize()));
    prompts.clear();
    queue (chooser (true));
    prompts.answerFile (local);
    EXPECT_EQ (run(), 1);
    ASSERT_EQ (prompts.messages().size(), 1);
    EXPECT_TRUE (prompts.messages()[0].startsWith ("Could not download firmware file\nRefused: "));
}

TEST_F (SelectFirmwareStepTest, CatalogueFailuresGoToTheFileChooserWithTheirMessage)
{
    const auto local = workFolder().getChildFile ("taldo_m_2.07.bin");
    ASSERT_TRUE (local.replaceWithData (image.getData(), image.getSize()));

    // In each case the step recovers through the local file and ends armed with result 1, so the
    // box's text is what tells the failures apart. An unserved catalogue counts as no failure
    // worth reporting and keeps the plain OK.
    const struct { const char* why; std::optional<LoopbackHttpServer::Answer> answer; const char* box; } cases[] = {
        { "server unavailable: the message stays OK", std::nullopt, "OK" },
        { "no XML", LoopbackHttpServer::text (200, "garbage", "text/plain"), "Error connecting to server" },
        { "no entry", LoopbackHttpServer::text (200, catalogueXml ({ entry (2058, "X", "1.0", "taldo_x_1.0.bin") })),
          "No firmware matches in the server, please try again manually!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        LoopbackHttpServer own;
        quorlax::setFirmwareServerBase (own.base());
        if (c.answer)
            own.serve ("/firmware.xml", *c.answer);

        prompts.clear();
        prompts.answerFile (local);
        EXPECT_EQ (run(), 1);
        EXPECT_EQ (titles (prompts), juce::StringArray ("Choose The Firmware File", "Firmware Upgrade"));
        EXPECT_EQ (prompts.messages(), juce::StringArray (c.box));
        EXPECT_TRUE (window.ready);
    }
}

TEST_F (SelectFirmwareStepTest, OfflineLocalFileFallbackChecksTheName)
{
    window.online = false;
    // The step can ask for the product through two accessors, so both fields change together;
    // different values would describe two units at once.
    window.product = window.code = 2076;   // Taldo-X5

    // The accepted names carry taldo_x followed by an underscore, in either case and with a dot or
    // an underscore inside the version. taldo_xv3.bin lacks that underscore and is refused
    // although it begins the same way.
    const struct { const char* name; bool accepted; } cases[] = {
        { "taldo_x_v3_05.bin", true },
        { "TALDO_X_V3.05.bin", true },
        { "taldo_m_v3.05.bin", false },
        { "taldo_xv3.bin", false },
        { "firmware.bin", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = workFolder().getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (image.getData(), image.getSize()));
        quorlax::firmwarePath.clear();
        window.steps.clear();
        prompts.clear();
        prompts.answerFile (file);

        // A refused file also gives 1. The result says that the step ran to its end, and the ready
        // flag says whether there is an image to flash; 0 is kept here for a cancelled chooser.
        EXPECT_EQ (run(), 1);
        EXPECT_EQ (window.ready, c.accepted);
        EXPECT_EQ (quorlax::firmwarePath, c.accepted ? file.getFullPathName() : juce::String());
        EXPECT_EQ (prompts.messages(), juce::StringArray (c.accepted ? "OK" : "Not the matching firmware!"));
        EXPECT_EQ (window.steps.back(), c.accepted ? 6 : 4);
        EXPECT_EQ (server.totalRequests(), 0);
    }

    // Batch mode refuses without a box; a cancelled chooser ends the step with 0.
    window.batch = true;
    prompts.clear();
    prompts.answerFile (workFolder().getChildFile ("firmware.bin"));
    EXPECT_EQ (run(), 1);
    EXPECT_TRUE (prompts.messages().isEmpty());

    prompts.answerFile ({});
    EXPECT_EQ (run(), 0);
}

TEST_F (SelectFirmwareStepTest, StepNeedsAttemptsAndIsSingleEntry)
{
    // Armed beforehand so that the refusal's clearing of the flag can be seen; the field's default
    // of false would prove nothing.
    window.ready = true;
    EXPECT_EQ (step.run (0), 0);
    EXPECT_FALSE (window.ready);
    EXPECT_TRUE (window.steps.empty());
    EXPECT_EQ (window.handlersMade, 0);

    // A second press while the first waits in the version chooser does nothing.
    serveCatalogue ({ entry (2057, "Taldo-M", "2.07", "taldo_m_2.07.bin") });
    // Starts at a value the step is not expected to return, so the check for 0 also fails if the
    // callback never ran.
    int inner = -5;
    size_t stepsBefore = 0;
    prompts.answerWith ([&] (juce::Component&)
    {
        stepsBefore = window.steps.size();
        // Runs while the outer call is still waiting in its chooser. The inner call must return 0
        // without recording a step, and the callback's own 0 then cancels the chooser and ends the
        // outer call.
        inner = step.run (2);
        EXPECT_EQ (window.steps.size(), stepsBefore);
        return 0;
    });

    EXPECT_EQ (run(), 0);
    EXPECT_EQ (inner, 0);
    EXPECT_FALSE (step.isRunning());
}

TEST_F (SelectFirmwareStepTest, MidiBranchTreatsEqualThousandthsAsUpToDate)
{
    window.tool = false;
    // Builds 1.014 digit by digit in mixed float and double arithmetic, so it may differ in its
    // last bits from the catalogue's parsed 1.014. Compared as thousandths both are 1014 and the
    // unit is up to date; a plain comparison of floats could offer the same version again.
    float reported = (float) (1 + 0 * 0.1 + 1 * 0.01);
    window.unitVersion = (float) ((double) reported + 4 * 0.001);
    serveCatalogue ({ entry (2057, "Taldo-M", "1.014", "taldo/taldo_m_1.014.bin") });

    EXPECT_EQ (run(), 1);
    EXPECT_EQ (prompts.messages(), juce::StringArray ("Your unit is up-to-date!"));
    EXPECT_EQ (titles (prompts), juce::StringArray ("Load File"));
    // The MIDI branch goes back to the first step when there is nothing to install, whereas the
    // tool branch ends at 6.
    EXPECT_EQ (window.steps.back(), 1);
    EXPECT_EQ (server.requestCount ("/taldo/taldo_m_1.014.bin"), 0);
}

TEST_F (SelectFirmwareStepTest, MidiBranchLoadsTheDownloadAndDeletesIt)
{
    window.tool = false;
    window.unitVersion = 1.0f;
    serveCatalogue ({ entry (2057, "Taldo-M", "1.014", "taldo/taldo_m_1.014.bin") });
    server.serve ("/taldo/taldo_m_1.014.bin", LoopbackHttpServer::bytes (image));
    queue (chooser (true));

    EXPECT_EQ (run(), 1);
    ASSERT_EQ (window.loaded.size(), 1u);
    EXPECT_EQ (window.loaded[0], image);
    EXPECT_TRUE (juce::File (window.downloaded).isAChildOf (workFolder()))
        << "downloaded into the program's own folder, not the shared temporary one: " << window.downloaded;
    // The file is gone once its bytes are loaded, but the window keeps the path, which is how this
    // check knows where to look.
    EXPECT_FALSE (juce::File (window.downloaded).exists());
    EXPECT_TRUE (window.ready);
    EXPECT_EQ (window.steps.back(), 5);
    EXPECT_TRUE (filesIn (workFolder()).isEmpty());
}

TEST_F (SelectFirmwareStepTest, MidiBranchExpectsTheVersionOfWhereTheImageCameFrom)
{
    // The version the unit must report after the upgrade: the catalogue entry's own, its file
    // name's when the entry gives none, or a local file's name. Each source differs from the others.
    const auto local = workFolder().getChildFile ("taldo_m_1.250.bin");
    ASSERT_TRUE (local.replaceWithData (image.getData(), image.getSize()));

    const struct { const char* source; const char* entryVersion; bool online; float expected; } cases[] = {
        { "the catalogue entry's version", "1.300", true, 1.3f },
        { "the entry's file name when it gives no version", "", true, 1.014f },
        { "a local file's name", "", false, 1.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.source);
        // Assigning a new window resets the records in place. The step still refers to the same
        // object, so it needs no rebuilding between cases.
        window = FakeWindow();
        window.tool = false;
        window.unitVersion = 1.0f;
        window.online = c.online;
        serveCatalogue ({ entry (2057, "Taldo-M", c.entryVersion, "taldo/taldo_m_1.014.bin") });
        server.serve ("/taldo/taldo_m_1.014.bin", LoopbackHttpServer::bytes (image));
        prompts.clear();
        if (c.online)
            queue (chooser (true));
        else
            prompts.answerFile (local);

        EXPECT_EQ (run(), 1);
        ASSERT_EQ (window.loadedVersions.size(), 1u);
        // Compared as thousandths to keep float rounding out of it: the three cases give 1300,
        // 1014 and 1250. As no two sources share a number, taking the version from the wrong one
        // cannot pass.
        EXPECT_EQ (quorlax::versionThousandths (window.loadedVersions[0]), quorlax::versionThousandths (c.expected));
    }
}

TEST_F (SelectFirmwareStepTest, MidiBranchTriesThreeTimesThenOffersALocalFile)
{
    VirtualClock clock;   // the pauses between attempts take no real time
    window.tool = false;
    window.unitVersion = 1.0f;
    serveCatalogue ({ entry (2057, "Taldo-M", "1.014", "taldo/taldo_m_1.014.bin") });
    server.serve ("/taldo/taldo_m_1.014.bin", LoopbackHttpServer::text (500, "<html>busy</html>", "text/html"));
    queue (chooser (true));
    prompts.answerFile ({});

    // Giving up in the MIDI branch yields -1, where the tool branch returns 0 for a cancelled file
    // chooser.
    EXPECT_EQ (run(), -1);
    EXPECT_EQ (server.requestCount ("/taldo/taldo_m_1.014.bin"), 3);
    // The version is chosen once and kept for all three attempts. The failure box comes before the
    // file chooser here, while the tool branch shows it after a local file has been taken.
    EXPECT_EQ (titles (prompts), juce::StringArray ("Firmware Version", "Firmware Download", "Choose The Firmware File"));
    EXPECT_TRUE (prompts.messages()[0].startsWith ("Could not download firmware file"));
    EXPECT_TRUE (window.loaded.empty());
    EXPECT_FALSE (window.ready);
}

TEST_F (SelectFirmwareStepTest, MidiBranchCancelledChooserLeavesTheStepUnarmed)
{
    window.tool = false;
    window.unitVersion = 1.0f;
    window.step = 4;
    serveCatalogue ({ entry (2057, "Taldo-M", "1.014", "taldo/taldo_m_1.014.bin") });
    queue (chooser (false));

    EXPECT_EQ (run(), -1);
    EXPECT_FALSE (window.ready);
    // steps holds recorded calls and not the starting value, so this proves that the step itself
    // set 4 on its way out.
    EXPECT_EQ (window.steps.back(), 4);
    EXPECT_TRUE (prompts.messages().isEmpty());
}

TEST_F (SelectFirmwareStepTest, MidiBranchRefusesAnotherProductsLocalFile)
{
    window.tool = false;
    window.online = false;
    const auto wrong = workFolder().getChildFile ("taldo_x_1.0.bin");
    ASSERT_TRUE (wrong.replaceWithData (image.getData(), image.getSize()));
    prompts.answerFile (wrong);

    // Unlike the tool branch, which returns 1 after refusing a file, the MIDI branch reports the
    // refusal as 0.
    EXPECT_EQ (run(), 0);
    EXPECT_EQ (titles (prompts), juce::StringArray ("Choose The Firmware File", "Load File"));
    EXPECT_EQ (prompts.messages(), juce::StringArray ("Not the matching firmware!"));
    EXPECT_TRUE (window.loaded.empty());
}

#include "upgrader/FirmwareUpgradeComponent.h"
#include "upgrader/UpgraderState.h"

namespace
{
    // The upgrade window itself running its Select step; the upgrader's state is put back after.
    class UpgradeWindowSelectStep : public CatalogueServerFixture
    {
    protected:
        // Runs after the test body has destroyed its window, so nothing the window does can set
        // these globals again. They go back to fixed values, not saved ones, because building the
        // window changes them.
        ~UpgradeWindowSelectStep() override
        {
            using namespace quorlax;
            autoMode = false;
            toolMethod = false;
            cancelRequested = false;
            inBootloader = false;
            firmwareReady = false;
            firmwarePath.clear();
        }

        // Works in auto mode, where the chooser confirms itself; a test with autoMode off has to
        // press OK in its own callback.
        void confirmChooserByItself()
        {
            prompts.answerWith ([] (juce::Component& c)
            {
                VirtualClock::dispatchQueuedMessages();
                return dynamic_cast<quorlax::FirmwareSelectComponent&> (c).chosenResult();
            });
        }

        juce::MemoryBlock image = LoopbackHttpServer::generatedBody (5000);
    };
}

TEST_F (UpgradeWindowSelectStep, FlashingToolProductDownloadsIntoTheWorkFolderInAutoMode)
{
    quorlax::FirmwareUpgradeComponent window (2057, true);   // method 3: auto mode, flashing tool
    // The window's constructor sets these globals from the product. Stopping here when they are
    // wrong keeps the test from running down the other branch and failing somewhere misleading.
    ASSERT_TRUE (quorlax::autoMode);
    ASSERT_TRUE (quorlax::toolMethod);
    window.unitPortName = "MIDIIN4 (QUORLAX Taldo-M 2.05)";
    window.setStep (4);

    serveCatalogue ({ entry (2057, "Taldo-M", "2.07", "taldo/taldo_m_2.07.bin") });
    server.serve ("/taldo/taldo_m_2.07.bin", LoopbackHttpServer::bytes (image));
    confirmChooserByItself();

    EXPECT_EQ (window.onSelectFirmware (2), 1);

    const auto saved = workFolder().getChildFile ("taldo_m_2.07.bin");
    EXPECT_EQ (saved.getSize(), (juce::int64) image.getSize());
    EXPECT_EQ (quorlax::firmwarePath, saved.getFullPathName());
    EXPECT_EQ (window.downloadedFirmwarePath, saved.getFullPathName());
    EXPECT_TRUE (window.downloadIsTemporary);
    EXPECT_TRUE (quorlax::firmwareReady);
    EXPECT_NE (window.midiHandler, nullptr);
    EXPECT_TRUE (prompts.messages().isEmpty());
}

TEST_F (UpgradeWindowSelectStep, MidiProductLoadsTheImageFromItsSpecialCatalogue)
{
    quorlax::FirmwareUpgradeComponent window (94, true);     // method 2: the MIDI link
    ASSERT_FALSE (quorlax::toolMethod);
    // Must follow the construction of the window, which sets the mode itself. With auto mode off,
    // the OK button has to be pressed below.
    quorlax::autoMode = false;
    window.currentFirmwareVersion = 1.0f;
    window.setStep (4);

    serveCatalogue ({ entry (94, "Special", "1.100", "special/special_1.100.bin") }, "firmware-special.xml");
    server.serve ("/special/special_1.100.bin", LoopbackHttpServer::bytes (image));
    prompts.answerWith ([] (juce::Component& c)
    {
        auto& chooser = dynamic_cast<quorlax::FirmwareSelectComponent&> (c);
        for (auto* child : c.getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == "OK")
                chooser.buttonClicked (b);
        return chooser.chosenResult();
    });

    EXPECT_EQ (window.onSelectFirmware (2), 1);
    ASSERT_NE (window.midiHandler, nullptr);
    // The handler must hold the whole image in memory by now, because the next check expects the
    // file it came from to be gone.
    EXPECT_EQ (window.midiHandler->getFirmwareSize(), (int) image.getSize());
    EXPECT_FALSE (juce::File (window.downloadedFirmwarePath).exists()) << "the temporary download is gone";
    EXPECT_EQ (window.getCurrentStep(), 5);
    EXPECT_TRUE (quorlax::firmwareReady);
    // This product's releases are listed in a catalogue of their own, and the ordinary one must
    // not be asked for even as a first try.
    EXPECT_EQ (server.requestCount ("/firmware.xml"), 0);
}
