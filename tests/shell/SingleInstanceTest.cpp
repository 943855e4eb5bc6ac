/*
 * Runs SingleInstance and Platform's private folder against real files, locks and named pipes,
 * with a second user played by a forked process. The fixture gives each test a fresh root folder
 * and points the user folder into it, while ScopedEnvironment decides what XDG_RUNTIME_DIR offers.
 * A test then claims the instance, hands command lines over by sendToRunningInstance or raw writes
 * to the pipe, and pumps the message loop until Received has them. The whole set is built only
 * where JUCE_WINDOWS is not set.
 */
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "shell/Platform.h"
#include "shell/SingleInstance.h"
#include "support/TempFolder.h"

#if ! JUCE_WINDOWS

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace
{
    // Serves as both user and group id. Root can switch to a number, or give files to it, without
    // an account of that number existing.
    constexpr uid_t otherUser = 4242;

    // Reads the entry itself and does not follow a link. The mask keeps the sticky bit, so a
    // shared folder reads as 01777; -1 means that nothing could be read.
    int modeOf (const juce::File& f)
    {
        struct stat info {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    }

    uid_t ownerOf (const juce::File& f)
    {
        struct stat info {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_uid : (uid_t) -1;
    }

    // Also works on a folder that exists, which is how a test reopens one or hands it to another
    // user. The chmod is needed because the umask limits the mode a new folder gets.
    juce::File makeFolder (const juce::File& f, int mode, uid_t owner = ::geteuid())
    {
        f.createDirectory();
        ::chmod (f.getFullPathName().toRawUTF8(), (mode_t) mode);
        // A group of -1 leaves the group alone, which is the case when the owner's number equals
        // the current group. Otherwise the owner's number is used as the group too, so 4242 gives
        // 4242:4242.
        EXPECT_EQ (::chown (f.getFullPathName().toRawUTF8(), owner, (gid_t) owner == ::getegid() ? (gid_t) -1 : (gid_t) owner), 0);
        return f;
    }

    // Sets (or, with no value, removes) an environment variable for the object's lifetime.
    class ScopedEnvironment
    {
    public:
        // Only the pointer is kept, so the name must outlive the object, as a string literal does.
        // The old value is copied before the variable is changed, since setenv may invalidate what
        // getenv returned.
        ScopedEnvironment (const char* n, std::optional<juce::String> value) : name (n)
        {
            if (const char* old = ::getenv (n))
                previous = juce::String (old);

            if (value.has_value())
                ::setenv (n, value->toRawUTF8(), 1);
            else
                ::unsetenv (n);
        }

        ~ScopedEnvironment()
        {
            // No previous value means the variable was not set, so it is removed again instead of
            // being left as an empty text.
            if (previous.has_value())
                ::setenv (name, previous->toRawUTF8(), 1);
            else
                ::unsetenv (name);
        }

    private:
        const char* name;
        std::optional<juce::String> previous;
    };

    // Another account of the machine, in a process of its own: it makes the files of the given
    // names (the lock as a plain file, the others as named pipes anyone may write) and holds a lock
    // on the first until the object goes.
    class OtherUserProcess
    {
    public:
        OtherUserProcess (const juce::File& lockFile, const juce::StringArray& pipes)
        {
            // The paths are turned into plain strings before the fork, because the child may not
            // allocate memory safely afterwards.
            const std::string lockPath = lockFile.getFullPathName().toStdString();
            std::vector<std::string> pipePaths;

            for (const auto& p : pipes)
                pipePaths.push_back (p.toStdString());

            // Two one-way channels: the child writes a byte to ready once its files and lock are
            // in place, and then blocks on hold until the parent closes its end.
            int ready[2], hold[2];
            EXPECT_EQ (::pipe (ready), 0);
            EXPECT_EQ (::pipe (hold), 0);
            child = ::fork();

            if (child == 0)
            {
                // Only async-signal-safe calls from here on.
                ::close (ready[0]);
                ::close (hold[1]);

                // The group has to change first: once the user id is no longer root's, setgid to
                // another group would be refused.
                if (::setgid (otherUser) != 0 || ::setuid (otherUser) != 0)
                    ::_exit (2);

                ::umask (0);
                // With the umask cleared just above, the lock file gets 0644 and the pipes get
                // 0666 exactly.
                const int fd = ::open (lockPath.c_str(), O_RDWR | O_CREAT, 0644);
                // Start and length stay 0, which covers the whole file however long it grows. Such
                // locks belong to a process and do not conflict within it, so a separate process
                // has to hold this one.
                struct flock request {};
                request.l_type = F_WRLCK;
                request.l_whence = SEEK_SET;

                if (fd < 0 || ::fcntl (fd, F_SETLK, &request) != 0)
                    ::_exit (3);

                for (const auto& p : pipePaths)
                    if (::mkfifo (p.c_str(), 0666) != 0)
                        ::_exit (4);

                // The read returns when the parent closes its end of hold, also if the parent
                // dies. The exit then releases the lock.
                char byte = 1;
                [[maybe_unused]] auto w = ::write (ready[1], &byte, 1);
                [[maybe_unused]] auto r = ::read (hold[0], &byte, 1);
                ::_exit (0);
            }

            ::close (ready[1]);
            ::close (hold[0]);
            // The parent has just closed its copy of the child's writing end. If the child exits
            // early, the read below therefore meets the end of the data and started stays false,
            // where an open copy would make it wait forever.
            holdWrite = hold[1];
            char byte = 0;
            started = ::read (ready[0], &byte, 1) == 1;
            ::close (ready[0]);
        }

        // Closing hold lets the child's read return and the child exit; only then can waitpid
        // finish. The other order would wait forever.
        ~OtherUserProcess()
        {
            ::close (holdWrite);
            int status = 0;
            ::waitpid (child, &status, 0);
        }

        bool started = false;

    private:
        pid_t child = -1;
        int holdWrite = -1;
    };

    // Keeps the command lines handed over, and runs the message loop until one comes.
    struct Received
    {
        juce::StringArray lines;

        // The handler keeps a pointer to this object, so a Received must outlive the
        // SingleInstance it is given to. The tests declare it first for that reason.
        SingleInstance::CommandLineHandler handler()
        {
            return [this] (const juce::String& line) { lines.add (line); };
        }

        // Counts all lines since the object was made, not just new ones, so a caller with earlier
        // lines asks for their number plus one.
        bool waitFor (int count) { return ShellTest::pumpUntil ([&] { return lines.size() >= count; }, 10000); }
    };

    class SingleInstanceTest : public ::testing::Test
    {
    protected:
        // The root gets mode 0755 so that the second user can reach the folders inside it. The
        // user folder override keeps the fallback folder within this root as well.
        void SetUp() override
        {
            ShellTest::useUniqueInstanceKey();
            root = PlexaTest::createUniqueTempFolder ("plexa-instance");
            makeFolder (root, 0755);
            Platform::setUserFolderOverrideForTests (root.getChildFile ("user"));
        }

        void TearDown() override
        {
            Platform::setUserFolderOverrideForTests ({});
            root.deleteRecursively();
        }

        // Where the tests expect the private folder when the runtime folder is missing or turned
        // down.
        juce::File ownFolder() const { return root.getChildFile ("user/Quorlax/TaldoM/instance"); }

        static void requireRoot()
        {
            if (::geteuid() != 0)
                GTEST_SKIP() << "needs root to act as another user";
        }

        juce::File root;
    };

    juce::String keyOf (const juce::String& path) { return juce::File (path).getFileName(); }

    // True once the file open as fd has lost its name.
    bool isUnlinked (int fd)
    {
        // fstat works through the open descriptor, so it still answers after the name is gone; a
        // link count of 0 shows that no name is left.
        struct stat info {};
        return ::fstat (fd, &info) == 0 && info.st_nlink == 0;
    }
}

TEST_F (SingleInstanceTest, RuntimeFolderIsUsedOnlyWhenItIsTheUsersAndClosedToOthers)
{
    requireRoot();

    const auto target = makeFolder (root.getChildFile ("target"), 0700);
    const auto link = root.getChildFile ("link");
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    // The folders are made while the table is built. A case with used set expects the runtime
    // folder itself, and the others expect the fallback under the user folder.
    struct Case { const char* name; std::optional<juce::String> runtime; bool used; };
    const Case cases[] =
    {
        { "own, 0700",          makeFolder (root.getChildFile ("own"), 0700).getFullPathName(),                     true },
        { "own, 0755",          makeFolder (root.getChildFile ("open"), 0755).getFullPathName(),                    false },
        { "shared, 1777",       makeFolder (root.getChildFile ("shared"), 01777).getFullPathName(),                 false },
        { "another user's",     makeFolder (root.getChildFile ("foreign"), 0700, otherUser).getFullPathName(),      false },
        { "a link to one's own", link.getFullPathName(),                                                             false },
        { "relative",           juce::String ("own"),                                                                false },
        { "unset",              std::nullopt,                                                                        false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ScopedEnvironment env ("XDG_RUNTIME_DIR", c.runtime);
        const auto folder = Platform::privateInstanceFolder();

        // The optional is read only when used is set, so the unset case never touches a missing
        // value. Whichever folder is chosen must be the user's and have mode 0700.
        EXPECT_EQ (folder, c.used ? juce::File (*c.runtime) : ownFolder());
        EXPECT_EQ (modeOf (folder), 0700);
        EXPECT_EQ (ownerOf (folder), ::geteuid());
    }
}

TEST_F (SingleInstanceTest, OwnFolderIsTightenedWhenOpenAndRefusedWhenAnotherUsersOrNoFolder)
{
    requireRoot();
    const ScopedEnvironment env ("XDG_RUNTIME_DIR", std::nullopt);

    // The same path is put through three states: the user's own but open to others, owned by
    // another user, and a plain file. The first is corrected in place, and the other two give no
    // folder at all.
    makeFolder (ownFolder(), 0755);
    EXPECT_EQ (Platform::privateInstanceFolder(), ownFolder());
    EXPECT_EQ (modeOf (ownFolder()), 0700);

    makeFolder (ownFolder(), 0700, otherUser);
    EXPECT_EQ (Platform::privateInstanceFolder(), juce::File());

    ASSERT_TRUE (ownFolder().deleteRecursively());
    ASSERT_TRUE (ownFolder().replaceWithText ("a file where the folder should be"));
    EXPECT_EQ (Platform::privateInstanceFolder(), juce::File());

    // The plain file is still in place, so there is nowhere private for a lock or pipe: the claim
    // reports unsafe and sending fails.
    SingleInstance lone;
    EXPECT_EQ (lone.claim ({}), SingleInstance::Claim::unsafe);
    EXPECT_FALSE (SingleInstance::sendToRunningInstance ("--nowhere"));
}

TEST_F (SingleInstanceTest, LockAndPipesInASharedFolderMadeByAnotherUserNeitherBlockNorFeedUs)
{
    requireRoot();

    // The names the lock and the pipe would carry in the shared folder, taken by another user first.
    const auto shared = makeFolder (root.getChildFile ("shared"), 01777);
    const ScopedEnvironment env ("XDG_RUNTIME_DIR", shared.getFullPathName());
    // The file name part of our pipe path. Placing it in the shared folder lets the other user
    // occupy the names we would have used there.
    const auto key = keyOf (SingleInstance::pipeName());
    const auto foreignLock = shared.getChildFile (key + ".lock");
    const OtherUserProcess other (foreignLock, { shared.getChildFile (key + "_in").getFullPathName(),
                                                 shared.getChildFile (key + "_out").getFullPathName() });
    ASSERT_TRUE (other.started);

    Received received;
    SingleInstance first;
    // Mode 1777 rules the shared folder out, so the lock is taken in our own folder and the
    // foreign lock does not stand in the way.
    ASSERT_EQ (first.claim (received.handler()), SingleInstance::Claim::first);
    EXPECT_TRUE (SingleInstance::lockName().startsWith (ownFolder().getFullPathName()));

    // A second start of ours finds our lock and reaches us through our own pipe.
    SingleInstance second;
    EXPECT_EQ (second.claim ({}), SingleInstance::Claim::anotherRuns);
    EXPECT_TRUE (SingleInstance::sendToRunningInstance ("--second"));
    ASSERT_TRUE (received.waitFor (1));
    EXPECT_EQ (received.lines[0], "--second");

    // The other user's files were left as they were.
    EXPECT_EQ (ownerOf (foreignLock), otherUser);
    EXPECT_EQ (ownerOf (shared.getChildFile (key + "_in")), otherUser);
}

TEST_F (SingleInstanceTest, PipesAreTheUsersAloneAndGoWithTheInstance)
{
    const ScopedEnvironment env ("XDG_RUNTIME_DIR", std::nullopt);
    // Read before the inner block, so that the path is still at hand once the instance has gone.
    const auto pipe = SingleInstance::pipeName();

    {
        SingleInstance first;
        ASSERT_EQ (first.claim ({}), SingleInstance::Claim::first);

        // A JUCE named pipe is a pair of files here, with these endings added to its name.
        for (const auto* end : { "_in", "_out" })
        {
            SCOPED_TRACE (end);
            const juce::File f (pipe + end);
            EXPECT_TRUE (Platform::isOwnPipe (f));
            EXPECT_EQ (modeOf (f), 0600);
        }

        EXPECT_EQ (modeOf (juce::File (SingleInstance::lockName())), 0600);
        EXPECT_EQ (modeOf (ownFolder()), 0700);
    }

    EXPECT_FALSE (juce::File (pipe + "_in").exists());
    EXPECT_FALSE (SingleInstance::sendToRunningInstance ("--nobody-listens"));
}

TEST_F (SingleInstanceTest, BadHandOverIsDroppedAndTheNextStartStillGetsThrough)
{
    const ScopedEnvironment env ("XDG_RUNTIME_DIR", std::nullopt);

    // The text of a hand-over that carries "--injected": after the start line, or (padded to the
    // start line's length) without it.
    const std::string injected = "start\n--injected";
    // Padded with spaces to exactly one byte more than the limit. The injected text itself is 16
    // bytes, 6 for the start line and 10 for the argument.
    const auto overTheLimit = injected + std::string ((size_t) SingleInstance::maxMessageBytes + 1 - injected.size(), ' ');
    const std::string withoutStartLine = "xxxxxx--injected";

    struct Case { const char* name; juce::uint32 magic; juce::uint32 size; std::string text; bool dropsPipe; };
    // The row for another program announces the true 16 bytes, so only its first number can be the
    // ground for refusal. In the last row six x's stand where the start line would be; its header
    // holds, so the pipe is kept.
    const Case cases[] =
    {
        { "header claiming 0x7FFFFFF0 bytes", 0x54616c64, 0x7FFFFFF0, injected, true },
        { "header one byte over the limit",   0x54616c64, (juce::uint32) SingleInstance::maxMessageBytes + 1, injected, true },
        { "header of another program",        0x12345678, 16, injected, true },
        { "one byte over the limit, all of it sent", 0x54616c64, (juce::uint32) overTheLimit.size(), overTheLimit, true },
        { "a text without the start line",    0x54616c64, (juce::uint32) withoutStartLine.size(), withoutStartLine, false },
    };

    Received received;
    SingleInstance first;
    ASSERT_EQ (first.claim (received.handler()), SingleInstance::Claim::first);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Opening a pipe for writing without blocking fails when nobody reads it, so a valid
        // descriptor also shows that the listener is there.
        const int fd = ::open ((SingleInstance::pipeName() + "_in").toRawUTF8(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE (fd, 0);
        // Header and text in one write, as a sender writes them.
        juce::MemoryOutputStream message;
        // The header is two 32-bit numbers, 8 bytes in all, followed directly by the text.
        message.writeInt ((int) c.magic);
        message.writeInt ((int) c.size);
        message.write (c.text.data(), c.text.size());
        EXPECT_EQ (::write (fd, message.getData(), message.getDataSize()), (ssize_t) message.getDataSize());

        const auto expected = juce::String ("--after ") + c.name;
        const auto before = received.lines.size();

        // The listener drops the pipe with whatever followed a bad header, and makes it anew; a
        // text of the announced size without the start line is read and dropped.
        if (c.dropsPipe)
        {
            // The descriptor stays open until now so that the old pipe's loss of its name can be
            // seen. Waiting for it also keeps the next message from going into the pipe being
            // dropped.
            ASSERT_TRUE (ShellTest::pumpUntil ([&] { return isUnlinked (fd); }, 10000));
        }

        ::close (fd);
        // Repeated because the listener may not have its new pipe ready at once. The first success
        // ends the loop, so the line is handed over just once.
        EXPECT_TRUE (ShellTest::pumpUntil ([&] { return SingleInstance::sendToRunningInstance (expected); }, 10000));
        ASSERT_TRUE (received.waitFor (before + 1));
        EXPECT_EQ (received.lines[received.lines.size() - 1], expected);

        // Looks through all lines so far, so a late arrival from an earlier case is noticed too.
        for (const auto& line : received.lines)
            EXPECT_FALSE (line.contains ("--injected")) << line.substring (0, 40);
    }
}

TEST_F (SingleInstanceTest, LongCommandLineIsCutToTheLimit)
{
    const ScopedEnvironment env ("XDG_RUNTIME_DIR", std::nullopt);

    Received received;
    SingleInstance first;
    ASSERT_EQ (first.claim (received.handler()), SingleInstance::Claim::first);

    EXPECT_TRUE (SingleInstance::sendToRunningInstance (juce::String::repeatedString ("x", 100000)));
    ASSERT_TRUE (received.waitFor (1));
    // The limit covers the whole message, and 6 of its bytes go to the start line. The x's take
    // one byte each, so length and bytes agree.
    EXPECT_EQ (received.lines[0].length(), SingleInstance::maxMessageBytes - 6);
}

#endif
