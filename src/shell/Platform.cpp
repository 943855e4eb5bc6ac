#include "shell/Platform.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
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
        return operatingSystemType() - 0x200;
       #else
        return juce::SystemStats::Windows10 - 0x200;
       #endif
    }

    juce::File commonApplicationDataFolder()
    {
        if (folderOverride() != juce::File())
            return folderOverride();

        return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
    }

    juce::File workFolder()
    {
        if (folderOverride() != juce::File())
            return folderOverride();

       #if JUCE_WINDOWS
        // The upgrader's fixed folder for downloaded and prepared firmware images.
        return juce::File ("c:\\ProgramData\\");
       #else
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("Quorlax/TaldoM/Work");
       #endif
    }

    bool isLink (const juce::File& file)
    {
       #if JUCE_WINDOWS
        const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
       #else
        struct stat info;
        return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
       #endif
    }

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

        if (isLink (folder) || ! folder.isDirectory())
            return failed ("it is not a plain folder");
       #else
        const auto path = folder.getFullPathName();

        if (mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
            return failed ("it cannot be created");

        // lstat, so that a link put there meanwhile is seen as a link and not followed.
        struct stat info;
        if (lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
            return failed ("it is not a plain folder");

        if (info.st_uid != geteuid())
            return failed ("it belongs to another user");

        if ((info.st_mode & 0777) != 0700 && chmod (path.toRawUTF8(), 0700) != 0)
            return failed ("its permissions cannot be set");
       #endif

        return juce::Result::ok();
    }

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
        const int fd = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;

        close (fd);
        return true;
       #endif
    }

    juce::String instancePipeName (const juce::String& key)
    {
       #if JUCE_WINDOWS
        return key;
       #else
        juce::File folder (juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {}));

        if (! juce::File::isAbsolutePath (folder.getFullPathName()) || ! folder.isDirectory())
            folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

        folder.createDirectory();
        return folder.getChildFile ("." + key).getFullPathName();
       #endif
    }

    void setFolderOverrideForTests (const juce::File& folder)
    {
        folderOverride() = folder;
    }
}
