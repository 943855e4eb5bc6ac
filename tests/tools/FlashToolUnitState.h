#pragma once

// The state of a simulated unit as the stand-in flashing tool and the tests see it, kept in files
// of one folder so that the tool (a process of its own) and the tests share one fact: whether the
// unit is plugged in, whether it sits in its bootloader, what its flash memory holds, and which
// faults the test has scripted. Standard library only, so the stand-in builds without JUCE.
//
// Files of the folder:
//   unit.cfg   lines "key=value": present, bootloader, writeError, readDiffers, splitsWrites,
//              readWritesNoFile, alterImage (0 or 1); hang, silent, linger, leaveChild, detachChild,
//              daemonChild, answerThenHang, flood, listHandles (a tool command such as "reset", or
//              "*" for every command);
//              noiseBytes (a number)
//   flash.bin  the flash memory from flashBase on; bytes past its end read as erased (FF)
//   calls.log  one line per run of the tool: its arguments, escaped, separated by tabs
//   output.txt when present, the tool prints exactly this instead of answering
//   pids.log   one line per run: the tool's process id
//   children.log  one line per process a run left behind: its process id
//   handles.txt   handle values (decimal) that listHandles probes on Windows

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace FlashToolUnit
{
    namespace fs = std::filesystem;

    constexpr std::uint64_t flashBase = 0x60000000;
    constexpr std::uint64_t flashSize = 0x00400000; // 4 MiB
    constexpr unsigned char erasedByte = 0xFF;

    struct State
    {
        bool present = true;
        bool bootloader = true;
        bool writeError = false;
        bool readDiffers = false;
        // The unit's link loses every second block of 1016 bytes of a write: only a spread image
        // (each block followed by a block of zeros) arrives whole.
        bool splitsWrites = false;
        // A read reports success but writes no file.
        bool readWritesNoFile = false;
        // The image file given to a write has one byte changed before it is written.
        bool alterImage = false;
        std::string hang;
        std::string silent;
        // Like hang, and first starts a process of its own that holds the tool's output open.
        std::string linger;
        // Answers, and leaves a process of its own running that has closed its output.
        std::string leaveChild;
        // Answers, and leaves running a process of its own that has left the tool's session and
        // closed its output (detachChild), or one started as a daemon is, by such a process that
        // then ends (daemonChild).
        std::string detachChild;
        std::string daemonChild;
        // Answers, closes its output and hangs.
        std::string answerThenHang;
        // Answers, then prints lines without end (bounded far beyond a test's time limit).
        std::string flood;
        // Prints the descriptors (handles on Windows) it has open, then answers.
        std::string listHandles;
        // After each answer, this many bytes of further lines, then the tool ends.
        std::uint64_t noiseBytes = 0;

        static State load (const fs::path& folder)
        {
            State s;
            std::ifstream in (folder / "unit.cfg");
            std::string line;

            while (std::getline (in, line))
            {
                const auto eq = line.find ('=');
                if (eq == std::string::npos)
                    continue;

                const auto key = line.substr (0, eq);
                const auto value = line.substr (eq + 1);
                const bool on = value == "1";

                if (key == "present")          s.present = on;
                else if (key == "bootloader")  s.bootloader = on;
                else if (key == "writeError")  s.writeError = on;
                else if (key == "readDiffers") s.readDiffers = on;
                else if (key == "splitsWrites") s.splitsWrites = on;
                else if (key == "readWritesNoFile") s.readWritesNoFile = on;
                else if (key == "alterImage")  s.alterImage = on;
                else if (key == "hang")        s.hang = value;
                else if (key == "silent")      s.silent = value;
                else if (key == "linger")      s.linger = value;
                else if (key == "leaveChild")  s.leaveChild = value;
                else if (key == "detachChild") s.detachChild = value;
                else if (key == "daemonChild") s.daemonChild = value;
                else if (key == "answerThenHang") s.answerThenHang = value;
                else if (key == "flood")       s.flood = value;
                else if (key == "listHandles") s.listHandles = value;
                else if (key == "noiseBytes")  s.noiseBytes = std::strtoull (value.c_str(), nullptr, 10);
            }

            return s;
        }

        void save (const fs::path& folder) const
        {
            const auto tmp = folder / "unit.cfg.tmp";
            {
                std::ofstream out (tmp, std::ios::trunc);
                out << "present=" << (present ? 1 : 0) << "\n"
                    << "bootloader=" << (bootloader ? 1 : 0) << "\n"
                    << "writeError=" << (writeError ? 1 : 0) << "\n"
                    << "readDiffers=" << (readDiffers ? 1 : 0) << "\n"
                    << "splitsWrites=" << (splitsWrites ? 1 : 0) << "\n"
                    << "readWritesNoFile=" << (readWritesNoFile ? 1 : 0) << "\n"
                    << "alterImage=" << (alterImage ? 1 : 0) << "\n"
                    << "hang=" << hang << "\n"
                    << "silent=" << silent << "\n"
                    << "linger=" << linger << "\n"
                    << "leaveChild=" << leaveChild << "\n"
                    << "detachChild=" << detachChild << "\n"
                    << "daemonChild=" << daemonChild << "\n"
                    << "answerThenHang=" << answerThenHang << "\n"
                    << "flood=" << flood << "\n"
                    << "listHandles=" << listHandles << "\n"
                    << "noiseBytes=" << noiseBytes << "\n";
            }
            fs::rename (tmp, folder / "unit.cfg");
        }

        static bool names (const std::string& list, const std::string& command)
        {
            return list == "*" || (! list.empty() && list == command);
        }
    };

    inline std::vector<unsigned char> readFile (const fs::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

    inline bool writeFile (const fs::path& file, const std::vector<unsigned char>& bytes)
    {
        std::ofstream out (file, std::ios::binary | std::ios::trunc);
        out.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
        return static_cast<bool> (out);
    }

    // The flash memory: reading and changing ranges of it. Addresses outside the flash are refused.
    inline bool inFlash (std::uint64_t address, std::uint64_t length)
    {
        return address >= flashBase && length <= flashSize && address - flashBase <= flashSize - length;
    }

    inline std::vector<unsigned char> readFlash (const fs::path& folder, std::uint64_t address, std::uint64_t length)
    {
        const auto flash = readFile (folder / "flash.bin");
        std::vector<unsigned char> bytes (static_cast<size_t> (length), erasedByte);
        const auto offset = address - flashBase;

        for (std::uint64_t i = 0; i < length; ++i)
            if (offset + i < flash.size())
                bytes[static_cast<size_t> (i)] = flash[static_cast<size_t> (offset + i)];

        return bytes;
    }

    inline bool writeFlash (const fs::path& folder, std::uint64_t address, const std::vector<unsigned char>& bytes)
    {
        auto flash = readFile (folder / "flash.bin");
        const auto offset = static_cast<size_t> (address - flashBase);

        if (flash.size() < offset + bytes.size())
            flash.resize (offset + bytes.size(), erasedByte);

        std::copy (bytes.begin(), bytes.end(), flash.begin() + static_cast<std::ptrdiff_t> (offset));
        return writeFile (folder / "flash.bin", flash);
    }

    inline bool eraseFlash (const fs::path& folder, std::uint64_t address, std::uint64_t length)
    {
        return writeFlash (folder, address, std::vector<unsigned char> (static_cast<size_t> (length), erasedByte));
    }

    // What a link that loses every second block of blockBytes leaves of the bytes.
    inline std::vector<unsigned char> everyOtherBlock (const std::vector<unsigned char>& bytes, size_t blockBytes)
    {
        std::vector<unsigned char> kept;
        for (size_t start = 0; start < bytes.size(); start += 2 * blockBytes)
        {
            const auto end = std::min (bytes.size(), start + blockBytes);
            kept.insert (kept.end(), bytes.begin() + static_cast<std::ptrdiff_t> (start),
                         bytes.begin() + static_cast<std::ptrdiff_t> (end));
        }
        return kept;
    }

    // One logged run: its arguments. Tabs, line ends and backslashes inside an argument are escaped.
    inline std::string escapeArgument (const std::string& arg)
    {
        std::string out;
        for (char c : arg)
        {
            switch (c)
            {
                case '\\': out += "\\\\"; break;
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                default:   out += c; break;
            }
        }
        return out;
    }

    inline std::vector<std::string> unescapeLine (const std::string& line)
    {
        std::vector<std::string> args (1);
        for (size_t i = 0; i < line.size(); ++i)
        {
            const char c = line[i];
            if (c == '\t')
            {
                args.emplace_back();
            }
            else if (c == '\\' && i + 1 < line.size())
            {
                const char n = line[++i];
                args.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
            }
            else
            {
                args.back() += c;
            }
        }
        return args;
    }

    // Process ids, one a line: the tool's runs (pids.log) and what they left behind (children.log).
    inline void logProcessId (const fs::path& file, long long pid)
    {
        std::ofstream out (file, std::ios::app | std::ios::binary);
        out << pid << "\n";
    }

    inline std::vector<long long> loggedProcessIds (const fs::path& file)
    {
        std::vector<long long> ids;
        std::ifstream in (file, std::ios::binary);
        long long id = 0;
        while (in >> id)
            ids.push_back (id);
        return ids;
    }

    inline void logCall (const fs::path& folder, const std::vector<std::string>& args)
    {
        std::ofstream out (folder / "calls.log", std::ios::app | std::ios::binary);
        for (size_t i = 0; i < args.size(); ++i)
            out << (i > 0 ? "\t" : "") << escapeArgument (args[i]);
        out << "\n";
    }

    inline std::vector<std::vector<std::string>> loggedCalls (const fs::path& folder)
    {
        std::vector<std::vector<std::string>> calls;
        std::ifstream in (folder / "calls.log", std::ios::binary);
        std::string line;
        while (std::getline (in, line))
            calls.push_back (unescapeLine (line));
        return calls;
    }

    // A number as the tool takes it: decimal, or hexadecimal after "0x". False when it is neither.
    inline bool parseNumber (const std::string& text, std::uint64_t& value)
    {
        if (text.empty())
            return false;

        try
        {
            size_t used = 0;
            const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
            value = std::stoull (hex ? text.substr (2) : text, &used, hex ? 16 : 10);
            return used == (hex ? text.size() - 2 : text.size());
        }
        catch (...)
        {
            return false;
        }
    }
}
