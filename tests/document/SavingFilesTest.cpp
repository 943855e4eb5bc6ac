/*
 * Puts both kinds of save through links, special files, leftovers, crashes and rival saves in a
 * real temporary folder, and checks what stands there afterwards. A typical test takes the targets
 * from savers(), arranges the folder, saves, then reads the target and, through othersIn, the
 * folder's other files. The rounds of a test share one temporary folder, so a round clears away
 * what would disturb the next. Where the moment matters, a test holds a FileReplacement open
 * itself or hooks into the save with SaveCalls. The first three tests run on every platform, the
 * others not on Windows.
 */
#include "SavingFilesFixture.h"

#include "document/AppProperties.h"
#include "document/HostState.h"
#include "document/MappingFiles.h"
#include "shell/FileReplacement.h"
#include "support/DocumentFixtures.h"
#include "support/OtherAccount.h"
#include "support/SaveCalls.h"
#include "support/SaveChecks.h"
#include "support/TempFolder.h"

#include <type_traits>

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <cstdlib>
 #include <cstring>
 #include <fcntl.h>
 #include <sys/resource.h>
 #include <sys/socket.h>
 #include <sys/stat.h>
 #include <sys/un.h>
 #include <sys/xattr.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

// Both kinds of save (a mapping file, the settings file) write through a temporary file beside
// their target: what that file shows meanwhile, what it leaves behind, and what the target is.

using namespace NsTaldo;

namespace
{
    using PlexaTest::othersIn;

   #if ! JUCE_WINDOWS
    using PlexaTest::modeOf;

    // A listening socket of this process's at the path, closed with the object.
    struct LocalSocket
    {
        // Binding is what makes the socket's file appear at the path. The address holds the path
        // in a short fixed array, so the path has to fit there. A failure of either call is only
        // noted in bound, which the tests assert before they go on.
        explicit LocalSocket (const juce::File& path)
        {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            path.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
            fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
            bound = fd >= 0 && ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
        }

        // Closing the descriptor does not remove the socket's name from the folder; the test or
        // its temporary folder has to do that.
        ~LocalSocket()
        {
            if (fd >= 0)
                ::close (fd);
        }

        // Stays -1 until a socket is opened, so the destructor closes nothing when there is none.
        int fd = -1;
        bool bound = false;
    };
   #endif
}


TEST_F (SavingFilesTest, ASaveNeverRemovesTheTemporaryFileOfAnotherRunningSave)
{
    for (const auto& saver : savers())
    {
        SCOPED_TRACE (saver.what);
        ASSERT_TRUE (saver.save());

        // A save of the same file half written while another one runs from start to end.
        {
            // Stands for the other save: its temporary file exists from here until the commit,
            // through the whole of the save below. If that save took it for a leftover and removed
            // it, the commit could not put "first" in place.
            Platform::FileReplacement running (saver.target);
            ASSERT_NE (running.getStream(), nullptr);
            ASSERT_TRUE (running.getStream()->write ("first", 5));

            ASSERT_TRUE (saver.save());
            ASSERT_TRUE (running.commit (5));
        }

        // The commit came after the full save, so its five bytes are what the target holds in the
        // end.
        EXPECT_EQ (saver.target.loadFileAsString(), "first");
        EXPECT_TRUE (othersIn (saver.target.getParentDirectory(), saver.target).isEmpty());
    }
}

TEST_F (SavingFilesTest, ALinkWhoseTargetIsGoneIsSavedOrRefusedForThatReason)
{
    const auto target = folder.file ("maps/gone-link.plexa");
    const auto gone = folder.file ("maps/gone.plexa");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());

    // Windows may refuse to make links for an ordinary account, and then there is nothing to test.
    if (! juce::File::createSymbolicLink (target, gone.getFullPathName(), false))
        GTEST_SKIP() << "no links can be made here";

    // As the system does (the target is made), or refused for what it is: never as a chain.
    const auto result = saveMappingFile (hs, target, false);
    EXPECT_FALSE (result.getErrorMessage().contains ("too many links")) << result.getErrorMessage();

    // Both outcomes are accepted at this point, each with its own proof: a success must have made
    // the missing file, a refusal must give the true reason. The check after this one leaves
    // success as the one outcome outside Windows.
    if (result.wasOk())
    {
        EXPECT_TRUE (gone.existsAsFile());
    }
    else
    {
        EXPECT_EQ (result.getErrorMessage(), "Failed to write mapping file: " + target.getFullPathName() + " is a link to a file that does not exist");
    }

   #if ! JUCE_WINDOWS
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
   #endif
}

TEST_F (SavingFilesTest, EveryNameTheFileSystemTakesCanBeSaved)
{
    const auto dir = folder.file ("long names");
    ASSERT_TRUE (dir.createDirectory());
    const auto accented = juce::String::fromUTF8 ("\xc3\xa9");

    // Names of 246 to 255 bytes, in one-byte and two-byte characters.
    for (int bytes : { 246, 250, 254, 255 })
    {
        for (bool wide : { false, true })
        {
            // The six bytes taken off are those of ".plexa".
            const auto body = bytes - 6;
            // Two-byte characters fill the body as far as they go and an "n" makes up an odd byte:
            // for 255 the body is 249, which gives 124 accented letters, one "n" and the
            // extension, 248 + 1 + 6. At 255 bytes many file systems take no more, so a temporary
            // name made by adding to the target's would not fit.
            const auto name = (wide ? juce::String::repeatedString (accented, body / 2) + juce::String::repeatedString ("n", body % 2)
                                    : juce::String::repeatedString ("n", body)) + ".plexa";
            SCOPED_TRACE (juce::String (bytes) + (wide ? " bytes, two-byte characters" : " bytes"));
            ASSERT_EQ (name.getNumBytesAsUTF8(), (size_t) bytes);

            const auto target = dir.getChildFile (name);
            const auto first = saveMappingFile (hs, target, false);
            // The first save finds no target and the second finds one, so both ways of putting the
            // file in place meet the long name.
            const auto second = saveMappingFile (hs, target, false);
            EXPECT_TRUE (first.wasOk()) << first.getErrorMessage();
            EXPECT_TRUE (second.wasOk()) << second.getErrorMessage();
            EXPECT_GT (target.getSize(), 0);
            EXPECT_TRUE (othersIn (dir, target).isEmpty());
            target.deleteFile();
        }
    }
}

#if ! JUCE_WINDOWS

TEST_F (SavingFilesTest, AnInterruptedSaveLeavesOnlyAPrivateCopyThatTheNextSaveRemoves)
{
    for (const auto& saver : savers())
    {
        // Existing targets of several modes, and none (whose copy is the owner's alone).
        for (int mode : { 0600, 0640, 0400, -1 })
        {
            SCOPED_TRACE (juce::String (saver.what) + " " + juce::String::formatted ("%o", mode));
            const auto dir = saver.target.getParentDirectory();
            // Each round starts without a target, and the round with -1 stays that way, so its
            // save is the one that would create the file.
            saver.target.deleteFile();

            if (mode >= 0)
            {
                ASSERT_TRUE (saver.save());
                ASSERT_EQ (::chmod (saver.target.getFullPathName().toRawUTF8(), (mode_t) mode), 0);
            }

            // For a target that does not exist this is the empty string, and the comparison after
            // the crash then expects nothing to be readable there still.
            const auto before = saver.target.loadFileAsString();
            // The child is killed by a signal, so none of its clean-up code runs and the temporary
            // file stays behind for the checks that follow.
            killedMidWrite (saver);

            // Private until the save ends, whatever the target's mode.
            const auto leftovers = othersIn (dir, saver.target);
            // This has to stop the test when it fails, since the next lines read the first
            // element.
            ASSERT_EQ (leftovers.size(), 1);
            EXPECT_EQ (modeOf (leftovers[0]) & 07777, (mode_t) 0600);
            EXPECT_TRUE (Platform::FileReplacement::isTemporaryNameOf (leftovers[0].getFileName(), saver.target.getFileName()));
            EXPECT_EQ (saver.target.loadFileAsString(), before);

            ASSERT_TRUE (saver.save());
            EXPECT_TRUE (othersIn (dir, saver.target).isEmpty());

            if (mode >= 0)
            {
                // The row with 0400 shows that a target its owner may only read is replaced as
                // well, and comes out as 0400 again.
                EXPECT_EQ (modeOf (saver.target) & 07777, (mode_t) mode);
            }
        }

        // The user's own files stay: names with "_temp" and a date or hex digits, and names that
        // differ from the program's own form in the least.
        const auto stem = saver.target.getFileNameWithoutExtension();
        const auto extension = saver.target.getFileExtension();
        // A name in the program's true form, with a fixed random part so that the near misses
        // below can be cut from it: without its first character, with one digit more, with one
        // character less, in upper case, and with the extension added.
        const auto program = Platform::FileReplacement::temporaryNameFor (saver.target.getFileName(), 0xcafebabe);

        for (const auto& name : { stem + "_temp1" + extension, "." + stem + "_temp12" + extension, stem + "_tempabcdefgh" + extension,
                                  stem + "_temp20240315" + extension, stem + "_tempcafebabe" + extension,
                                  "." + stem + "_tempcafebabe" + extension, program.substring (1), program + "0",
                                  program.dropLastCharacters (1), program.toUpperCase(), program + extension })
        {
            SCOPED_TRACE (name);
            const auto own = saver.target.getSiblingFile (name);
            ASSERT_TRUE (own.replaceWithText ("mine"));
            // This save clears leftovers as it goes, so a loose match on names would delete the
            // file just written.
            ASSERT_TRUE (saver.save());
            EXPECT_EQ (own.loadFileAsString(), "mine");
            own.deleteFile();
        }
    }
}

TEST_F (SavingFilesTest, SavingThroughALinkWritesItsTargetAndAFolderIsNeverReplaced)
{
    for (const auto& saver : savers())
    {
        SCOPED_TRACE (saver.what);
        const auto dir = saver.target.getParentDirectory();

        // A link (relative, through a second link) to a file elsewhere: the file takes the save.
        const auto real = folder.file ("elsewhere/real");
        real.getParentDirectory().createDirectory();
        real.replaceWithText ("old");
        const auto middle = folder.file ("elsewhere/middle");
        // The relative "real" counts from the folder that holds this link, elsewhere, and not from
        // the folder of the target. A save that read it from the target's folder would miss the
        // file.
        ASSERT_EQ (::symlink ("real", middle.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink (middle.getFullPathName().toRawUTF8(), saver.target.getFullPathName().toRawUTF8()), 0);

        ASSERT_TRUE (saver.save());
        EXPECT_TRUE (S_ISLNK (modeOf (saver.target)));
        EXPECT_TRUE (S_ISLNK (modeOf (middle)));
        EXPECT_NE (real.loadFileAsString(), "old");
        EXPECT_TRUE (othersIn (dir, saver.target).isEmpty());
        // The one other file is the link in the middle. The temporary file may have been made
        // beside the real file rather than beside the link, so both folders are checked.
        EXPECT_EQ (othersIn (real.getParentDirectory(), real).size(), 1);

        // An empty folder where the file should be stays, and the save fails.
        saver.target.deleteFile();
        real.getParentDirectory().deleteRecursively();
        // An empty folder is the hard case: unlike a full one, it could be removed with a plain
        // remove call to make room for the file.
        ASSERT_TRUE (saver.target.createDirectory());
        EXPECT_FALSE (saver.save());
        EXPECT_TRUE (saver.target.isDirectory());
        EXPECT_TRUE (othersIn (dir, saver.target).isEmpty());
        saver.target.deleteRecursively();
    }
}

TEST_F (SavingFilesTest, TheRemovalOfLeftoversTakesOnlyThisUsersRegularFiles)
{
    // Without a second account the rest of the test still runs; just the file that belongs to
    // someone else is left out.
    const auto account = PlexaTest::otherAccount();

    for (const auto& saver : savers())
    {
        SCOPED_TRACE (saver.what);
        ASSERT_TRUE (saver.save());

        // Named like leftovers, but a FIFO, a link, a folder, and (where a second account can own
        // one) another account's file.
        const auto fifo = leftoverName (saver, 0xaaaa);
        const auto link = leftoverName (saver, 0xbbbb);
        const auto subfolder = leftoverName (saver, 0xcccc);
        const auto others = leftoverName (saver, 0xdddd);
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        // The link leads to the target, a regular file of this user's. A clean-up that judged a
        // link by what it leads to would take it for a leftover, so the name itself has to be
        // looked at.
        ASSERT_EQ (::symlink (saver.target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
        ASSERT_TRUE (subfolder.createDirectory());

        if (account)
        {
            ASSERT_TRUE (others.replaceWithText ("theirs"));
            ASSERT_EQ (::chown (others.getFullPathName().toRawUTF8(), account->uid, account->gid), 0);
        }

        // And one true leftover of this user's, which goes.
        const auto mine = leftoverName (saver, 0xeeee);
        // Proves that the clean-up did run. Without it the test would also pass if the save
        // removed nothing at all.
        ASSERT_TRUE (mine.replaceWithText ("half"));

        ASSERT_TRUE (saver.save());
        EXPECT_FALSE (mine.exists());
        EXPECT_TRUE (S_ISFIFO (modeOf (fifo)));
        EXPECT_TRUE (S_ISLNK (modeOf (link)));
        EXPECT_TRUE (subfolder.isDirectory());

        if (account)
        {
            EXPECT_EQ (others.loadFileAsString(), "theirs");
        }

        // Where no second account exists the last of these was not made, and its unlink simply
        // fails.
        for (const auto& f : { fifo, link, others })
            ::unlink (f.getFullPathName().toRawUTF8());

        subfolder.deleteRecursively();
    }
}

TEST_F (SavingFilesTest, SpecialFilesAreRefusedAndLeftAsTheyWere)
{
    for (const auto& saver : savers())
    {
        const auto dir = saver.target.getParentDirectory();
        // The special files get a folder apart from the target's, so that the count of three
        // further down (FIFO, socket and middle link) is not mixed up with what a save may leave
        // beside its target.
        const auto specials = folder.file (juce::String ("specials of ") + saver.what);
        ASSERT_TRUE (specials.createDirectory());
        const auto fifo = specials.getChildFile ("fifo");
        const auto middle = specials.getChildFile ("middle");
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        LocalSocket socket (specials.getChildFile ("socket"));
        ASSERT_TRUE (socket.bound);
        ASSERT_EQ (::symlink ("socket", middle.getFullPathName().toRawUTF8()), 0);

        // Gives back a function that makes the link later, when its case is run, because all cases
        // use the same target name. It holds its own copy of the destination, as it runs after
        // this call has returned.
        const auto link = [&] (const juce::File& to)
        {
            return [&, to] { return ::symlink (to.getFullPathName().toRawUTF8(), saver.target.getFullPathName().toRawUTF8()) == 0; };
        };

        const struct
        {
            // end is the file that the chain of links arrives at. The error has to name that file
            // and not the link, and its type has to be the same after the save.
            const char* what;
            std::function<bool()> make;
            juce::File end;
            mode_t type;
        } cases[] = {
            { "a FIFO as the file", [&] { return ::mkfifo (saver.target.getFullPathName().toRawUTF8(), 0600) == 0; }, saver.target, S_IFIFO },
            { "a link to a FIFO", link (fifo), fifo, S_IFIFO },
            { "a link to a link to a socket", link (middle), specials.getChildFile ("socket"), S_IFSOCK },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (saver.what) + ", " + c.what);
            ASSERT_TRUE (c.make());

            // Opening a FIFO for writing normally waits for a reader, and there is none here. A
            // save that opened the file before looking at its type could hang at this line instead
            // of failing.
            const auto result = saver.result();
            EXPECT_TRUE (result.failed());
            EXPECT_TRUE (result.getErrorMessage().contains (c.end.getFullPathName() + " is not a regular file")) << result.getErrorMessage();
            EXPECT_EQ (modeOf (c.end) & S_IFMT, c.type);
            EXPECT_TRUE (othersIn (dir, saver.target).isEmpty());
            // The empty file leaves nothing out of the count, so all three special files must be
            // there and no temporary file beside them.
            EXPECT_EQ (othersIn (specials, {}).size(), 3);

            ::unlink (saver.target.getFullPathName().toRawUTF8());
        }

        PlexaTest::removeFolderAndAllInIt (specials);
    }
}

TEST_F (SavingFilesTest, LinksInSharedFoldersAreFollowedOnlyWhereTheSystemWouldFollowThem)
{
    // The system follows a link in a world-writable sticky folder only when it belongs to the
    // one who follows it or to the folder's owner; making another account's link takes root.
    const auto account = PlexaTest::otherAccount();

    if (! account)
        GTEST_SKIP() << "links of another account need root to make";

    const auto me = ::geteuid();
    const auto myGroup = ::getegid();
    const auto privateFile = folder.file ("private/secret");
    ASSERT_TRUE (privateFile.getParentDirectory().createDirectory());

    // For a link the call must be lchown, which changes the link itself. A chown would go through
    // it and give the private file away, and the test would then check something else.
    const auto own = [] (const juce::File& f, uid_t uid, gid_t gid, bool link)
    {
        const auto path = f.getFullPathName().toRawUTF8();
        return (link ? ::lchown (path, uid, gid) : ::chown (path, uid, gid)) == 0;
    };

    const struct
    {
        const char* what;
        mode_t folderMode;
        // The first two flags say whether the folder and the link go to the second account;
        // followed is the expected outcome. In the first row the folder is 01777 and mine while
        // the link is the other account's, so neither condition holds and it is refused. With 0777
        // or 01755 the rule does not apply, as one of its two conditions on the folder is missing.
        bool folderOfOther, linkOfOther, followed;
    } cases[] = {
        { "another account's link in a shared sticky folder", 01777, false, true, false },
        { "the folder owner's link in a shared sticky folder", 01777, true, true, true },
        { "my own link in another account's shared sticky folder", 01777, true, false, true },
        { "another account's link in a world-writable folder without the sticky bit", 0777, false, true, true },
        { "another account's link in a sticky folder that only its owner writes", 01755, false, true, true },
    };

    for (const auto& saver : savers())
    {
        const auto dir = saver.target.getParentDirectory();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (saver.what) + ", " + c.what);
            ASSERT_TRUE (privateFile.replaceWithText ("secret"));
            ASSERT_EQ (::chmod (privateFile.getFullPathName().toRawUTF8(), 0600), 0);

            ASSERT_EQ (::symlink (privateFile.getFullPathName().toRawUTF8(), saver.target.getFullPathName().toRawUTF8()), 0);
            ASSERT_TRUE (own (saver.target, c.linkOfOther ? account->uid : me, c.linkOfOther ? account->gid : myGroup, true));
            // The folder changes hands after the link has been made in it, and its mode is set
            // last, so the save meets exactly the owner and bits of the row.
            ASSERT_TRUE (own (dir, c.folderOfOther ? account->uid : me, c.folderOfOther ? account->gid : myGroup, false));
            ASSERT_EQ (::chmod (dir.getFullPathName().toRawUTF8(), c.folderMode), 0);

            const auto result = saver.result();
            // Followed or refused, the link itself has to remain: a save that replaced it with a
            // file would leave the private file alone for the wrong reason.
            EXPECT_TRUE (S_ISLNK (modeOf (saver.target)));

            if (c.followed)
            {
                EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
                EXPECT_NE (privateFile.loadFileAsString(), "secret");
            }
            else
            {
                // Refused; the settings file may instead go to the user's own folder, where the
                // system's own guard already keeps the common one from counting as writable.
                if (result.failed())
                {
                    EXPECT_TRUE (result.getErrorMessage().contains ("is not followed")) << result.getErrorMessage();
                }
                else
                {
                    // A refused link may still end in success for the settings, and then the file
                    // must have turned up in the user's folder. A mapping file has no such second
                    // place.
                    EXPECT_TRUE (saver.isSettings && folder.file ("user/Quorlax/TaldoM/TaldoM.conf").existsAsFile());
                }

                EXPECT_EQ (privateFile.loadFileAsString(), "secret");
                EXPECT_EQ (modeOf (privateFile) & 07777, (mode_t) 0600);
            }

            EXPECT_TRUE (othersIn (dir, saver.target).isEmpty());
            EXPECT_TRUE (othersIn (privateFile.getParentDirectory(), privateFile).isEmpty());

            ASSERT_EQ (::chmod (dir.getFullPathName().toRawUTF8(), 0755), 0);
            // Given back to this account so that the next round starts from the same folder,
            // whoever owned it in this one.
            ASSERT_TRUE (own (dir, me, myGroup, false));
            ASSERT_EQ (::unlink (saver.target.getFullPathName().toRawUTF8()), 0);
        }

        // A link in a private folder that leads to another account's link in a shared folder:
        // each link is judged where it lies.
        SCOPED_TRACE (juce::String (saver.what) + ", through a link in a shared folder");
        const auto shared = folder.file ("shared");
        ASSERT_TRUE (shared.createDirectory());
        ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 01777), 0);
        // The second link of a chain whose first link is this user's, in a folder others cannot
        // write. A check of the first link alone would follow the chain to the private file.
        const auto planted = shared.getChildFile ("planted");
        ASSERT_TRUE (privateFile.replaceWithText ("secret"));
        ASSERT_EQ (::symlink (privateFile.getFullPathName().toRawUTF8(), planted.getFullPathName().toRawUTF8()), 0);
        ASSERT_TRUE (own (planted, account->uid, account->gid, true));
        ASSERT_EQ (::symlink (planted.getFullPathName().toRawUTF8(), saver.target.getFullPathName().toRawUTF8()), 0);

        const auto result = saver.result();
        // The settings may succeed by going elsewhere, so the proof that the link was not followed
        // is the unchanged content in the next check.
        EXPECT_TRUE (result.failed() || saver.isSettings);
        EXPECT_EQ (privateFile.loadFileAsString(), "secret");

        ::unlink (saver.target.getFullPathName().toRawUTF8());
        shared.deleteRecursively();
    }
}

TEST_F (SavingFilesTest, TwoProcessesSavingOneFileAtOnceAllSucceed)
{
    for (const auto& saver : savers())
    {
        SCOPED_TRACE (saver.what);
        ASSERT_TRUE (saver.save());

        // Two processes that save the same file over and over at the same time: every save
        // succeeds, and nothing is left beside the file.
        constexpr int savesEach = 40;
        pid_t children[2] {};

        for (auto& child : children)
        {
            child = ::fork();
            ASSERT_GE (child, 0);

            // The child must leave through _exit. An ordinary return would carry on with the test
            // in a second process and run the fixture's destructors there, deleting the temporary
            // folder that the parent still uses.
            if (child == 0)
            {
                // Serves as the exit status, which keeps only eight bits: with 40 saves it is at
                // most 40, but a count of 256 would read as 0 and pass.
                int failures = 0;

                for (int i = 0; i < savesEach; ++i)
                    failures += saver.save() ? 0 : 1;

                ::_exit (failures);
            }
        }

        for (auto child : children)
        {
            int status = 0;
            // Both children have to end before the folder is looked at, or a temporary file still
            // in use would count as a leftover.
            ASSERT_EQ (::waitpid (child, &status, 0), child);
            EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status;
        }

        EXPECT_TRUE (othersIn (saver.target.getParentDirectory(), saver.target).isEmpty());
        EXPECT_TRUE (saver.target.existsAsFile());
    }
}
TEST_F (SavingFilesTest, ALinksTargetIsFollowedFromTheRealFolderThatHoldsTheLink)
{
    for (const auto& saver : savers())
    {
        SCOPED_TRACE (saver.what);
        ASSERT_TRUE (saver.save());

        // The target's folder is a link to real/maps, and the file there a link to
        // ../shared/<name>: the system reads real/shared/<name>.
        const auto view = saver.target.getParentDirectory();
        const auto name = saver.target.getFileName();
        const auto real = folder.file (juce::String ("real of ") + saver.what);
        const auto inner = real.getChildFile ("maps");
        const auto reached = real.getChildFile ("shared/" + name);
        // Where the link would lead if its path were worked out as text: for the mapping file,
        // maps/../shared/mine.plexa shortens to shared/mine.plexa beside the folder link. The
        // system enters the real folder first and arrives in "real of mapping file/shared". Both
        // files exist, so a wrong turn changes this one and is noticed.
        const auto asText = view.getSiblingFile ("shared/" + name);
        ASSERT_TRUE (inner.createDirectory());
        ASSERT_TRUE (reached.getParentDirectory().createDirectory());
        ASSERT_TRUE (asText.getParentDirectory().createDirectory());
        ASSERT_TRUE (reached.replaceWithText ("old"));
        ASSERT_TRUE (asText.replaceWithText ("not this one"));
        ASSERT_EQ (::symlink (("../shared/" + name).toRawUTF8(), inner.getChildFile (name).getFullPathName().toRawUTF8()), 0);
        // The folder from the first save goes, with its file, to free the name for the link to the
        // real one.
        ASSERT_TRUE (view.deleteRecursively());
        ASSERT_EQ (::symlink (inner.getFullPathName().toRawUTF8(), view.getFullPathName().toRawUTF8()), 0);

        const auto result = saver.result();
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_NE (reached.loadFileAsString(), "old");
        EXPECT_GT (reached.getSize(), 0);
        EXPECT_EQ (asText.loadFileAsString(), "not this one");
        EXPECT_TRUE (S_ISLNK (modeOf (inner.getChildFile (name))));
        // The temporary file belongs neither beside the inner link nor beside the file it leads to
        // once the save is over.
        EXPECT_TRUE (othersIn (inner, inner.getChildFile (name)).isEmpty());
        EXPECT_TRUE (othersIn (reached.getParentDirectory(), reached).isEmpty());

        // Takes away the link alone, not the folder behind it, and the target's folder is then
        // made again as a real one.
        ASSERT_EQ (::unlink (view.getFullPathName().toRawUTF8()), 0);
        ASSERT_TRUE (view.createDirectory());
        PlexaTest::removeFolderAndAllInIt (real);
        PlexaTest::removeFolderAndAllInIt (asText.getParentDirectory());
    }
}

TEST_F (SavingFilesTest, AFolderChangedIntoALinkDuringTheSaveIsNotWrittenThrough)
{
    // The user's private folder, which a link put in the place of the target's folder between
    // the check and the write would lead the save into.
    const auto elsewhere = folder.file ("private");

    for (const auto& saver : savers())
    {
        ASSERT_TRUE (saver.save());
        const auto view = saver.target.getParentDirectory();
        // The name that the checked folder gets in the middle of the save. What the save writes
        // must end up here, although the old path by then leads elsewhere.
        const auto moved = view.getSiblingFile (view.getFileName() + " moved");
        // Has the target's name inside the private folder, so it is the very file that a save
        // going by the path a second time would hit.
        const auto there = elsewhere.getChildFile (saver.target.getFileName());

        const struct
        {
            const char* what;
            std::function<bool()> make;
            mode_t type;
        } cases[] = {
            { "a file of the user's", [&] { return there.replaceWithText ("mine"); }, S_IFREG },
            { "a FIFO", [&] { return ::mkfifo (there.getFullPathName().toRawUTF8(), 0600) == 0; }, S_IFIFO },
            { "a link of the user's", [&] { return ::symlink ("somewhere", there.getFullPathName().toRawUTF8()) == 0; }, S_IFLNK },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (saver.what) + ", " + c.what);
            ASSERT_TRUE (elsewhere.createDirectory());
            ASSERT_TRUE (c.make());

            // The hook may be called more than once in a save, and the swap must happen once: a
            // second rename would move the new link instead of the folder.
            bool flipped = false;
            // Not handed to the saver, so it has to exist, with its hook set, before the save
            // starts.
            PlexaTest::SaveCalls calls;
            calls.afterCheck = [&]
            {
                if (! std::exchange (flipped, true))
                {
                    ASSERT_EQ (::rename (view.getFullPathName().toRawUTF8(), moved.getFullPathName().toRawUTF8()), 0);
                    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), view.getFullPathName().toRawUTF8()), 0);
                }
            };

            const auto result = saver.result();
            // Without this a hook that was never called would let the test pass on an ordinary
            // save.
            EXPECT_TRUE (flipped);
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
            EXPECT_EQ (modeOf (there) & S_IFMT, c.type);

            if (c.type == S_IFREG)
            {
                EXPECT_EQ (there.loadFileAsString(), "mine");
            }

            EXPECT_TRUE (othersIn (elsewhere, there).isEmpty());
            // The folder has a new name but is still the one that was checked, and the finished
            // file has to be in it.
            EXPECT_GT (moved.getChildFile (saver.target.getFileName()).getSize(), 0);
            EXPECT_TRUE (othersIn (moved, moved.getChildFile (saver.target.getFileName())).isEmpty());

            // The link must go before the rename, so that the real folder can take its old name
            // back for the next case.
            ASSERT_EQ (::unlink (view.getFullPathName().toRawUTF8()), 0);
            ASSERT_EQ (::rename (moved.getFullPathName().toRawUTF8(), view.getFullPathName().toRawUTF8()), 0);
            PlexaTest::removeFolderAndAllInIt (elsewhere);
        }
    }
}


TEST_F (SavingFilesTest, ATemporaryFolderThatCannotBeMadeFailsWithItsCause)
{
    // A regular file stands where a folder is needed, so nothing can be made below it and the
    // system answers with ENOTDIR, whoever runs the test.
    const auto file = folder.file ("a file");
    ASSERT_TRUE (file.replaceWithText ("not a folder"));
    const auto* before = std::getenv ("TMPDIR");
    // A copy, because the pointer from getenv may no longer be good once the variable has been set
    // again.
    const std::string kept = before != nullptr ? before : "";
    ::setenv ("TMPDIR", file.getChildFile ("below").getFullPathName().toRawUTF8(), 1);

    // Stays empty if nothing is thrown, and both searches at the end then fail.
    std::string why;

    try
    {
        PlexaTest::createUniqueTempFolder ("never");
    }
    catch (const std::exception& e)
    {
        why = e.what();
    }

    // The environment is put back before the checks. A variable that was not set is removed again,
    // since an empty one is not the same as none.
    if (before != nullptr)
        ::setenv ("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv ("TMPDIR");

    EXPECT_NE (why.find ("a temporary folder cannot be made in " + file.getChildFile ("below").getFullPathName().toStdString()), std::string::npos) << why;
    EXPECT_NE (why.find (std::strerror (ENOTDIR)), std::string::npos) << why;
}

TEST_F (SavingFilesTest, TheSettingsStoresWriteCheckGoesThroughTheSaveRule)
{
    std::vector<std::string> made;
    PlexaTest::SaveCalls calls;
    // Notes the name in each call that may create a file and passes over those that merely open
    // one.
    calls.create = [&made] (const char* name, int flags)
    {
        if ((flags & O_CREAT) != 0)
            made.emplace_back (name);

        return 1;
    };

    // Made after the hook is in place, so that the write check is seen whether the constructor or
    // the question for the location sets it off.
    AppProperties properties;
    const auto location = properties.getSettingsLocation();
    // Stops the test when it fails, because the next check reads the first name. Exactly one file
    // may be created to find out whether the folder can be written.
    ASSERT_EQ (made.size(), (size_t) 1);
    // The name has to be one that a later save recognises as a leftover, so that a check cut short
    // leaves nothing behind for good.
    EXPECT_TRUE (Platform::FileReplacement::isTemporaryNameOf (juce::String::fromUTF8 (made[0].c_str()), location.getFileName()));
    EXPECT_TRUE (othersIn (location.getParentDirectory(), location).isEmpty());
}

// JUCE's own save of a settings file (the PropertiesFile that ApplicationProperties opens and saves
// when it goes) writes through a temporary file of its own, past the save rule: the settings object
// offers no way to it.
static_assert (! std::is_convertible_v<AppProperties*, juce::ApplicationProperties*>,
               "the settings file is written by writeSettings alone");

TEST_F (SavingFilesTest, TheTestsTemporaryFolderGoesWithEverythingInIt)
{
    juce::File made;
    const auto outside = folder.file ("outside");
    ASSERT_TRUE (outside.replaceWithText ("stays"));

    {
        PlexaTest::TempFolder inner;
        // Kept outside the block, since the object that knows the path is gone when the check is
        // made.
        made = inner.get();
        const auto locked = inner.file ("locked");
        ASSERT_TRUE (locked.createDirectory());
        ASSERT_EQ (::mkfifo (inner.file ("fifo").getFullPathName().toRawUTF8(), 0600), 0);
        // Declared after the folder object and so destroyed before it: the socket is closed by the
        // time the folder is removed, but its name is still there to be deleted.
        LocalSocket socket (inner.file ("socket"));
        ASSERT_TRUE (socket.bound);
        // Leads out of the folder. The removal has to take the link and leave the file it points
        // to.
        ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), inner.file ("link").getFullPathName().toRawUTF8()), 0);
        // With mode 0 an ordinary user can neither list nor enter this folder, so the removal has
        // to cope with one it cannot look into as it stands.
        ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
    }

    EXPECT_FALSE (made.exists());
    EXPECT_EQ (outside.loadFileAsString(), "stays");
}
#endif
