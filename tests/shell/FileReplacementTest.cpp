#include <gtest/gtest.h>

#include "shell/FileReplacement.h"
#include "support/OtherAccount.h"
#include "support/SaveCalls.h"
#include "support/TempFolder.h"

#include <map>

#if ! JUCE_WINDOWS
 #include <cstring>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

// The rule every file the program writes goes through, seen from the system's side: what reaches
// the disk and in which order, what the new file's mode is, what a failure says and leaves.

namespace FileReplacementTest
{
    using Platform::FileReplacement;
    using Kind = FileReplacement::Target;

    juce::Array<juce::File> othersIn (const juce::File& folder, const juce::File& except)
    {
        auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        files.removeAllInstancesOf (except);
        return files;
    }

    juce::Result save (const juce::File& target, const juce::String& text, Kind kind = Kind::userFile)
    {
        return FileReplacement::writeWhole (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), kind);
    }

    TEST (FileReplacement, AShortWriteIsNeverCommitted)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("a.plexa");
        ASSERT_TRUE (target.replaceWithText ("old"));

        {
            FileReplacement replacement (target);
            ASSERT_NE (replacement.getStream(), nullptr);
            ASSERT_TRUE (replacement.getStream()->write ("new", 3));
            EXPECT_FALSE (replacement.commit (4));
            EXPECT_TRUE (replacement.getFailure().startsWith ("not all of the file could be written in "))
                << replacement.getFailure();
        }

        EXPECT_EQ (target.loadFileAsString(), "old");
        EXPECT_TRUE (othersIn (folder.get(), target).isEmpty());
    }

    TEST (FileReplacement, TemporaryNamesHaveTheProgramsOwnFormWithinTheNameLimit)
    {
        const juce::String names[] = { "mix.plexa", juce::String::repeatedString ("a", 255),
                                       juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 127) + "x" };

        for (const auto& name : names)
        {
            SCOPED_TRACE (name);
            const auto temporary = FileReplacement::temporaryNameFor (name, 0x0123456789abcdefULL);
            EXPECT_TRUE (temporary.startsWith ("."));
            EXPECT_LE (temporary.getNumBytesAsUTF8(), (size_t) 255);
            EXPECT_TRUE (temporary.endsWith ("0123456789abcdef"));
            EXPECT_TRUE (FileReplacement::isTemporaryNameOf (temporary, name));
            EXPECT_FALSE (FileReplacement::isTemporaryNameOf (name, name));
        }

        // A name cut to fit is the same for the names that share its start; shorter ones differ.
        EXPECT_FALSE (FileReplacement::isTemporaryNameOf (FileReplacement::temporaryNameFor ("mix.plexa", 1), "mix.plexa2"));
        EXPECT_FALSE (FileReplacement::isTemporaryNameOf (FileReplacement::temporaryNameFor ("mix.plexa", 1), "mix.plex"));
    }

    TEST (FileReplacement, ALinkWhoseTargetIsGoneIsToldApartFromAChainOfTooManyLinks)
    {
        // Links as Windows reports them: where each leads, and the link itself for one whose
        // target is gone.
        const auto at = [] (const juce::String& name) { return juce::File::getCurrentWorkingDirectory().getChildFile (name); };
        std::map<juce::String, juce::String> links { { "gone", "gone" }, { "to gone", "gone" }, { "a", "b" }, { "b", "file" } };

        for (int i = 0; i < 60; ++i)
            links["loop " + juce::String (i)] = "loop " + juce::String (i + 1);

        const auto isLink = [&] (const juce::File& f) { return links.count (f.getFileName()) > 0; };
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
            const bool refused = juce::String (c.end).isEmpty();
            EXPECT_EQ (walk.end, refused ? juce::File() : at (c.end));
            EXPECT_EQ (walk.refusal, refused ? at (c.refusedAt).getFullPathName() + c.why : juce::String());
        }
    }

   #if ! JUCE_WINDOWS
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
                target.deleteFile();

                if (existing)
                {
                    ASSERT_TRUE (target.replaceWithText ("old"));
                }

                PlexaTest::SaveCalls calls;
                ASSERT_TRUE (save (target, "new", kind).wasOk());
                EXPECT_EQ (calls.only ({ "sync file", "rename", "sync folder" }),
                           (std::vector<std::string> { "sync file", "rename", "sync folder" }));
                EXPECT_EQ (target.loadFileAsString(), "new");
            }
        }
    }

    TEST (FileReplacement, ANewFileTakesTheUsualModeLessTheUmaskAndAPrivateOneIsTheOwnersAlone)
    {
        PlexaTest::TempFolder folder;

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
            target.deleteFile();

            const auto previous = ::umask (c.mask);
            const auto saved = save (target, "new", c.kind);
            ::umask (previous);

            ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();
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

            for (int i = 0; i < 20; ++i)
            {
                const auto saved = save (target, "save " + juce::String (i));
                ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();
            }

            EXPECT_EQ (target.loadFileAsString(), "save 19");
            EXPECT_TRUE (othersIn (folder.get(), target).isEmpty());
        }
    }

    TEST (FileReplacement, FailuresSayTheirCauseAndLeaveTheFileAsItWasAndNothingBeside)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("kept.plexa");
        const auto where = folder.get().getFullPathName();
        using Calls = PlexaTest::SaveCalls;

        const auto creation = [] (int error)
        {
            return [error] (Calls& calls)
            {
                calls.create = [error] (const char*, int flags) { return (flags & O_CREAT) != 0 ? Calls::failWith (error) : 1; };
            };
        };

        const struct
        {
            const char* what;
            std::function<void (Calls&)> plant;
            juce::String failure;
        } cases[] = {
            { "a full disk when the file is made", creation (ENOSPC), "the disk that holds " + where + " is full: free some space on it and save again" },
            { "a used-up quota", creation (EDQUOT), "your disk quota for " + where + " is used up: free some space and save again" },
            { "a read-only file system", creation (EROFS), where + " is on a read-only file system: save to another folder" },
            { "a folder without write permission", creation (EACCES),
              "you have no permission to write in " + where + ": save to another folder or ask for write permission" },
            { "a full disk while writing", [] (Calls& calls) { calls.writeAnswer = [] (int, const void*, size_t) { return Calls::failWith (ENOSPC); }; },
              "the disk that holds " + where + " is full: free some space on it and save again" },
            { "a disk error at the sync", [] (Calls& calls) { calls.sync = [] (int) { return Calls::failWith (EIO); }; },
              "the disk reported an error while writing in " + where + ": check the disk and save again" },
            { "a rename refused", [] (Calls& calls) { calls.renameAnswer = [] { return Calls::failWith (EACCES); }; },
              "you have no permission to write in " + where + ": save to another folder or ask for write permission" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            ASSERT_TRUE (target.replaceWithText ("old"));
            juce::Result saved = juce::Result::ok();

            {
                Calls calls;
                c.plant (calls);
                saved = save (target, "new");
            }

            EXPECT_EQ (saved.getErrorMessage(), c.failure);
            EXPECT_EQ (target.loadFileAsString(), "old");
            EXPECT_TRUE (othersIn (folder.get(), target).isEmpty());
        }
    }

    TEST (FileReplacement, OnceTheFileIsInPlaceTheSaveHasSucceeded)
    {
        PlexaTest::TempFolder folder;
        const auto target = folder.file ("done.plexa");
        using Calls = PlexaTest::SaveCalls;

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
            const auto saved = save (target, c.what);
            EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
            EXPECT_EQ (target.loadFileAsString(), c.what);
        }

        // A folder that its owner may write but not read: the folder cannot be opened for its sync.
        const auto writeOnly = folder.file ("write only");
        ASSERT_TRUE (writeOnly.createDirectory());
        const auto inside = writeOnly.getChildFile ("done.plexa");

        const auto steps = [&]
        {
            ASSERT_EQ (::chmod (writeOnly.getFullPathName().toRawUTF8(), 0300), 0);
            const auto first = save (inside, "first");
            const auto second = save (inside, "second");
            EXPECT_TRUE (first.wasOk()) << first.getErrorMessage();
            EXPECT_TRUE (second.wasOk()) << second.getErrorMessage();
        };

        // Root reads every folder: the steps then run as another account, owner of the folder.
        if (const auto account = PlexaTest::otherAccount())
        {
            ASSERT_EQ (::chmod (folder.get().getFullPathName().toRawUTF8(), 0755), 0);
            ASSERT_EQ (::chown (writeOnly.getFullPathName().toRawUTF8(), account->uid, account->gid), 0);
            PlexaTest::runAs (*account, steps);
        }
        else
        {
            steps();
        }

        ASSERT_EQ (::chmod (writeOnly.getFullPathName().toRawUTF8(), 0700), 0);
        EXPECT_EQ (inside.loadFileAsString(), "second");
        EXPECT_TRUE (othersIn (writeOnly, inside).isEmpty());
    }
   #endif
}
