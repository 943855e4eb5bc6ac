#pragma once

#include <juce_core/juce_core.h>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include "shell/Platform.h"

namespace PlexaTest
{
    // Creates and returns a new, empty folder in the temporary folder. Test programs run side by
    // side, so the name is claimed by creating it: a folder that already exists is never shared.
    // Throws, with the system's reason, when no folder can be made there (a temporary folder
    // that this account may not write, or that is not a folder).
    inline juce::File createUniqueTempFolder (const juce::String& prefix)
    {
        const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
        temp.createDirectory();
        juce::Random random;

        for (;;)
        {
            const auto candidate = temp.getChildFile (prefix + "-" + juce::String::toHexString (random.nextInt64()));
            std::error_code error;

            if (std::filesystem::create_directory (std::filesystem::u8path (candidate.getFullPathName().toStdString()), error))
                return candidate;

            // Only a name already taken is worth another try.
            if (error || ! candidate.exists())
                throw std::system_error (error ? error : std::make_error_code (std::errc::file_exists),
                                         "a temporary folder cannot be made in " + temp.getFullPathName().toStdString());
        }
    }

    // Removes the folder and everything in it, whatever its kind (sockets and FIFOs too, which
    // juce::File::deleteRecursively passes over) and whatever modes a test left its folders in.
    // Links are removed, never followed.
    inline void removeFolderAndAllInIt (const juce::File& folder)
    {
        namespace fs = std::filesystem;
        std::error_code error;
        const auto root = fs::u8path (folder.getFullPathName().toStdString());

        const std::function<void (const fs::path&)> openUp = [&openUp] (const fs::path& dir)
        {
            std::error_code e;
            fs::permissions (dir, fs::perms::owner_all, fs::perm_options::add, e);

            for (fs::directory_iterator it (dir, e), end; ! e && it != end; it.increment (e))
                if (it->is_directory (e) && ! it->is_symlink (e))
                    openUp (it->path());
        };

        if (fs::is_directory (fs::symlink_status (root, error)))
            openUp (root);

        fs::remove_all (root, error);
    }

    // A fresh temporary folder that the platform's settings and work folders point into while the
    // object lives (the user's own application-data folder is its child "user"); deleted with everything in it afterwards.
    class TempFolder
    {
    public:
        TempFolder()
            : folder (createUniqueTempFolder ("plexa-test"))
        {
            Platform::setFolderOverrideForTests (folder);
            Platform::setUserFolderOverrideForTests (folder.getChildFile ("user"));
        }

        ~TempFolder()
        {
            Platform::setFolderOverrideForTests ({});
            Platform::setUserFolderOverrideForTests ({});
            removeFolderAndAllInIt (folder);
        }

        const juce::File& get() const noexcept { return folder; }
        juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    private:
        juce::File folder;
    };
}
