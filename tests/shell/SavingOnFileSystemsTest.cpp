/*
 * Mounts small FAT, exFAT and NTFS images through FUSE and saves a text on them, first as a new
 * file and then over it. MountedImage makes and mounts an image and unmounts it when it goes;
 * savesAsACopyWould runs the checks in the mounted folder, either directly or through runAs as a
 * second account. Mode and owner are compared with those of a file from a plain open. The test
 * needs root, notes a volume that could not be mounted and goes on, and is skipped when none could
 * be tried.
 */
#include <gtest/gtest.h>

#include "support/OtherAccount.h"
#include "support/SaveChecks.h"
#include "support/TempFolder.h"

#if ! JUCE_WINDOWS
 #include <cstdlib>
 #include <cstring>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <sys/vfs.h>
 #include <unistd.h>
#endif

// Saves on the file systems people carry and share: a FAT or exFAT stick and an NTFS volume,
// mounted in user space from a small image, as the saver's own or as a volume for everyone.

namespace SavingOnFileSystemsTest
{
   #if ! JUCE_WINDOWS
    using PlexaTest::saveText;

    // The shell's own lookup answers through its exit status, 0 meaning found. The name goes into
    // the command unquoted, so it must be a plain word.
    bool toolExists (const char* name)
    {
        return std::system (("command -v " + std::string (name) + " >/dev/null 2>&1").c_str()) == 0;
    }

    // The raw status of std::system is returned, so callers may only compare it with 0, which
    // means success.
    int run (const juce::String& command)
    {
        return std::system ((command + " >/dev/null 2>&1").toRawUTF8());
    }

    // An image of a file system, made and mounted in a folder while the object lives.
    class MountedImage final
    {
    public:
        // Each failing step writes its reason to why and returns with mounted still false, so the
        // caller must test mounted before using point. The destructor goes by mounted and
        // loopDevice and so undoes just the steps that were reached.
        MountedImage (const juce::File& folder, const char* maker, const juce::String& makeCommand,
                      const char* mounter, const juce::String& options, bool onBlockDevice)
            : image (folder.getChildFile ("image")), point (folder.getChildFile ("mounted"))
        {
            if (::access ("/dev/fuse", R_OK | W_OK) != 0)
            {
                why = "/dev/fuse is missing or closed to this account";
                return;
            }

            if (! toolExists (maker) || ! toolExists (mounter))
            {
                why = juce::String (maker) + " or " + mounter + " is not installed";
                return;
            }

            // The mount point has to exist before the mounter runs.
            point.createDirectory();
            const auto quoted = "'" + image.getFullPathName() + "'";

            // Gives the image file its 16 MiB size first, since the maker formats a file that is
            // already there.
            if (run ("truncate -s 16M " + quoted) != 0 || run (makeCommand + " " + quoted) != 0)
            {
                why = juce::String ("the image could not be made by ") + maker;
                return;
            }

            // A mounter that asks root for a block device gets the image as a loop device.
            auto source = quoted;

            if (onBlockDevice)
            {
                juce::ChildProcess losetup;

                // The command attaches the image to the first free loop device and prints that
                // device's path. The output is read to its end before the exit code is asked for.
                if (! losetup.start ("losetup -f --show " + image.getFullPathName())
                     || (loopDevice = losetup.readAllProcessOutput().trim()).isEmpty()
                     || losetup.getExitCode() != 0)
                {
                    // Cleared so that the destructor does not try to detach a device that was not
                    // properly set up.
                    loopDevice = {};
                    why = "no loop device could be set up for the image";
                    return;
                }

                source = "'" + loopDevice + "'";
            }

            // The type of the file system under the empty folder, taken before mounting. A mounter
            // that reports success without mounting leaves the type as it was, and the comparison
            // below catches that.
            struct statfs before {};
            ::statfs (point.getFullPathName().toRawUTF8(), &before);

            if (run (juce::String (mounter) + " -o " + options + " " + source + " '" + point.getFullPathName() + "'") != 0)
            {
                why = juce::String ("the image could not be mounted by ") + mounter;
                return;
            }

            struct statfs after {};
            mounted = ::statfs (point.getFullPathName().toRawUTF8(), &after) == 0 && after.f_type != before.f_type;

            if (! mounted)
                why = juce::String (mounter) + " did not mount the image";
        }

        ~MountedImage()
        {
            // Unmounting comes before detaching, because a mounted loop device is still in use.
            // The device is detached even when the mount failed, as it may have been set up by
            // then.
            if (mounted)
                run ("fusermount -u '" + point.getFullPathName() + "' || umount '" + point.getFullPathName() + "'");

            if (loopDevice.isNotEmpty())
                run ("losetup -d '" + loopDevice + "'");
        }

        juce::File image, point;
        juce::String loopDevice;
        bool mounted = false;
        juce::String why;
    };

    // A new file and an overwrite are saved, and a new file is what a plain create makes there.
    void savesAsACopyWould (const juce::File& folder)
    {
        // The reference file: O_EXCL makes sure it is new, and mode 0666 less the umask is what an
        // ordinary program asks for. The volume's mount options may change the result, so the
        // saved file is compared with this one and not with a fixed mode.
        const auto created = folder.getChildFile ("created");
        const int fd = ::open (created.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        ASSERT_GE (fd, 0) << std::strerror (errno);
        ::close (fd);

        const auto target = folder.getChildFile ("mapping.plexa");

        // The first pass creates the target and the second replaces its content.
        for (const char* text : { "first", "second" })
        {
            SCOPED_TRACE (text);
            const auto saved = saveText (target, text);
            EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
            EXPECT_EQ (target.loadFileAsString(), text);
        }

        struct stat madeInfo {}, savedInfo {};
        ASSERT_EQ (::stat (created.getFullPathName().toRawUTF8(), &madeInfo), 0);
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &savedInfo), 0);
        EXPECT_EQ (savedInfo.st_mode, madeInfo.st_mode);
        EXPECT_EQ (savedInfo.st_uid, madeInfo.st_uid);

        // Anything in the folder besides the two known files, such as a temporary file left by the
        // save, fails the check.
        auto others = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        others.removeAllInstancesOf (target);
        others.removeAllInstancesOf (created);
        EXPECT_TRUE (others.isEmpty()) << others[0].getFullPathName();
        EXPECT_TRUE (target.deleteFile() && created.deleteFile());
    }

    TEST (SavingOnFileSystems, StickVolumesAndSharedVolumesTakeASaveWhereverACopyWould)
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting images in user space and acting as a second account need root";

        const auto account = PlexaTest::otherAccount();
        ASSERT_TRUE (account.has_value());

        // With umask=022 only the volume's owner may write, so that stick is tried as the mounting
        // account. With umask=000 everyone may, so those volumes are tried as the second account.
        const struct
        {
            const char* what;
            const char* maker;
            const char* makeCommand;
            const char* mounter;
            const char* options;
            bool onBlockDevice;
            bool asOtherAccount;
        } cases[] = {
            { "a FAT stick", "mkfs.fat", "mkfs.fat", "fusefat", "rw+", false, false },
            { "an exFAT stick", "mkfs.exfat", "mkfs.exfat", "mount.exfat-fuse", "umask=022", true, false },
            { "an exFAT volume for everyone", "mkfs.exfat", "mkfs.exfat", "mount.exfat-fuse", "umask=000", true, true },
            { "an NTFS volume for everyone", "mkntfs", "mkntfs -F -Q", "ntfs-3g", "umask=000", false, true },
        };

        int tried = 0;
        juce::String skipped;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            PlexaTest::TempFolder folder;
            // Lets the second account pass through the folder to reach the mount point inside it.
            ASSERT_EQ (::chmod (folder.get().getFullPathName().toRawUTF8(), 0755), 0);
            // Declared after folder and so destroyed before it: the volume is unmounted before the
            // folder's own destructor runs.
            MountedImage volume (folder.get(), c.maker, c.makeCommand, c.mounter, c.options, c.onBlockDevice);

            if (! volume.mounted)
            {
                skipped << c.what << ": " << volume.why << "; ";
                continue;
            }

            ++tried;

            if (c.asOtherAccount)
                PlexaTest::runAs (*account, [&] { savesAsACopyWould (volume.point); });
            else
                savesAsACopyWould (volume.point);
        }

        // One mounted volume is enough for the test to count as run; the others are then only
        // printed with their reasons.
        if (tried == 0)
            GTEST_SKIP() << skipped;
        else if (skipped.isNotEmpty())
            std::cout << "not tried: " << skipped << std::endl;
    }
   #endif
}
