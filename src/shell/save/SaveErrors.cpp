/*
 * Turns errno values and paths into text for the user: describeError picks a sentence by the error
 * number, and shown makes a path readable.
 */
#include "shell/save/SaveErrors.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstring>

namespace Platform::Saving
{
    juce::String describeError (int error, const juce::String& folder)
    {
        switch (error)
        {
            case ENOSPC:        return "the disk that holds " + folder + " is full: free some space on it and save again";
            case EDQUOT:        return "your disk quota for " + folder + " is used up: free some space and save again";
            case EROFS:         return folder + " is on a read-only file system: save to another folder";
            case EACCES:
            case EPERM:         return "you have no permission to write in " + folder + ": save to another folder or ask for write permission";
            // The one case that leaves the folder out, since another folder need not help.
            case ENAMETOOLONG:  return "the name is too long for the file system: save under a shorter name";
            case ENOENT:        return "the folder " + folder + " does not exist";
            case ENOTDIR:       return "a part of " + folder + " is not a folder";
            case EFBIG:         return "the file is too large for the file system of " + folder;
            case EIO:           return "the disk reported an error while writing in " + folder + ": check the disk and save again";
            // The text of strerror may sit in a shared buffer, so it is copied into a String at
            // once.
            default:            return "the system reported \"" + juce::String (std::strerror (error)) + "\" while writing in " + folder;
        }
    }

    juce::String shown (const std::string& path)
    {
        // The path walk keeps the root as an empty folderPath, so that adding "/" and "etc" gives
        // "/etc"; the root alone would otherwise show as nothing.
        return juce::String::fromUTF8 (path.empty() ? "/" : path.c_str());
    }
}
#endif
