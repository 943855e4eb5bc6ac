#pragma once

#include "support/ScriptedPrompts.h"
#include "upgrader/ServerWaitBox.h"

#include <gtest/gtest.h>

namespace UpgraderTest
{
    // Lets a server wait box run as a user who leaves it alone does: until its work has finished,
    // when it ends itself with 1. Other dialogs go to the scripted answers. Whether the box shows
    // at all depends on how long the work takes, so tests that do not test the box leave it to this.
    inline void letServerWaitBoxesRun (ScriptedPrompts& prompts)
    {
        prompts.handleDialogsWith ([] (juce::Component& content) -> std::optional<int>
        {
            auto* box = dynamic_cast<quorlax::ServerWaitBox*> (&content);
            if (box == nullptr)
                return std::nullopt;

            // The work runs on a thread of its own, bounded by the server limits.
            const auto giveUpAt = juce::Time::getMillisecondCounterHiRes() + 120000.0;
            while (! box->isFinished())
            {
                if (juce::Time::getMillisecondCounterHiRes() > giveUpAt)
                {
                    ADD_FAILURE() << "the server work under the wait box did not end";
                    return 0;
                }
                juce::Thread::sleep (5);
            }
            return 1;
        });
    }
}
