#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

// Running an outside tool as a child process of its own: no command interpreter, nothing of the
// program's open files, sockets or handles but the three standard ones, and nothing the tool
// started left running after it. The tool's output is kept within a fixed size.
namespace quorlax
{
    // Keeps a tool's output within a fixed size, whatever the tool prints: all of it while it fits
    // in the tail, else the last tailBytes bytes and, before them, a few lines (each cut to some
    // context around its mark) that hold one of the marks, so that the kept text holds a mark
    // exactly when the whole output did. Marks are matched ignoring the case of ASCII letters.
    // The output is taken as a C stream reads text line by line into a buffer of pieceBytes:
    // pieces of at most pieceBytes - 1 bytes, each ending at its line feed, each taken up to its
    // first NUL (the rest of that piece, its line feed included, is not part of the text). So the
    // same bytes give the same text whatever came before them.
    class ToolOutputKeeper final
    {
    public:
        static constexpr size_t tailBytes = 64 * 1024;
        static constexpr size_t contextBytes = 200;
        static constexpr int linesPerMark = 3;
        static constexpr size_t pieceBytes = 512;

        explicit ToolOutputKeeper (const juce::StringArray& marks);

        void append (const char* data, size_t size);

        // The output as it was printed when nothing was left out; else the kept lines, a line
        // that tells how much was left out, and the tail.
        juce::String text() const;

        // How much the tool printed in all, the bytes left out of the text included.
        juce::int64 totalBytes() const noexcept { return static_cast<juce::int64> (printed); }

    private:
        struct Mark
        {
            std::string text;           // lower case
            std::vector<size_t> next;   // the matcher's fall-back table
            size_t matched = 0;
            int keptLines = 0;
        };

        struct KeptLine
        {
            juce::uint64 start;
            std::string bytes;
        };

        void onMark (Mark& mark);
        std::string recentBytes (juce::uint64 from) const;

        std::vector<Mark> marks;
        std::vector<KeptLine> kept;
        std::vector<char> tail = std::vector<char> (tailBytes);
        juce::uint64 printed = 0;
        juce::uint64 total = 0;         // bytes of the text so far
        size_t pieceUsed = 0;
        bool restOfPieceDropped = false;
        juce::uint64 lineStart = 0;
        size_t captureLeft = 0;
        bool capturing = false;
    };

    // Why a program could not be started: the system refused another process or more open files
    // (the account's or the system's limits), or the program itself could not be run.
    enum class ToolStartFailure
    {
        none,
        systemLimit,
        cannotRun
    };

    // How a run ended: started (the program could be run), exited (it ended by itself within the
    // time limit; otherwise it was ended at the limit); for a run that did not start, why, when
    // the system said.
    struct ToolProcessResult
    {
        bool started = false;
        bool exited = false;
        ToolStartFailure startFailure = ToolStartFailure::none;
    };

    // Runs commandLine[0] with the rest as its arguments, its standard output read into output,
    // its standard input and error empty. Whatever the program started is ended with it, also what
    // left its process group or session: when the program ends, and when it is ended at the time
    // limit. Message thread or any other; blocks.
    ToolProcessResult runToolProcess (const juce::StringArray& commandLine, int timeoutMs, ToolOutputKeeper& output);

    // The argument list as one Windows command line, quoted so that the program's argument parser
    // gives back exactly these arguments (no command interpreter reads it).
    juce::String windowsCommandLine (const juce::StringArray& arguments);

   #if ! JUCE_WINDOWS
    // The reading side of a run: reads the output (fd) while the run goes on, runEnded() telling
    // when it is over, for at most timeoutMs; once the run is over, reads what the output still
    // holds (its writers are gone, so the output ends at once unless something outside the run
    // holds it, which is given up after a short grace). True when the run was over in time.
    bool readRunOutput (int fd, int timeoutMs, const std::function<bool()>& runEnded, ToolOutputKeeper& output);
   #endif
}
