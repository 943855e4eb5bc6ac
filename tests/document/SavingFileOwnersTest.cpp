/*
 * Prepares files with a chosen access list, owner, mode or second name through direct system
 * calls, lets the fixture's savers write them, and compares what the system reports afterwards.
 * Most tests loop over both savers; the one about default ACLs calls saveMappingFile itself. Tests
 * that change a folder's mode or add a second name undo it before the next round. Those that need
 * ACLs or a second account skip themselves where there are none.
 */
#include "SavingFilesFixture.h"

#include "support/OtherAccount.h"
#include "support/SaveChecks.h"

#if ! JUCE_WINDOWS
 #include <cstring>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <sys/xattr.h>
 #include <unistd.h>

// What a save keeps of the file it replaces or writes into: its access list and attributes, its
// owner and group, its other names, and for a new file what a create in its folder gives.

namespace
{
    using PlexaTest::modeOf;
    using PlexaTest::othersIn;
}

namespace
{
    // An access ACL in the system's form: the owner rw, one more user r, the group and others
    // nothing, mask r.
    std::vector<char> aclGivingReadTo (uid_t user)
    {
        // Each entry is two 16-bit fields and a 32-bit one, eight bytes with no gaps, so the array
        // can be copied as it stands behind the four-byte version: 4 + 5 * 8 = 44 bytes.
        struct Entry { std::uint16_t tag, perm; std::uint32_t id; };
        const Entry entries[] = { { 0x01, 6, ~0u }, { 0x02, 4, (std::uint32_t) user }, { 0x04, 0, ~0u }, { 0x10, 4, ~0u }, { 0x20, 0, ~0u } };
        std::vector<char> acl (4 + sizeof (entries));
        const std::uint32_t version = 2;
        std::memcpy (acl.data(), &version, 4);
        std::memcpy (acl.data() + 4, entries, sizeof (entries));
        return acl;
    }

    // Asks for the size first, with no buffer, and then reads that many bytes. A missing
    // attribute, a failed read or a size that changed between the calls gives an empty vector, so
    // an attribute with an empty value looks the same as none.
    std::vector<char> attributeOf (const juce::File& f, const char* name)
    {
        const auto path = f.getFullPathName().toRawUTF8();
        const auto size = ::getxattr (path, name, nullptr, 0);

        if (size < 0)
            return {};

        std::vector<char> value ((size_t) size);
        return ::getxattr (path, name, value.data(), value.size()) == size ? value : std::vector<char> {};
    }
}

TEST_F (SavingFilesTest, ASaveKeepsTheFilesAccessListAndAttributes)
{
    const auto acl = aclGivingReadTo (65534);
    const std::vector<char> note { 'k', 'e', 'p', 't' };

    for (const auto& saver : savers())
    {
        SCOPED_TRACE (saver.what);
        ASSERT_TRUE (saver.save());
        const auto path = saver.target.getFullPathName().toRawUTF8();
        // Starting from 0600, the group bits seen further down can come from the ACL alone.
        ASSERT_EQ (::chmod (path, 0600), 0);

        if (::setxattr (path, "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
            GTEST_SKIP() << "the file system of the temporary folder keeps no ACLs: " << std::strerror (errno);

        // Not every file system takes user attributes, so their part of the test is left out there
        // and the ACL part still runs.
        const bool userAttributes = ::setxattr (path, "user.plexa.note", note.data(), note.size(), 0) == 0;
        ASSERT_EQ (modeOf (saver.target) & 07777, (mode_t) 0640) << "the mask shows as the group's bits";

        ASSERT_TRUE (saver.save());
        EXPECT_EQ (attributeOf (saver.target, "system.posix_acl_access"), acl);
        EXPECT_EQ (modeOf (saver.target) & 07777, (mode_t) 0640);

        if (userAttributes)
        {
            EXPECT_EQ (attributeOf (saver.target, "user.plexa.note"), note);
        }
    }
}

TEST_F (SavingFilesTest, ASaveKeepsTheOwnerAndGroupOfAFileOfAnyAccountThatTheSaverMayWrite)
{
    const auto account = PlexaTest::otherAccount();

    if (! account)
        GTEST_SKIP() << "files of another account need root to make";

    const auto me = ::geteuid();
    const auto myGroup = ::getegid();

    // Root may give a new file any owner, so it replaces; another account writes into a file it
    // cannot give its owner or group, and the system drops set-ID bits on that write.
    const struct
    {
        // mode is what the file has before the save and modeAfter what it must have then. They
        // differ in the last row alone, 06777 against 0777; the 06755 file saved by root keeps its
        // bits.
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool savedByOther;
        mode_t folderMode;
        mode_t modeAfter;
    } cases[] = {
        { "another account's file saved by root", account->uid, account->gid, 0644, false, 0755, 0644 },
        { "another account's set-ID file saved by root", account->uid, account->gid, 06755, false, 0755, 06755 },
        { "a file of another group", me, account->gid, 0640, false, 0755, 0640 },
        { "root's writable file in a shared folder saved by another account", me, myGroup, 0666, true, 0777, 0666 },
        { "root's writable file in a sticky shared folder saved by another account", me, myGroup, 0666, true, 01777, 0666 },
        { "root's file that the other account's group may write", me, account->gid, 0664, true, 0777, 0664 },
        { "root's writable set-ID file saved by another account", me, myGroup, 06777, true, 0777, 0777 },
    };

    for (const auto& saver : savers())
    {
        const auto dir = saver.target.getParentDirectory();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (saver.what) + ", " + c.what);
            ASSERT_TRUE (saver.target.replaceWithText ("old"));
            const auto path = saver.target.getFullPathName().toRawUTF8();
            // The owner is set before the mode because a change of owner can clear set-ID bits,
            // and 06755 would then start as 0755.
            ASSERT_EQ (::chown (path, c.owner, c.group), 0);
            ASSERT_EQ (::chmod (path, c.mode), 0);
            ASSERT_EQ (::chmod (dir.getFullPathName().toRawUTF8(), c.folderMode), 0);

            if (c.savedByOther)
            {
                PlexaTest::runAs (*account, [&] { const auto r = saver.result(); EXPECT_TRUE (r.wasOk()) << r.getErrorMessage(); });
            }
            else
            {
                EXPECT_TRUE (saver.save());
            }

            struct stat info {};
            ASSERT_EQ (::lstat (path, &info), 0);
            EXPECT_EQ (info.st_uid, c.owner);
            EXPECT_EQ (info.st_gid, c.group);
            EXPECT_EQ (info.st_mode & 07777, c.modeAfter);
            // A save that did nothing would keep owner, group and mode too, so the content has to
            // change as well.
            EXPECT_NE (saver.target.loadFileAsString(), "old");
            EXPECT_TRUE (othersIn (dir, saver.target).isEmpty());

            // The next round must start with a plain folder and a file made anew by this process.
            ASSERT_EQ (::chmod (dir.getFullPathName().toRawUTF8(), 0755), 0);
            ASSERT_EQ (::unlink (path), 0);
        }
    }
}

TEST_F (SavingFilesTest, AFileWithMoreThanOneNameIsReplacedAtTheNameSavedOnly)
{
    for (const auto& saver : savers())
    {
        SCOPED_TRACE (saver.what);
        ASSERT_TRUE (saver.target.replaceWithText ("old"));
        const auto other = saver.target.getSiblingFile ("other name");
        // Both names now stand for one file. Writing into it would change what the second name
        // shows; putting a new file at the target's name leaves "old" behind the other.
        ASSERT_EQ (::link (saver.target.getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);

        ASSERT_TRUE (saver.save());
        EXPECT_NE (saver.target.loadFileAsString(), "old");
        EXPECT_EQ (other.loadFileAsString(), "old");
        EXPECT_EQ (othersIn (saver.target.getParentDirectory(), saver.target), juce::Array<juce::File> { other });
        ASSERT_TRUE (other.deleteFile());
    }
}

namespace
{
    // The access ACL and mode of a file, as the system reports them.
    std::pair<std::vector<char>, mode_t> permissionsOf (const juce::File& f)
    {
        return { attributeOf (f, "system.posix_acl_access"), modeOf (f) & 07777 };
    }
}

TEST_F (SavingFilesTest, InAFolderWithADefaultAclANewFileGetsWhatACreateGivesAndAnOldOneKeepsItsOwn)
{
    const auto shared = folder.file ("shared");
    ASSERT_TRUE (shared.createDirectory());
    const auto command = "setfacl -d -m u:65534:rw,g::rw,o::r '" + shared.getFullPathName() + "' 2>&1";

    if (std::system (command.toRawUTF8()) != 0)
        GTEST_SKIP() << "the file system of the temporary folder keeps no ACLs, or setfacl is missing";

    const auto previous = ::umask (022);
    const auto created = shared.getChildFile ("created");
    // The reference file: O_EXCL makes sure that this call creates it, so its ACL and mode are
    // what the system gives a new file asked for with 0666 here.
    const int fd = ::open (created.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE (fd, 0);
    ::close (fd);

    const auto saved = shared.getChildFile ("saved.plexa");
    const auto result = saveMappingFile (hs, saved, false);
    ::umask (previous);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    EXPECT_EQ (permissionsOf (saved), permissionsOf (created));
    // A folder's default ACL takes the place of the umask: 0666 limited by entries of rw, rw and r
    // gives 0664, where the umask of 022 alone would give 0644.
    EXPECT_EQ (modeOf (saved) & 07777, (mode_t) 0664);

    // A file that has no ACL of its own keeps none: the folder's would open it to others.
    ASSERT_EQ (std::system (("setfacl -b '" + saved.getFullPathName() + "'").toRawUTF8()), 0);
    // With no ACL and 0600 to start from, a save that took over the folder's default entries would
    // show up in both checks below.
    ASSERT_EQ (::chmod (saved.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (saveMappingFile (hs, saved, false).wasOk());
    EXPECT_TRUE (attributeOf (saved, "system.posix_acl_access").empty());
    EXPECT_EQ (modeOf (saved) & 07777, (mode_t) 0600);
}
#endif
