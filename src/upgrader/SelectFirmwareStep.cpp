/*
 * Finds the firmware for the Upgrade step, in the server's catalogue or as a local .bin file.
 * run() resets the window's flags and enters one of two branches: the tool branch leaves the path
 * of an image in firmwarePath, the MIDI branch hands the file to window.loadFirmware(). Both fetch
 * the catalogue, weigh the unit's version against it, let the user pick a release, check that
 * entry before downloading it, and turn to a local file when the server or the download fails.
 * toolEnd() and midiEnd() show the outcome and, in autoMode, start the upgrade themselves.
 */
#include "upgrader/SelectFirmwareStep.h"
#include "upgrader/FirmwareCatalogue.h"
#include "upgrader/FirmwareDownload.h"
#include "upgrader/FirmwareNameChecks.h"
#include "upgrader/FirmwareSelectComponent.h"
#include "upgrader/UpgraderState.h"
#include "shell/Platform.h"
#include "shell/Prompts.h"
#include "unitlink/ProductRegistry.h"
#include "unitlink/Wait.h"

namespace quorlax
{
    namespace SelectFirmwareStepImpl
    {
        constexpr const char* downloadFailed = "Could not download firmware file";
        constexpr const char* notMatching = "Not the matching firmware!";
        constexpr int midiDownloadAttempts = 3;

        // An empty catalogue would give an invalid tree; both branches turn to a local file on
        // zero children before they call this.
        juce::ValueTree firstEntry (const juce::ValueTree& catalogue)
        {
            return catalogue.getChild (0);
        }

        // Reads the version from the entry's "fw" path, not its "version" property. The result is
        // a whole number, so midiBranch() can test it for equality, which is unreliable with
        // floats.
        long entryFwVersion (const juce::ValueTree& entry)
        {
            return versionThousandths (versionFromName (entry.getProperty ("fw").toString()));
        }

        // Clears a flag when the scope ends, whichever way it ends.
        struct FlagGuard
        {
            // Keeps a reference, so the bool must outlive the guard; run() passes the step's own
            // member.
            explicit FlagGuard (bool& f) : flag (f) { flag = true; }
            ~FlagGuard() { flag = false; }
            bool& flag;
        };
    }

    SelectFirmwareStep::SelectFirmwareStep (SelectStepWindow& w) : window (w) {}

    int SelectFirmwareStep::run (int attempts)
    {
        // Messages still arrive while a dialog or the catalogue wait is open, so run() can be
        // called again from inside itself; the second call leaves the first one's state alone.
        if (running)
            return 0;

        // Cleared before attempts is looked at, so run (0) only disarms the Upgrade step. attempts
        // is tested for being positive and not counted down.
        window.firmwareReady() = false;

        if (attempts <= 0)
            return 0;

        window.setStep (4);
        window.disableStartAndEnter();
        window.ensureMidiHandler();

        // Held until the branch returns, which includes an upgrade started from toolEnd() or
        // midiEnd() in autoMode.
        SelectFirmwareStepImpl::FlagGuard guard (running);
        newerReleaseAvailable = false;
        window.downloadIsTemporary() = false;
        stopRequested = false;

        return window.toolMethod() ? toolBranch() : midiBranch();
    }

    //==============================================================================
    int SelectFirmwareStep::toolBranch()
    {
        using namespace SelectFirmwareStepImpl;
        // The text of the closing box. It is handed on to toolFileChooser(), so the reason for
        // falling back to a local file can still be shown at the end.
        juce::String pending ("OK");

        if (! window.isOnline())
            return toolFileChooser (pending);

        auto& catalogue = window.catalogue();
        const auto family = upgradeFamily (window.foundProductId());
        const auto fetched = fetchCatalogue (family > 0 ? family : window.foundProductId());

        // A cancel is recognised by its text and must be tested before failed(), or stopping the
        // search would open the file chooser.
        if (fetched.getErrorMessage() == fetchCancelledText)
        {
            window.setStep (4);
            window.disableStartAndEnter();
            return 0;
        }

        if (fetched.failed() || catalogue.getNumChildren() == 0)
        {
            // An error that mentions "unavailable" is passed over, so the user still reads "OK"
            // after choosing a matching local file.
            if (! fetched.getErrorMessage().containsIgnoreCase ("unavailable"))
                pending = fetched.getErrorMessage();

            return toolFileChooser (pending);
        }

        const auto unit = versionThousandths (versionFromName (window.unitPortName()));
        const auto first = firstEntry (catalogue);

        // With entries 1.4 (first) and 1.6, a unit at 1.2 gets the download notice, one at 1.4
        // sets newerReleaseAvailable, and one at 1.6 ends here as up-to-date. If 1.4 is the only
        // entry, a unit at 1.4 still reaches the chooser and can be written again.
        if (unit < entryFwVersion (first))
        {
            window.showStatus (first.getProperty ("name").toString() + " " + first.getProperty ("version").toString()
                               + " firmware is being downloaded here...");
        }
        else if (catalogue.getNumChildren() == 1)
        {
            pending = "your device is up-to-date.";
        }
        else if (unit >= versionThousandths (versionFromName (newestFirmwarePath (catalogue))))
        {
            // Nothing to write: the Upgrade step must not be left armed with an earlier image.
            window.requestCancel();
            // toolEnd() restarts only a unit marked as being in its bootloader, so the mark is set
            // first; a successful restart clears it.
            window.inBootloader() = true;
            firmwarePath.clear();
            return toolEnd ("Your device is up-to-date.", false, false);
        }
        else
        {
            newerReleaseAvailable = true;
        }

        juce::ValueTree entry;
        juce::String address;
        if (chooseVersion (entry, address) != ChooserResult::ok)
            return 0;

        window.setBusy (true);
        auto downloaded = checkEntry (entry, address);
        // Only a name so far: the path is stored and written to after checkEntry() has accepted
        // the same file name.
        const auto target = Platform::workFolder().getChildFile (firmwareFileNameFromPath (entry.getProperty ("fw").toString()));

        if (downloaded.wasOk())
        {
            window.downloadedFirmwarePath() = target.getFullPathName();
            downloaded = Platform::createPrivateFolder (Platform::workFolder());
        }

        // Each stage runs only if the one before succeeded, so downloaded keeps the first failure
        // and its text for the message below.
        if (downloaded.wasOk())
            downloaded = downloadFirmwareFile (address, target, NsTaldo::firmwareSizeRange (window.foundProductId()),
                                               [this] { return shouldStopDownload(); });
        window.setBusy (false);
        window.setStep (4);

        if (downloaded.failed())
        {
            pending = juce::String (downloadFailed) + "\n" + downloaded.getErrorMessage();
            return toolFileChooser (pending);
        }

        // The image must outlive this step, because the Upgrade step works from its path;
        // midiBranch() can delete its copy at once.
        firmwarePath = target.getFullPathName();
        window.downloadIsTemporary() = true;
        window.setStep (5);
        window.disableStartAndEnter();
        return toolEnd (pending, false, true);
    }

    int SelectFirmwareStep::toolFileChooser (juce::String& pending)
    {
        const auto file = chooseLocalFile();
        if (file == juce::File())
            return 0;

        // Stored before the match is tested, so after a refused file the next chooser starts from
        // the same place.
        window.downloadedFirmwarePath() = file.getFullPathName();

        if (localFileMatches (file))
        {
            firmwarePath = file.getFullPathName();
            window.firmwareReady() = true;
            window.setStep (5);
            window.disableStartAndEnter();
            return toolEnd (pending, false, true);
        }

        pending = SelectFirmwareStepImpl::notMatching;
        // In batch mode a refused file ends without a box. The 1 returned does not mean that an
        // image is in place; firmwareReady() is still false.
        if (window.batchMode())
            return 1;

        return toolEnd (pending, true, false);
    }

    int SelectFirmwareStep::toolEnd (const juce::String& pending, bool warning, bool ready)
    {
        // ready: an image is in place (downloaded or a matching local file); the up-to-date and
        // refused ends show their box without arming the Upgrade step.
        if (ready)
        {
            window.firmwareReady() = true;

            // In autoMode the upgrade starts at once and the box below is skipped. The result of
            // onUpgrade() is not passed on here, whereas midiEnd() returns it.
            if (! window.cancelRequested() && autoMode)
            {
                window.onUpgrade (2);
                return 1;
            }
        }

        if (! warning)
            window.setStep (6);

        Prompts::get().showMessage (warning ? Prompts::Icon::WarningIcon : Prompts::Icon::InfoIcon,
                                    "Firmware Upgrade", pending, {}, nullptr);

        // Only an up-to-date unit, which gets no firmware, is restarted: a unit with its firmware
        // ready, or waiting for another file after a refused one, stays in its bootloader for the
        // Upgrade step (closing the window restarts it).
        const bool upToDate = ! ready && ! warning;
        // The mark is dropped only when the restart reports 1 or more; after a failed one the unit
        // still counts as waiting in its bootloader.
        if (upToDate && window.inBootloader() && window.resetUnitInBootloader() >= 1)
            window.inBootloader() = false;

        return 1;
    }

    //==============================================================================
    int SelectFirmwareStep::midiBranch()
    {
        using namespace SelectFirmwareStepImpl;

        if (! window.isOnline())
            return midiFileChooser();

        auto& catalogue = window.catalogue();
        const auto fetched = fetchCatalogue (window.foundProductId());

        if (fetched.getErrorMessage() == fetchCancelledText)
            return midiEnd (true, false);

        if (fetched.failed() || catalogue.getNumChildren() == 0)
            return midiFileChooser();

        const auto unit = versionThousandths (window.currentFirmwareVersion());

        // Ends early only on an exact match with the first entry. With a unit at 1.4 and entries
        // 1.4 and 1.6, autoMode stops here, while a manual run opens the chooser.
        if ((autoMode || catalogue.getNumChildren() == 1) && unit == entryFwVersion (firstEntry (catalogue)))
            return midiEnd (false, true);

        juce::ValueTree entry;
        juce::String address;
        if (chooseVersion (entry, address) != ChooserResult::ok)
            return midiEnd (true, false);

        window.setBusy (true);
        // Downloaded into the program's own work folder, as the flashing tool's image is: a name
        // in the shared temporary folder can be held by another account.
        const juce::TemporaryFile temporary (Platform::workFolder().getChildFile (
            firmwareFileNameFromPath (entry.getProperty ("fw").toString())));
        // JUCE's TemporaryFile picks a name beside the one given and deletes that file when it
        // goes out of scope, so a return after a failed download also cleans up.
        window.downloadedFirmwarePath() = temporary.getFile().getFullPathName();

        // A refused entry or a stopped download is not tried again.
        auto downloaded = checkEntry (entry, address);
        if (downloaded.wasOk())
            downloaded = Platform::createPrivateFolder (Platform::workFolder());
        // The loop overwrites downloaded, so the outcome of the checks is kept apart. If they
        // fail, the loop is skipped and their text reaches the message below.
        const bool allowed = downloaded.wasOk();
        for (int attempt = 1; allowed && attempt <= midiDownloadAttempts; ++attempt)
        {
            downloaded = downloadFirmwareFile (address, temporary.getFile(), NsTaldo::firmwareSizeRange (window.foundProductId()),
                                               [this] { return shouldStopDownload(); });

            if (downloaded.wasOk() || shouldStopDownload())
                break;

            // Six waits of 50 ms, about 300 ms, between attempts; none follows the third, so there
            // are two pauses at most.
            if (attempt < midiDownloadAttempts)
                for (int i = 0; i < 6; ++i)
                    NsTaldo::waitMs (50.0f);
        }

        window.setBusy (false);
        window.setStep (4);
        window.disableStartAndEnter();

        if (downloaded.failed())
        {
            Prompts::get().showMessage (Prompts::Icon::WarningIcon, "Firmware Download",
                                        juce::String (downloadFailed) + "\n" + downloaded.getErrorMessage(), {}, nullptr);
            return midiFileChooser();
        }

        // The version the unit must report after the upgrade: the entry's, else its file name's.
        auto imageVersion = versionFromName (entry.getProperty ("version").toString());
        if (imageVersion <= 0.0f)
            imageVersion = versionFromName (juce::File::createFileWithoutCheckingPath (firmwareFileNameFromPath (
                                                entry.getProperty ("fw").toString())).getFileNameWithoutExtension());

        // loadFirmware() has to take in the whole image during this call, as the file is deleted
        // right after it.
        window.loadFirmware (temporary.getFile(), imageVersion);
        temporary.getFile().deleteFile();
        return midiEnd (false, false);
    }

    int SelectFirmwareStep::midiFileChooser()
    {
        const auto file = chooseLocalFile();
        if (file == juce::File())
            return midiEnd (true, false);

        window.downloadedFirmwarePath() = file.getFullPathName();

        if (localFileMatches (file))
        {
            window.loadFirmware (file, versionFromName (file.getFileNameWithoutExtension()));
            return midiEnd (false, false);
        }

        // autoMode gives up on a refused file without a box. The 0 returned differs from the -1
        // that midiEnd() gives for a cancelled choice.
        if (autoMode)
            return 0;

        Prompts::get().showMessage (Prompts::Icon::WarningIcon, "Load File", SelectFirmwareStepImpl::notMatching, {}, nullptr);
        return 0;
    }

    int SelectFirmwareStep::midiEnd (bool cancelled, bool upToDate)
    {
        // A cancel requested on the window wins even if an image has just been loaded, so
        // firmwareReady() stays false and no upgrade starts.
        if (cancelled || window.cancelRequested())
        {
            // Nothing new was loaded (or the user stopped): the Upgrade step stays unarmed.
            window.setStep (window.currentStep());
            window.disableStartAndEnter();
            return -1;
        }

        window.firmwareReady() = true;

        if (upToDate)
        {
            Prompts::get().showMessage (Prompts::Icon::InfoIcon, "Load File", "Your unit is up-to-date!", {}, nullptr);
            window.setStep (1);
            return 1;
        }

        if (autoMode)
            return window.onUpgrade (2);

        window.setStep (5);
        window.disableStartAndEnter();
        return 1;
    }

    //==============================================================================
    SelectFirmwareStep::ChooserResult SelectFirmwareStep::chooseVersion (juce::ValueTree& entry, juce::String& address)
    {
        // The chooser must stay alive past the dialog, because the chosen entry and address are
        // read from it afterwards. Both outputs are written only when the dialog returns 1; on a
        // cancel the callers must not use them.
        FirmwareSelectComponent chooser (window.catalogue(), 0);
        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        const auto result = Prompts::get().runDialog (chooser, "Firmware Version", background, true, false);

        if (result != 1)
            return ChooserResult::cancelled;

        entry = chooser.selectedEntry();
        // The true keeps the address's query parameters.
        address = chooser.selectedFirmwareUrl().toString (true);
        return ChooserResult::ok;
    }

    // Runs before the download, while the entry is still just text from the server. The first
    // failed test supplies the message, and an empty address is caught first.
    juce::Result SelectFirmwareStep::checkEntry (const juce::ValueTree& entry, const juce::String& address) const
    {
        const auto name = firmwareFileNameFromPath (entry.getProperty ("fw").toString());

        if (address.isEmpty())
            return juce::Result::fail ("No release was chosen, or no firmware server is set.");

        if (const auto why = unsafeFirmwareFileName (name, Platform::workFolder()); why.isNotEmpty())
            return juce::Result::fail ("Refused: " + why + ".");

        // The File serves only to cut off the extension; a bare name is no absolute path, hence
        // the unchecked factory.
        const auto stem = juce::File::createFileWithoutCheckingPath (name).getFileNameWithoutExtension();
        if (! fileMatchesProduct (stem.toLowerCase().trim(), window.productCode()))
            return juce::Result::fail ("Refused: \"" + name + "\" is not a firmware file of this product.");

        return juce::Result::ok();
    }

    juce::Result SelectFirmwareStep::fetchCatalogue (int productId)
    {
        // The server check and the catalogue read run off the message thread: the window keeps
        // painting and Escape or closing it ends the wait.
        window.setBusy (true);
        window.showStatus ("Looking for firmware on the server...");
        // Fills window.catalogue() in place. Both branches hold a reference to it, so they see the
        // new entries without fetching it again.
        const auto fetched = fetchFirmwareCatalogueInBackground (productId, window.catalogue(),
                                                                 [this] { return shouldStopDownload(); });
        window.showStatus ({});
        window.setBusy (false);
        return fetched;
    }

    bool SelectFirmwareStep::shouldStopDownload() const
    {
        // Two sources of a stop: run() clears stopRequested at its start, while the other belongs
        // to the window. Downloads and the catalogue wait both take this test as their callback.
        return stopRequested || window.cancelRequested();
    }

    juce::File SelectFirmwareStep::chooseLocalFile()
    {
        // The dialog starts from the last stored path; the callers treat an empty File as a
        // cancelled choice.
        return Prompts::get().chooseFileToOpen ("Choose The Firmware File", juce::File (window.downloadedFirmwarePath()), "*.bin");
    }

    bool SelectFirmwareStep::localFileMatches (const juce::File& file) const
    {
        // Prepares the name just as checkEntry() does, so local and server files meet the same
        // test: " Abc1.bin" is compared as "abc1".
        return fileMatchesProduct (file.getFileNameWithoutExtension().toLowerCase().trim(), window.productCode());
    }
}
