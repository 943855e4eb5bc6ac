#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
namespace Platform::Saving
{
    // Writes straight to a descriptor that the replacement made (and locked) itself, so the
    // bytes go into the file that was made private and into no other put in its place. The
    // first error the system reported is kept, as it was, for the failure's words.
    class SaveStream final : public juce::OutputStream
    {
    public:
        explicit SaveStream (int fileDescriptor) : fd (fileDescriptor) {}
        ~SaveStream() override  { close(); }

        // The close's own error, 0 when it closed.
        int close();

        int error() const noexcept       { return failure; }
        int descriptor() const noexcept  { return fd; }

        void flush() override {}
        juce::int64 getPosition() override  { return position; }
        bool setPosition (juce::int64) override  { return false; }
        bool write (const void* data, size_t size) override;

    private:
        int fd;
        juce::int64 position = 0;
        int failure = 0;
    };

    // Writes all the bytes to fd through the save's calls: 0, or the error (a write that takes
    // nothing without an error counts as a full disk).
    int writeAll (int fd, const void* data, size_t size);
}
#endif
