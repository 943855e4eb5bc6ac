#pragma once

// Pacing of the messages of a send. On Windows 10 and later the units' USB-MIDI link drops data
// sent too fast, so a send waits 1 ms after every second 3-byte packet; one counter runs through a
// whole send.
namespace NsTaldo
{
    // Windows version index (operating-system type minus 0x200); 7 or more means the output is
    // paced. Taken from the platform at start; the editor and the upgrader refresh it.
    extern int osIndex;

    // The number of 3-byte USB-MIDI packets a message of this many bytes fills (rounded up).
    int packetCount (int sizeInBytes);

    // While the output is paced: counts one more packet, and once the counter reaches n waits ms
    // and starts again at 0. Does nothing otherwise.
    void throttledWait (int& counter, int n, float ms);

    // Paces this many packets: 1 ms for every second one.
    void pacePackets (int& counter, int packets);
}
