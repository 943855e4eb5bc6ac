/*
 * Finds the program's data folders, and makes folders, files, pipes and locks meant for the
 * current user alone. On POSIX systems folders and pipes are checked with lstat after creation,
 * for type and owner, because an entry may have been there before. Windows checks folders through
 * file attributes and owner SIDs, while its pipe and lock functions are stubs. Two static folders,
 * empty by default, let tests redirect the folder functions.
 */
#include "shell/Platform.h"

#if JUCE_WINDOWS
 #include "shell/WindowsApi.h"
 #include <aclapi.h>
 #include <vector>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
    juce::File& folderOverride()
    {
        static juce::File folder;
        return folder;
    }

    juce::File& userFolderOverride()
    {
        static juce::File folder;
        return folder;
    }

   #if JUCE_WINDOWS
    // True when the file's owner is this user, or the owner that this user's new files get (the
    // Administrators group for an elevated administrator).
    bool ownedByThisUser (const juce::File& file)
    {
        // The owner SID points into the descriptor, so the descriptor is freed only after the
        // comparisons.
        PSID owner = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        auto path = file.getFullPathName();

        if (GetNamedSecurityInfoW (path.toWideCharPointer(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                   &owner, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
            return false;

        bool same = false;
        HANDLE token = nullptr;

        if (owner != nullptr && OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
        {
            const auto tokenSid = [token] (TOKEN_INFORMATION_CLASS kind, std::vector<char>& buffer) -> PSID
            {
                // The first call has no buffer and just reports the size needed; the second fills
                // the buffer. The SID returned points into that buffer, which the caller therefore
                // has to keep alive.
                DWORD size = 0;
                GetTokenInformation (token, kind, nullptr, 0, &size);
                if (size == 0)
                    return nullptr;

                buffer.resize (size);
                if (! GetTokenInformation (token, kind, buffer.data(), size, &size))
                    return nullptr;

                return kind == TokenUser ? reinterpret_cast<TOKEN_USER*> (buffer.data())->User.Sid
                                         : reinterpret_cast<TOKEN_OWNER*> (buffer.data())->Owner;
            };

            // One buffer for each SID: sharing one would overwrite the first SID before it is
            // compared.
            std::vector<char> userBuffer, ownerBuffer;
            const auto user = tokenSid (TokenUser, userBuffer);
            const auto defaultOwner = tokenSid (TokenOwner, ownerBuffer);

            same = (user != nullptr && EqualSid (owner, user))
                || (defaultOwner != nullptr && EqualSid (owner, defaultOwner));

            CloseHandle (token);
        }

        LocalFree (descriptor);
        return same;
    }
   #endif
}

namespace Platform
{
    int operatingSystemType()
    {
        return static_cast<int> (juce::SystemStats::getOperatingSystemType());
    }

    int osIndex()
    {
       #if JUCE_WINDOWS
        // JUCE marks its Windows versions with 0x200; taking that away leaves the version's index.
        // Other systems report the index of Windows 10.
        return operatingSystemType() - 0x200;
       #else
        return juce::SystemStats::Windows10 - 0x200;
       #endif
    }

    juce::File commonApplicationDataFolder()
    {
        // An empty File means that no override is set.
        if (folderOverride() != juce::File())
            return folderOverride();

        return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
    }

    juce::File userApplicationDataFolder()
    {
        if (userFolderOverride() != juce::File())
            return userFolderOverride();

        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }

    juce::File workFolder()
    {
        // This override redirects the work folder as well as the common one. The user folder's
        // override reaches it only off Windows, through userApplicationDataFolder().
        if (folderOverride() != juce::File())
            return folderOverride();

       #if JUCE_WINDOWS
        // The user's own local application-data folder, which other users cannot write.
        return juce::File::getSpecialLocation (juce::File::windowsLocalAppData).getChildFile ("Quorlax\\TaldoM\\Work");
       #else
        return userApplicationDataFolder().getChildFile ("Quorlax/TaldoM/Work");
       #endif
    }

    bool isLink (const juce::File& file)
    {
       #if JUCE_WINDOWS
        // Junctions are reparse points too, so they count as links. A path that cannot be read
        // does not.
        const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
       #else
        // lstat describes the link itself where stat would follow it. A missing file gives false.
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
       #endif
    }

    // Creates the folder, or accepts an existing one, if it is a real folder owned by this user.
    // Missing parents are created with default permissions; only the last folder is made private.
    // The first failing step ends the work, and its reason goes into the result.
    juce::Result createPrivateFolder (const juce::File& folder)
    {
        const auto failed = [&folder] (const char* why)
        {
            return juce::Result::fail (juce::String ("Cannot use the folder ") + folder.getFullPathName() + ": " + why);
        };

        if (folder == juce::File())
            return failed ("no folder");

        if (isLink (folder))
            return failed ("it is a link");

        if (! folder.getParentDirectory().createDirectory())
            return failed ("its parent cannot be created");

       #if JUCE_WINDOWS
        if (! folder.isDirectory() && ! folder.createDirectory())
            return failed ("it cannot be created");

        // Looked at again, because the entry may have been replaced since the first check.
        if (isLink (folder) || ! folder.isDirectory())
            return failed ("it is not a plain folder");

        if (! ownedByThisUser (folder))
            return failed ("it belongs to another user");
       #else
        const auto path = folder.getFullPathName();

        // An existing entry is no failure yet; the checks below decide whether it can be used.
        if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
            return failed ("it cannot be created");

        // lstat, so that a link put there meanwhile is seen as a link and not followed.
        struct stat info {};
        if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
            return failed ("it is not a plain folder");

        if (info.st_uid != ::geteuid())
            return failed ("it belongs to another user");

        // An existing folder with mode 0755 is tightened to 0700 here. The owner is checked first,
        // since chmod is meant for this user's folders.
        if ((info.st_mode & 0777) != 0700 && ::chmod (path.toRawUTF8(), 0700) != 0)
            return failed ("its permissions cannot be set");
       #endif

        return juce::Result::ok();
    }

    // Leaves an empty, closed file behind, which the caller opens again to write. False also means
    // that something was already there, so an existing file is never emptied or reused.
    bool createNewPrivateFile (const juce::File& file)
    {
       #if JUCE_WINDOWS
        // CREATE_NEW fails on anything already there, links included.
        const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, nullptr,
                                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;

        CloseHandle (handle);
        return true;
       #else
        // O_EXCL makes the check for an existing entry and the creation one step, and it refuses
        // links even when they lead nowhere. Mode 0600 applies from the moment the file exists.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;

        ::close (fd);
        return true;
       #endif
    }

   #if JUCE_WINDOWS
    juce::File privateInstanceFolder()                { return {}; }
    bool isPrivateFolder (const juce::File&)          { return false; }
    bool isOwnPipe (const juce::File&)                { return false; }
    // Unlike its neighbours this answers true, and without waiting, so a caller that requires the
    // pair can carry on under Windows.
    bool isOwnPipePair (const juce::String&, int)     { return true; }
    bool makePrivatePipe (const juce::File&)          { return false; }
    FileLock::FileLock (const juce::File&)            {}
    FileLock::~FileLock()                             {}
   #else
    // Changes nothing and demands that group and others have no rights at all: 0700 passes, while
    // 0750 leaves 0050 after the mask and fails.
    bool isPrivateFolder (const juce::File& folder)
    {
        struct stat info {};

        return folder.getFullPathName().isNotEmpty()
            && ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0
            && S_ISDIR (info.st_mode)
            && info.st_uid == ::geteuid()
            && (info.st_mode & 0077) == 0;
    }

    // A link to a pipe fails, because lstat reports the link and not its target.
    bool isOwnPipe (const juce::File& file)
    {
        struct stat info {};

        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0
            && S_ISFIFO (info.st_mode)
            && info.st_uid == ::geteuid();
    }

    // Waits up to waitMs for both ends of a pipe to appear. The name "abc" stands for /tmp/abc_in
    // and /tmp/abc_out. An end that is missing may still come, so polling goes on; one that exists
    // but is no pipe of this user ends the wait at once with false.
    bool isOwnPipePair (const juce::String& pipeName, int waitMs)
    {
        // NamedPipe's own rule: a relative name lies in /tmp.
        const auto base = juce::File::isAbsolutePath (pipeName) ? pipeName
                                                                : "/tmp/" + juce::File::createLegalFileName (pipeName);
        const juce::File ends[] { juce::File (base + "_in"), juce::File (base + "_out") };
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMs);

        for (;;)
        {
            // Counted afresh in each round, so both ends have to be present in the same pass.
            int made = 0;

            for (const auto& f : ends)
            {
                struct stat info {};

                if (::lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
                    continue;

                if (! isOwnPipe (f))
                    return false;

                ++made;
            }

            if (made == 2)
                return true;

            // The time is checked after the look, so a waitMs of 0 or less still gets one full
            // look.
            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            juce::Thread::sleep (5);
        }
    }

    // Replaces whatever file has that name, because mkfifo fails on an existing one. The result of
    // unlink is not needed: a missing file is the normal case, and a file that could not be
    // removed makes mkfifo fail.
    bool makePrivatePipe (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        ::unlink (path.toRawUTF8());
        return ::mkfifo (path.toRawUTF8(), 0600) == 0 && isOwnPipe (file);
    }

    // Prefers the session's runtime folder if it is already private, and otherwise falls back to a
    // folder below the user's application data. An empty File means that neither can be used.
    juce::File privateInstanceFolder()
    {
        const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

        // An unset variable gives an empty string, which is not an absolute path and so leads to
        // the fallback.
        if (juce::File::isAbsolutePath (runtime) && isPrivateFolder (juce::File (runtime)))
            return juce::File (runtime);

        // A folder of the user's own, made private; one that already exists is only accepted (and
        // its mode tightened) when this user owns it and it is a real folder.
        const auto own = userApplicationDataFolder().getChildFile ("Quorlax/TaldoM/instance");
        const auto path = own.getFullPathName();

        if (! own.getParentDirectory().createDirectory())
            return {};

        if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
            return {};

        struct stat info {};

        if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
            return {};

        // Mode 0755 leaves 0055 after the mask and is tightened. The result of chmod can be
        // ignored, as the last line reads the mode again.
        if ((info.st_mode & 0077) != 0)
            ::chmod (path.toRawUTF8(), 0700);

        return isPrivateFolder (own) ? own : juce::File();
    }

    // Opens or creates the lock file and tries to lock it without waiting. When the file cannot be
    // opened, or is not a regular file of this user, result keeps its initial value, which sets
    // that case apart from a lock held elsewhere. The file stays on disk after the lock ends.
    FileLock::FileLock (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        handle = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);

        struct stat info {};

        if (handle < 0 || ::fstat (handle, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_uid != ::geteuid())
            return;

        // The zeroed start and length make the lock cover the whole file, and a lock of the open
        // file requires the zeroed l_pid. F_WRLCK needs a descriptor open for writing, hence
        // O_RDWR above.
        struct flock request {};
        request.l_type = F_WRLCK;
        request.l_whence = SEEK_SET;

        // A lock of the open file rather than of the process where the system has it: it also
        // holds against a second claim from this process, and no other close can release it.
       #ifdef F_OFD_SETLK
        constexpr int lockCommand = F_OFD_SETLK;
       #else
        constexpr int lockCommand = F_SETLK;
       #endif

        // Any failure of fcntl counts as held elsewhere, not just a conflicting lock.
        result = ::fcntl (handle, lockCommand, &request) == 0 ? Outcome::taken : Outcome::heldElsewhere;
    }

    FileLock::~FileLock()
    {
        // Closing the file releases the lock.
        if (handle >= 0)
            ::close (handle);
    }
   #endif

    void setFolderOverrideForTests (const juce::File& folder)
    {
        // Passing an empty File brings the real folders back.
        folderOverride() = folder;
    }

    void setUserFolderOverrideForTests (const juce::File& folder)
    {
        userFolderOverride() = folder;
    }
}
