#pragma once

#include <initializer_list>
#include <vector>

// The command bytes a simulated unit records, in the order a send delivers them: what the send
// tests compare against.
namespace PlexaTest
{
    // Stands for the EF 7F 7F wake marker that precedes a short command's pitch-bend message.
    constexpr int wake = 0xEF;

    // The commands a unit receives for one slot: the setting and the texts go to the main unit only.
    inline std::vector<int> slotCommands (bool mainUnit)
    {
        std::vector<int> commands;

        if (mainUnit)
            commands.insert (commands.end(), { wake, 0x2C });

        commands.insert (commands.end(), 8, 0x25);

        if (mainUnit)
            for (int i = 0; i < 10; ++i)
                commands.insert (commands.end(), { wake, 0x26 });

        commands.insert (commands.end(), { wake, 0x2E });
        return commands;
    }

    inline std::vector<int> concat (std::initializer_list<std::vector<int>> parts)
    {
        std::vector<int> all;

        for (const auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());

        return all;
    }
}
