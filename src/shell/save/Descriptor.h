/*
 * Owns one POSIX file descriptor, with -1 for none, and hands it on by move so that it has a
 * single closer.
 */
#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <unistd.h>
 #include <utility>

namespace Platform::Saving
{
    // A descriptor closed with the object.
    class Descriptor final
    {
    public:
        Descriptor() = default;
        explicit Descriptor (int f) : fd (f) {}
        Descriptor (Descriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
        // Self-assignment keeps the descriptor: with 5, the exchange leaves -1, so reset closes
        // nothing and stores 5 again.
        Descriptor& operator= (Descriptor&& other) noexcept   { reset (std::exchange (other.fd, -1)); return *this; }
        ~Descriptor()   { reset(); }

        void reset (int f = -1)
        {
            if (fd >= 0)
                ::close (fd);

            fd = f;
        }

        // The caller must close the returned descriptor.
        int release() noexcept      { return std::exchange (fd, -1); }
        int get() const noexcept    { return fd; }
        bool valid() const noexcept { return fd >= 0; }

    private:
        int fd = -1;
    };
}
#endif
