#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <string>
 #include <sys/stat.h>
 #include <utility>
 #include <vector>

namespace Platform::Saving
{
    // The extended attributes of a file (the access ACL among them).
    struct Attributes
    {
        std::vector<std::pair<std::string, std::vector<char>>> values;
        bool read = false;
    };

    // Read through fd, or through the file's entry in /proc when fd was opened for its path only.
    Attributes readAttributes (int fd, bool pathOnly);

    // Gives the new file at fd the old file's owner and group where the process may set them,
    // its ACL and other attributes and its mode (without set-ID bits when the owner or group
    // could not be kept): 0, or the error that must fail the save.
    int keepMetadata (int fd, const struct stat& old, const Attributes& attributes);

    // The mode a new file takes: 0666 less the umask.
    mode_t newFileMode();
}
#endif
