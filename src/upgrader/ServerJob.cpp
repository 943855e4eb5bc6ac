#include "upgrader/FirmwareServer.h"
#include "shell/ServerWorkEnd.h"
#include "unitlink/Wait.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quorlax
{
    namespace ServerJobImpl
    {
        // Registry of the jobs whose threads still run. Never destroyed: a job abandoned at quit
        // may still end after the program's static objects are gone.
        struct RunningJobs
        {
            std::mutex mutex;
            std::condition_variable ended;
            std::vector<ServerCancel*> cancels;   // one for each job running, to stop them at quit
        };

        RunningJobs& runningJobs()
        {
            static auto* jobs = new RunningJobs;
            return *jobs;
        }
    }

    //==============================================================================
    struct ServerJob::State
    {
        ServerCancel cancel;
        std::atomic<bool> finished { false };
    };

    ServerJob::ServerJob (Work work, bool stopFirst) : state (std::make_shared<State>())
    {
        if (stopFirst)
            state->cancel.cancel();

        auto& jobs = ServerJobImpl::runningJobs();
        {
            std::lock_guard<std::mutex> lock (jobs.mutex);
            jobs.cancels.push_back (&state->cancel);
        }

        // The thread owns the work and its state; nobody joins it, so a stopped job never holds
        // up whoever waited for it. What the work owns goes before its end is told, so nothing of
        // it outlives a wait for the end (the one at quit included).
        std::thread ([shared = state, work = std::move (work)]() mutable
        {
            work (shared->cancel);
            work = nullptr;

            auto& running = ServerJobImpl::runningJobs();
            std::lock_guard<std::mutex> lock (running.mutex);
            running.cancels.erase (std::find (running.cancels.begin(), running.cancels.end(), &shared->cancel));
            shared->finished = true;
            running.ended.notify_all();
        }).detach();
    }

    ServerJob::~ServerJob()
    {
        if (! isFinished())
            stop();
    }

    bool ServerJob::isFinished() const noexcept
    {
        return state->finished.load();
    }

    bool ServerJob::stop()
    {
        return state->cancel.cancel();
    }

    bool ServerJob::waitWhileLoopRuns (const std::function<bool()>& shouldStop)
    {
        bool stopAsked = false;

        while (! isFinished())
        {
            if (! stopAsked && shouldStop != nullptr && shouldStop())
            {
                stopAsked = true;
                if (stop())
                    return false;
            }

            NsTaldo::waitMs (16.0f);
        }

        return true;
    }

    bool ServerJob::waitForAll (int timeoutMs)
    {
        auto& jobs = ServerJobImpl::runningJobs();
        std::unique_lock<std::mutex> lock (jobs.mutex);
        return jobs.ended.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&jobs] { return jobs.cancels.empty(); });
    }

    bool ServerJob::stopAllAndWait (int timeoutMs)
    {
        {
            auto& jobs = ServerJobImpl::runningJobs();
            std::lock_guard<std::mutex> lock (jobs.mutex);
            for (auto* cancel : jobs.cancels)
                cancel->cancel();
        }

        return waitForAll (timeoutMs);
    }
}

bool stopServerWorkAndWait (int timeoutMs)
{
    return quorlax::ServerJob::stopAllAndWait (timeoutMs);
}
