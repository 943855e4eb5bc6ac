#include "upgrader/FirmwareServer.h"
#include "shell/ServerWorkEnd.h"
#include "unitlink/Wait.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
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
        std::atomic<bool> refused { false };
    };

    const char* const ServerJob::refusedText =
        "the system refused to start another task: close some programs (or ask your administrator to raise "
        "this account's limit of running programs), then try again";

    ServerJob::ServerJob (Work work, bool stopFirst) : state (std::make_shared<State>())
    {
        if (stopFirst)
            state->cancel.cancel();

        auto& jobs = ServerJobImpl::runningJobs();
        {
            std::lock_guard<std::mutex> lock (jobs.mutex);
            jobs.cancels.push_back (&state->cancel);
        }

        // Takes the job off the registry once its work is over (or never began), and tells its end.
        const auto end = [] (State& ended)
        {
            auto& running = ServerJobImpl::runningJobs();
            std::lock_guard<std::mutex> lock (running.mutex);
            running.cancels.erase (std::find (running.cancels.begin(), running.cancels.end(), &ended.cancel));
            ended.finished = true;
            running.ended.notify_all();
        };

        // The thread owns the work and its state; nobody joins it, so a stopped job never holds
        // up whoever waited for it. What the work owns goes before its end is told, so nothing of
        // it outlives a wait for the end (the one at quit included). A thread the system refuses,
        // this one or one the work starts (a request's watchdog), ends the work unfinished.
        try
        {
            std::thread ([shared = state, work = std::move (work), end]() mutable
            {
                try
                {
                    work (shared->cancel);
                }
                catch (const std::system_error&)
                {
                    shared->refused = true;
                }

                work = nullptr;
                end (*shared);
            }).detach();
        }
        catch (const std::system_error&)
        {
            state->refused = true;
            end (*state);
        }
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

    bool ServerJob::wasRefused() const noexcept
    {
        return state->refused.load();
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
