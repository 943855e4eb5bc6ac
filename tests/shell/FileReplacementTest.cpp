/*
 * Saves small files in temporary folders and checks the result, the words of the error, and what
 * lies in the folder afterwards. A SaveCalls object in scope stands between a save and the system
 * calls: it records their order, and its hooks let a test plant an error or change the disk at a
 * chosen moment. A hook that returns 1 lets the call go ahead, while failWith gives the error to
 * be reported. Steps that root's rights would make meaningless run as another account where one is
 * available. Tests that change modes, owners or locks put them back so that the folder can be read
 * and removed.
 */
#include <gtest/gtest.h>

#include "shell/FileReplacement.h"
#include "support/OtherAccount.h"
#include "support/SaveCalls.h"
#include "support/SaveChecks.h"
#include "support/TempFolder.h"

#include <map>

#if ! JUCE_WINDOWS
 #include <cstring>
 #include <fcntl.h>
 #include <linux/fs.h>
 #include <sys/ioctl.h>
 #include <sys/stat.h>
 #include <sys/xattr.h>
 #include <unistd.h>
#endif

// The rule every file the program writes goes through, seen from the system's side: what reaches
// the disk and in which order, what the new file's mode is, what a failure says and leaves.

namespace FileReplacementTest
{
    using Platform::FileReplacement;
    using Kind = FileReplacement::Target;
    using PlexaTest::othersIn;
    using PlexaTest::saveText;

    TEST (FileReplacement, AShortWriteIsNeverCommitted)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("a.plexa");
        ASSERT_TRUE (target.replaceWithText ("old"));

        {
            // The inner block ends the replacement before the folder is checked, so its temporary
            // file must be gone by then.
            FileReplacement replacement (target);
            ASSERT_NE (replacement.getStream(), nullptr);
            ASSERT_TRUE (replacement.getStream()->write ("new", 3));
            // 3 bytes were written and 4 are announced, so the commit has to refuse although no
            // write failed.
            EXPECT_FALSE (replacement.commit (4));
            EXPECT_TRUE (replacement.getFailure().startsWith ("not all of the file could be written in "))
                << replacement.getFailure();
        }

        EXPECT_TRUE (PlexaTest::holdsAlone (target, "old"));
    }

    TEST (FileReplacement, TemporaryNamesHaveTheProgramsOwnFormWithinTheNameLimit)
    {
        // The long names are at the limit of 255 bytes: 255 times one byte, and 127 two-byte
        // letters plus "x", which is 254 + 1. Adding a dot and a suffix forces a cut, which in the
        // last name can fall inside a letter.
        const juce::String names[] = { "mix.plexa", juce::String::repeatedString ("a", 255),
                                       juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 127) + "x" };

        for (const auto& name : names)
        {
            SCOPED_TRACE (name);
            const auto temporary = FileReplacement::temporaryNameFor (name, 0x0123456789abcdefULL);
            EXPECT_TRUE (temporary.startsWith ("."));
            EXPECT_LE (temporary.getNumBytesAsUTF8(), (size_t) 255);
            // The number is written with 16 hex digits, and its leading zero is kept.
            EXPECT_TRUE (temporary.endsWith ("0123456789abcdef"));
            EXPECT_TRUE (FileReplacement::isTemporaryNameOf (temporary, name));
            EXPECT_FALSE (FileReplacement::isTemporaryNameOf (name, name));
        }

        // A name cut to fit is the same for the names that share its start; shorter ones differ.
        EXPECT_FALSE (FileReplacement::isTemporaryNameOf (FileReplacement::temporaryNameFor ("mix.plexa", 1), "mix.plexa2"));
        // The temporary name of "mix.plexa" also begins with a dot and "mix.plex", so comparing
        // just the beginning would claim another file's temporary.
        EXPECT_FALSE (FileReplacement::isTemporaryNameOf (FileReplacement::temporaryNameFor ("mix.plexa", 1), "mix.plex"));
    }

    TEST (FileReplacement, ALinkWhoseTargetIsGoneIsToldApartFromAChainOfTooManyLinks)
    {
        // Links as Windows reports them: where each leads, and the link itself for one whose
        // target is gone.
        const auto at = [] (const juce::String& name) { return juce::File::getCurrentWorkingDirectory().getChildFile (name); };
        // A name that leads to itself stands for a link whose target is gone. "a" leads over "b"
        // to "file", which is not in the map and so counts as an ordinary file.
        std::map<juce::String, juce::String> links { { "gone", "gone" }, { "to gone", "gone" }, { "a", "b" }, { "b", "file" } };

        // Makes "loop 0" to "loop 59" links, each to the next. "loop 60" is no link, so a walk
        // without a limit would end there successfully; the expected refusal at "loop 40" comes
        // after 40 links.
        for (int i = 0; i < 60; ++i)
            links["loop " + juce::String (i)] = "loop " + juce::String (i + 1);

        const auto isLink = [&] (const juce::File& f) { return links.count (f.getFileName()) > 0; };
        // Throws for a name that is not in the map, so the walk must ask isLink before it asks for
        // a target.
        const auto target = [&] (const juce::File& f) { return at (links.at (f.getFileName())); };

        const struct
        {
            const char* start;
            const char* end;       // empty when refused
            const char* refusedAt;
            const char* why;
        } cases[] = {
            { "file", "file", "", "" },
            { "a", "file", "", "" },
            { "gone", "", "gone", " is a link to a file that does not exist" },
            { "to gone", "", "gone", " is a link to a file that does not exist" },
            { "loop 0", "", "loop 40", " is a link in a chain of too many links" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.start);
            const auto walk = FileReplacement::followLinks (at (c.start), isLink, target);
            // An empty `end` marks a refusal. The two checks below then expect just one of the
            // results to be set: the end of the walk or the reason.
            const bool refused = juce::String (c.end).isEmpty();
            EXPECT_EQ (walk.end, refused ? juce::File() : at (c.end));
            EXPECT_EQ (walk.refusal, refused ? at (c.refusedAt).getFullPathName() + c.why : juce::String());
        }
    }

   #if ! JUCE_WINDOWS
    // Uses lstat, so a link is described itself and not the file it leads to. A missing file gives
    // 0, which matches no file type.
    mode_t modeOf (const juce::File& f)
    {
        struct stat info {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode : 0;
    }

    TEST (FileReplacement, TheFileIsSyncedBeforeItsRenameAndTheFolderAfterIt)
    {
        PlexaTest::TempFolder folder;

        for (auto kind : { Kind::userFile, Kind::privateFile })
        {
            for (bool existing : { false, true })
            {
                SCOPED_TRACE (juce::String (kind == Kind::userFile ? "user file" : "private file") + (existing ? ", existing" : ", new"));
                const auto target = folder.file ("synced");
                // The four rounds share one name, so the file of the round before has to go for
                // the "new" case to be true.
                target.deleteFile();

                if (existing)
                {
                    ASSERT_TRUE (target.replaceWithText ("old"));
                }

                // Made after the old file is written, so the record holds just the calls of the
                // save.
                PlexaTest::SaveCalls calls;
                ASSERT_TRUE (saveText (target, "new", kind).wasOk());
                // The order matters in a crash: a rename that reaches the disk before the content
                // could leave the name on an empty or partial file, and without the folder's sync
                // the rename itself could be lost. `only` leaves out the calls not named here.
                EXPECT_EQ (calls.only ({ "sync file", "rename", "sync folder" }),
                           (std::vector<std::string> { "sync file", "rename", "sync folder" }));
                EXPECT_EQ (target.loadFileAsString(), "new");
            }
        }
    }

    TEST (FileReplacement, ANewFileTakesTheUsualModeLessTheUmaskAndAPrivateOneIsTheOwnersAlone)
    {
        PlexaTest::TempFolder folder;

        // A user file gets 0666 less the mask's bits: 022 gives 0644, 027 gives 0640, 077 gives
        // 0600. A private file gets 0600 even with an empty mask, which would otherwise leave it
        // open to everyone.
        const struct
        {
            mode_t mask;
            Kind kind;
            mode_t expected;
        } cases[] = {
            { 022, Kind::userFile, 0644 },
            { 027, Kind::userFile, 0640 },
            { 002, Kind::userFile, 0664 },
            { 077, Kind::userFile, 0600 },
            { 022, Kind::privateFile, 0600 },
            { 000, Kind::privateFile, 0600 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String::formatted ("umask %03o", (unsigned) c.mask) + (c.kind == Kind::userFile ? " user file" : " private file"));
            const auto target = folder.file ("new");
            // An old file could pass its mode on, so each case starts without one.
            target.deleteFile();

            // The mask belongs to the whole process. It is put back before the ASSERT below, which
            // would leave the function on a failure.
            const auto previous = ::umask (c.mask);
            const auto saved = saveText (target, "new", c.kind);
            ::umask (previous);

            ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();
            // Drops the file type bits that lstat reports along with the permissions.
            EXPECT_EQ (modeOf (target) & 07777, c.expected);
        }
    }

    TEST (FileReplacement, WithoutFileLocksTheSaveSucceedsAndLeavesNothing)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("unlocked.plexa");

        // An NFS mount without a lock service, a file system without flock.
        for (int error : { ENOLCK, EOPNOTSUPP })
        {
            SCOPED_TRACE (std::strerror (error));
            PlexaTest::SaveCalls calls;
            calls.lock = [error] (int) { return PlexaTest::SaveCalls::failWith (error); };

            // Repeated saves would let leftovers pile up. The last text is "save 19", as the count
            // starts at 0, and a temporary file left by one of the 20 would break holdsAlone
            // below.
            for (int i = 0; i < 20; ++i)
            {
                const auto saved = saveText (target, "save " + juce::String (i));
                ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();
            }

            EXPECT_TRUE (PlexaTest::holdsAlone (target, "save 19"));
        }
    }

    TEST (FileReplacement, FailuresSayTheirCauseAndLeaveTheFileAsItWasAndNothingBeside)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("kept.plexa");
        const auto where = folder.get().getFullPathName();
        using Calls = PlexaTest::SaveCalls;

        // Returns a function that plants the error for one case. Only opens that create a file
        // fail; those that merely open the folder go on, so the failure arises at the temporary
        // file. The error is captured by value because the outer call is over when the hook runs.
        const auto creation = [] (int error)
        {
            return [error] (Calls& calls)
            {
                calls.create = [error] (const char*, int flags) { return (flags & O_CREAT) != 0 ? Calls::failWith (error) : 1; };
            };
        };

        // Lets the temporary file be made and fails the writes into it, so the save has something
        // to clean up.
        const auto writing = [] (int error)
        {
            return [error] (Calls& calls) { calls.writeAnswer = [error] (int, const void*, size_t) { return Calls::failWith (error); }; };
        };

        const struct
        {
            // `failure` is the whole message. Most of them name the folder, since space, quota and
            // permission to create belong to it and not to the file.
            const char* what;
            std::function<void (Calls&)> plant;
            juce::String failure;
        } cases[] = {
            { "a full disk when the file is made", creation (ENOSPC), "the disk that holds " + where + " is full: free some space on it and save again" },
            { "a used-up quota", creation (EDQUOT), "your disk quota for " + where + " is used up: free some space and save again" },
            { "a read-only file system", creation (EROFS), where + " is on a read-only file system: save to another folder" },
            { "a folder without write permission", creation (EACCES),
              "you have no permission to write in " + where + ": save to another folder or ask for write permission" },
            { "a full disk while writing", writing (ENOSPC), "the disk that holds " + where + " is full: free some space on it and save again" },
            { "a quota used up while writing", writing (EDQUOT), "your disk quota for " + where + " is used up: free some space and save again" },
            { "a disk error while writing", writing (EIO), "the disk reported an error while writing in " + where + ": check the disk and save again" },
            { "a file too large", writing (EFBIG), "the file is too large for the file system of " + where },
            { "a failed copy of the old file's ACL", [] (Calls& calls) { calls.change = [] (const std::string& call) { return call == "permissions" ? Calls::failWith (EIO) : 1; }; },
              "the disk reported an error while writing in " + where + ": check the disk and save again" },
            { "a disk error at the sync", [] (Calls& calls) { calls.sync = [] (int) { return Calls::failWith (EIO); }; },
              "the disk reported an error while writing in " + where + ": check the disk and save again" },
            { "a rename refused", [] (Calls& calls) { calls.renameAnswer = [] { return Calls::failWith (EACCES); }; },
              "you have no permission to write in " + where + ": save to another folder or ask for write permission" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            // Written anew for each case, so a case that wrongly replaced the file cannot affect
            // the next one.
            ASSERT_TRUE (target.replaceWithText ("old"));
            juce::Result saved = juce::Result::ok();

            {
                // The hooks end with this block, so the checks below see the disk without them.
                Calls calls;
                c.plant (calls);
                saved = saveText (target, "new");
            }

            EXPECT_EQ (saved.getErrorMessage(), c.failure);
            EXPECT_TRUE (PlexaTest::holdsAlone (target, "old"));
        }
    }

    TEST (FileReplacement, OnceTheFileIsInPlaceTheSaveHasSucceeded)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("done.plexa");
        using Calls = PlexaTest::SaveCalls;

        // In each case the error strikes where the new content can no longer be withdrawn: by then
        // the rename has taken effect, and reporting a failure would tell the user the wrong thing
        // about the file.
        const struct
        {
            const char* what;
            std::function<void (Calls&)> plant;
        } cases[] = {
            { "the folder's sync fails", [] (Calls& calls) { calls.sync = [] (int fd) { return std::strcmp (Calls::kindOf (fd), "folder") == 0 ? Calls::failWith (EIO) : 1; }; } },
            { "the folder cannot be opened", [] (Calls& calls) { calls.create = [] (const char* name, int) { return std::strcmp (name, ".") == 0 ? Calls::failWith (EACCES) : 1; }; } },
            { "the last close fails", [] (Calls& calls) { calls.closeAnswer = [] (int) { return Calls::failWith (EIO); }; } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            ASSERT_TRUE (target.replaceWithText ("old"));
            Calls calls;
            c.plant (calls);
            // The case's own name is the content, so text left from an earlier round cannot pass
            // the check.
            const auto saved = saveText (target, c.what);
            EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
            EXPECT_EQ (target.loadFileAsString(), c.what);
        }

        // A folder that its owner may write but not read: the folder cannot be opened for its sync.
        const auto writeOnly = folder.file ("write only");
        ASSERT_TRUE (writeOnly.createDirectory());
        const auto inside = writeOnly.getChildFile ("done.plexa");

        // The mode 0300 allows making, renaming and reaching files in the folder but not opening
        // it for reading. The first save makes the file and the second replaces it, so both ways
        // are covered.
        const auto steps = [&]
        {
            ASSERT_EQ (::chmod (writeOnly.getFullPathName().toRawUTF8(), 0300), 0);
            const auto first = saveText (inside, "first");
            const auto second = saveText (inside, "second");
            EXPECT_TRUE (first.wasOk()) << first.getErrorMessage();
            EXPECT_TRUE (second.wasOk()) << second.getErrorMessage();
        };

        // Root reads every folder: the steps then run as another account, owner of the folder.
        if (const auto account = PlexaTest::otherAccount())
        {
            // The other account has to pass through the outer folder to reach the one it is given.
            ASSERT_EQ (::chmod (folder.get().getFullPathName().toRawUTF8(), 0755), 0);
            ASSERT_EQ (::chown (writeOnly.getFullPathName().toRawUTF8(), account->uid, account->gid), 0);
            PlexaTest::runAs (*account, steps);
        }
        else
        {
            steps();
        }

        // Lets the owner read the folder again, which the check below needs to list what is in it.
        ASSERT_EQ (::chmod (writeOnly.getFullPathName().toRawUTF8(), 0700), 0);
        EXPECT_TRUE (PlexaTest::holdsAlone (inside, "second"));
    }

    TEST (FileReplacement, AFailureNamesTheRealFolderNotThePathAsTyped)
    {
        PlexaTest::TempFolder folder;
        const auto real = folder.file ("real");
        const auto view = folder.file ("view");
        ASSERT_TRUE (real.createDirectory());
        // The link's target is relative and is resolved from the folder that holds the link, so
        // "view" leads to the "real" beside it.
        ASSERT_EQ (::symlink ("real", view.getFullPathName().toRawUTF8()), 0);

        PlexaTest::SaveCalls calls;
        // Makes the save fail when it creates its temporary file, after the path has been
        // resolved, so the message can name the folder behind the link.
        calls.create = [] (const char*, int flags) { return (flags & O_CREAT) != 0 ? PlexaTest::SaveCalls::failWith (EACCES) : 1; };
        const auto saved = saveText (view.getChildFile ("a.plexa"), "new");
        EXPECT_EQ (saved.getErrorMessage(), "you have no permission to write in " + real.getFullPathName()
                                              + ": save to another folder or ask for write permission");
    }

    TEST (FileReplacement, FileSystemsWithoutModesOwnersOrAclsTakeTheSaveAsAPlainCreateWould)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("stick.plexa");
        using Calls = PlexaTest::SaveCalls;

        // What a FUSE FAT stick (ENOSYS) or a volume mounted for everyone (EPERM) answers.
        for (int error : { ENOSYS, EPERM, EOPNOTSUPP })
        {
            for (bool existing : { false, true })
            {
                SCOPED_TRACE (juce::String (std::strerror (error)) + (existing ? ", existing" : ", new"));
                target.deleteFile();

                if (existing)
                {
                    ASSERT_TRUE (target.replaceWithText ("old"));
                    // Gives the old file the set-user-ID and set-group-ID bits on top of 0644. The
                    // save meets a file with more than a plain mode while its changes of mode and
                    // owner are refused.
                    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 06644), 0);
                }

                Calls calls;
                // Fails the recorded changes except the truncation, which concerns the content.
                // These three errors mean that the file system does not offer the change, so the
                // save goes on; EIO from the same hook is a real failure in the test of failures
                // above.
                calls.change = [error] (const std::string& call) { return call == "truncate" ? 1 : Calls::failWith (error); };
                const auto saved = saveText (target, "new");
                EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
                EXPECT_TRUE (PlexaTest::holdsAlone (target, "new"));
            }
        }
    }

    TEST (FileReplacement, ANameTakenFirstIsNeverWrittenIntoNorRenamedOverTheTarget)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("taken.plexa");
        ASSERT_TRUE (target.replaceWithText ("old"));
        juce::File taken;

        PlexaTest::SaveCalls calls;
        calls.create = [&] (const char* name, int flags)
        {
            // Another program takes the first temporary name just before the save makes it.
            if ((flags & O_CREAT) != 0 && taken == juce::File())
            {
                taken = folder.file (name);
                EXPECT_TRUE (taken.replaceWithText ("not the save's"));
            }

            // The real open still takes place, and now meets the file just put there.
            return 1;
        };

        const auto saved = saveText (target, "new");
        EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
        // The two contents rule out both mistakes: writing into the other program's file would
        // change `taken`, and renaming that file over the target would bring its text here.
        EXPECT_EQ (target.loadFileAsString(), "new");
        EXPECT_EQ (taken.loadFileAsString(), "not the save's");
    }

    TEST (FileReplacement, ATargetTurnedIntoAFifoDuringTheSaveIsLeftAsItIs)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("fifo.plexa");
        ASSERT_TRUE (target.replaceWithText ("old"));

        PlexaTest::SaveCalls calls;
        // Runs once the save has looked at the target and found a file, so the FIFO appears in the
        // gap before the new file is put in place.
        calls.afterCheck = [&]
        {
            ASSERT_TRUE (target.deleteFile());
            ASSERT_EQ (::mkfifo (target.getFullPathName().toRawUTF8(), 0600), 0);
        };

        const auto saved = saveText (target, "new");
        EXPECT_EQ (saved.getErrorMessage(), target.getFullPathName() + " was changed into something else than a file during the save and was left as it is");
        // Asks for the type without opening the target: opening a FIFO that has no writer would
        // block the test.
        EXPECT_TRUE (S_ISFIFO (modeOf (target)));
        EXPECT_TRUE (othersIn (folder.get(), target).isEmpty());
    }

    TEST (FileReplacement, ALinkTurnedIntoAFileBeforeItIsReadIsSavedAsTheFileItNowIs)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("flipped.plexa");
        const auto linked = folder.file ("linked.plexa");
        ASSERT_TRUE (linked.replaceWithText ("linked"));
        ASSERT_EQ (::symlink ("linked.plexa", target.getFullPathName().toRawUTF8()), 0);

        PlexaTest::SaveCalls calls;
        // The save has seen a link by now, but readlink on an ordinary file fails. It has to treat
        // the name as the file it has become, not report an error or write to the old link's
        // target.
        calls.beforeReadLink = [&] (const char*)
        {
            ASSERT_EQ (::unlink (target.getFullPathName().toRawUTF8()), 0);
            ASSERT_TRUE (target.replaceWithText ("a file now"));
        };

        const auto saved = saveText (target, "new");
        EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
        EXPECT_EQ (target.loadFileAsString(), "new");
        EXPECT_EQ (linked.loadFileAsString(), "linked");
    }

    TEST (FileReplacement, ReadOnlyAndLockedFilesAreRefusedByTheirNameAndLock)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("locked.plexa");
        const auto path = target.getFullPathName();

        // The user's own read-only file: root writes every file, so another account's steps.
        const auto readOnly = [&]
        {
            ASSERT_TRUE (target.replaceWithText ("old"));
            ASSERT_EQ (::chmod (path.toRawUTF8(), 0444), 0);
            const auto saved = saveText (target, "new");
            EXPECT_EQ (saved.getErrorMessage(), path + " is read-only: save under another name or make it writable first");
            EXPECT_EQ (target.loadFileAsString(), "old");
            EXPECT_EQ (modeOf (target) & 07777, (mode_t) 0444);
            EXPECT_TRUE (othersIn (folder.get(), target).isEmpty());
        };

        if (const auto account = PlexaTest::otherAccount())
        {
            // The account needs to own the folder to make the target and a temporary file in it;
            // the folder goes back to root afterwards.
            ASSERT_EQ (::chown (folder.get().getFullPathName().toRawUTF8(), account->uid, account->gid), 0);
            PlexaTest::runAs (*account, readOnly);
            ASSERT_EQ (::chown (folder.get().getFullPathName().toRawUTF8(), 0, 0), 0);
        }
        else
        {
            readOnly();
        }

        // The file may belong to the other account and is read-only, so a fresh one is made for
        // the lock cases.
        ASSERT_TRUE (target.deleteFile());
        ASSERT_TRUE (target.replaceWithText ("old"));

        const struct
        {
            int flag;
            const char* words;
        } locks[] = {
            { FS_IMMUTABLE_FL, " is locked as immutable: no one may change it until the lock is lifted (chattr -i)" },
            { FS_APPEND_FL, " is locked as append-only: it may only grow until the lock is lifted (chattr -a)" },
        };

        for (const auto& lock : locks)
        {
            SCOPED_TRACE (lock.words);
            const int fd = ::open (path.toRawUTF8(), O_RDONLY);
            ASSERT_GE (fd, 0);
            int flags = lock.flag;
            const bool set = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
            // Kept at once, as the close below may change errno before the message is made.
            const auto why = errno;

            if (! set)
            {
                ::close (fd);
                GTEST_SKIP() << "the lock cannot be set here (it needs root and a file system that keeps it): " << std::strerror (why);
            }

            const auto saved = saveText (target, "new");
            // The lock is lifted before the results are checked: a locked file could be neither
            // rewritten in the next round nor removed with the folder.
            flags = 0;
            ::ioctl (fd, FS_IOC_SETFLAGS, &flags);
            ::close (fd);

            EXPECT_EQ (saved.getErrorMessage(), path + lock.words);
            EXPECT_TRUE (PlexaTest::holdsAlone (target, "old"));
        }
    }

    TEST (FileReplacement, AFileCapabilityIsNeverCarriedToNewContent)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("tool");
        const auto path = target.getFullPathName().toRawUTF8();
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_EQ (::chmod (path, 0755), 0);

        // cap_net_raw=ep in the system's form (revision 2, effective, permitted bit 13).
        const std::uint32_t capability[5] = { 0x02000001u, 1u << 13, 0, 0, 0 };

        // Set after the content and the mode, since Linux drops a file's capability when the file
        // is written to.
        if (::setxattr (path, "security.capability", capability, sizeof (capability), 0) != 0)
            GTEST_SKIP() << "a file capability cannot be set here (it needs root): " << std::strerror (errno);

        const auto saved = saveText (target, "new");
        EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
        EXPECT_EQ (target.loadFileAsString(), "new");
        // With no buffer and size 0 the call returns the attribute's length, or -1 when there is
        // none. The mode checked below is carried over, so the save has to tell the two apart.
        EXPECT_LT (::getxattr (path, "security.capability", nullptr, 0), 0);
        EXPECT_EQ (modeOf (target) & 07777, (mode_t) 0755);
    }

    TEST (FileReplacement, AFolderSwappedForAnotherAccountsLinkJustBeforeItsOpenIsNotFollowed)
    {
        const auto account = PlexaTest::otherAccount();

        if (! account)
            GTEST_SKIP() << "links of another account need root to make";

        PlexaTest::TempFolder folder;
        const auto shared = folder.file ("shared");
        const auto maps = shared.getChildFile ("maps");
        const auto moved = shared.getChildFile ("maps moved");
        const auto elsewhere = folder.file ("elsewhere");
        ASSERT_TRUE (maps.createDirectory() && elsewhere.createDirectory());
        // Open to everyone with the sticky bit, the form of a shared folder such as /tmp, which is
        // what makes the owner of a link in it matter.
        ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 01777), 0);
        ASSERT_TRUE (elsewhere.getChildFile ("a.plexa").replaceWithText ("mine"));

        // Another account swaps the folder for its own link between the save's look at the
        // folder and its open of it.
        bool swapped = false;
        PlexaTest::SaveCalls calls;
        calls.create = [&] (const char* name, int flags)
        {
            // Strikes when the save opens the folder by its own name, which is after it has looked
            // at it. The flag keeps the swap from being tried again on a later open.
            if (! swapped && std::strcmp (name, "maps") == 0 && (flags & O_DIRECTORY) != 0)
            {
                swapped = true;
                EXPECT_EQ (::rename (maps.getFullPathName().toRawUTF8(), moved.getFullPathName().toRawUTF8()), 0);
                EXPECT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), maps.getFullPathName().toRawUTF8()), 0);
                // Changes the owner of the link itself; a plain chown would follow it and give
                // `elsewhere` away.
                EXPECT_EQ (::lchown (maps.getFullPathName().toRawUTF8(), account->uid, account->gid), 0);
            }

            return 1;
        };

        const auto saved = saveText (maps.getChildFile ("a.plexa"), "new");
        // Without this check a save that did not open the folder in this way would make the test
        // say nothing about the swap.
        EXPECT_TRUE (swapped);
        EXPECT_EQ (saved.getErrorMessage(), maps.getFullPathName() + " is a link of another user's in a shared folder, which is not followed");
        // The file behind the link has the same name as the one saved, so a save that followed the
        // link would have replaced "mine".
        EXPECT_EQ (elsewhere.getChildFile ("a.plexa").loadFileAsString(), "mine");
        EXPECT_TRUE (othersIn (elsewhere, elsewhere.getChildFile ("a.plexa")).isEmpty());
    }

    TEST (FileReplacement, AWritableFileInAFolderTheUserMayNotWriteIsWrittenIntoAfterItsWholeCopyIsSynced)
    {
        PlexaTest::TempFolder folder;
        const auto closed = folder.file ("closed");
        const auto target = closed.getChildFile ("a.plexa");
        ASSERT_TRUE (closed.createDirectory());
        ASSERT_TRUE (target.replaceWithText ("old"));

        const auto steps = [&]
        {
            // With 0555 no temporary file can be made or renamed in the folder, while the file in
            // it can still be written. That leaves writing into the file itself, with a full copy
            // kept elsewhere.
            ASSERT_EQ (::chmod (closed.getFullPathName().toRawUTF8(), 0555), 0);
            const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);

            {
                PlexaTest::SaveCalls calls;
                const auto saved = saveText (target, "new content");
                EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
                // The first write and sync belong to the copy, the rest to the target. Once the
                // target is being overwritten its old content is gone, so the copy must be on the
                // disk before that. No rename appears, as the folder does not allow one.
                EXPECT_EQ (calls.only ({ "write", "sync file", "truncate", "rename" }),
                           (std::vector<std::string> { "write", "sync file", "write", "truncate", "sync file" }));
            }

            EXPECT_EQ (target.loadFileAsString(), "new content");

            // A write into the file that fails keeps the whole new content in the private copy.
            {
                PlexaTest::SaveCalls calls;
                // Fails the step after the write. "newer" has 5 letters and the file held the 11
                // of "new content", so without the truncation the old tail would stay and the file
                // would read "newerontent".
                calls.change = [] (const std::string& call) { return call == "truncate" ? PlexaTest::SaveCalls::failWith (EIO) : 1; };
                const auto saved = saveText (target, "newer");
                // Takes the path from the end of the message, so the test opens the very file the
                // user is told about.
                const auto keptIn = saved.getErrorMessage().fromFirstOccurrenceOf ("; the whole new content is kept in ", false, false);
                EXPECT_TRUE (keptIn.startsWith (temp.getFullPathName() + "/.a.plexa")) << saved.getErrorMessage();
                EXPECT_EQ (juce::File (keptIn).loadFileAsString(), "newer");
                // The copy lies in the system's temporary folder, where other accounts may look,
                // so it has to be closed to them.
                EXPECT_EQ (modeOf (juce::File (keptIn)) & 07777, (mode_t) 0600);
            }

            // The next save takes the copy left behind away.
            EXPECT_TRUE (saveText (target, "newest").wasOk());
            EXPECT_EQ (target.loadFileAsString(), "newest");

            // The pattern can also match files that merely begin alike, so isTemporaryNameOf
            // decides which of them would be a leftover of this save.
            for (const auto& f : temp.findChildFiles (juce::File::findFiles, false, ".a.plexa*"))
                EXPECT_FALSE (FileReplacement::isTemporaryNameOf (f.getFileName(), "a.plexa")) << f.getFullPathName();
        };

        // Root writes in every folder: the steps then run as another account, owner of both.
        if (const auto account = PlexaTest::otherAccount())
        {
            ASSERT_EQ (::chmod (folder.get().getFullPathName().toRawUTF8(), 0755), 0);
            ASSERT_EQ (::chown (closed.getFullPathName().toRawUTF8(), account->uid, account->gid), 0);
            // Without this the account could not write into the file, and the save would be
            // refused instead of taking the way tested here.
            ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), account->uid, account->gid), 0);
            PlexaTest::runAs (*account, steps);
        }
        else
        {
            steps();
        }

        // Makes the folder writable again, so that it can be removed along with its file.
        ASSERT_EQ (::chmod (closed.getFullPathName().toRawUTF8(), 0755), 0);
        EXPECT_TRUE (othersIn (closed, target).isEmpty());
    }
   #endif
}
