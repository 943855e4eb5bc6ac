#pragma once

// What tests see of processes by their id: whether one still runs, and whether its entry is gone
// (a process that ended and was reaped by its parent, not a zombie).
namespace PlexaTest
{
    // True while the process runs (a zombie, ended but not reaped, does not run).
    bool processRunning (long long processId);

    // True once nothing is left of the process, not even a zombie. Where the system keeps no
    // zombies (Windows), true once it has ended.
    bool processGone (long long processId);

    // Waits up to waitMs for the process to stop running (an ended process is reaped by whoever
    // takes it over; that may take a moment).
    bool processStopsRunning (long long processId, int waitMs);
}
