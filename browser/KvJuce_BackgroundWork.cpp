#include "browser/KvJuce_BackgroundWork.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace
{
bool launch (std::function<void()> body)
{
    try
    {
        std::thread (std::move (body)).detach();
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}
} // namespace

KvJuce_BackgroundWork::~KvJuce_BackgroundWork()
{
    stopAndWait();
}

bool KvJuce_BackgroundWork::start (std::shared_ptr<KvJuce_TaskRun> run, KvJuce_TaskRun::Work work)
{
    jassert (run != nullptr);

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (stopped || work == nullptr)
        {
            run->finish();
            return false;
        }

        runs.push_back (run);
    }

    auto body = [this, run, work = std::move (work)]() mutable
    {
        juce::Thread::setCurrentThreadName (threadName);

        {
            const std::lock_guard<std::mutex> turn (oneAtATime);

            if (! run->threadShouldExit())
                work (*run);

            // What the work holds goes while the keeper still waits.
            work = nullptr;
        }

        run->finish();

        // The last touch of the keeper: once it hears of the end it may go.
        const std::lock_guard<std::mutex> guard (lock);
        runs.erase (std::find (runs.begin(), runs.end(), run));
        ended.notify_all();
    };

    if (launch (std::move (body)))
        return true;

    const std::lock_guard<std::mutex> guard (lock);
    runs.erase (std::find (runs.begin(), runs.end(), run));
    run->finish();
    ended.notify_all();
    return false;
}

void KvJuce_BackgroundWork::stopAndWait()
{
    std::unique_lock<std::mutex> guard (lock);
    stopped = true;

    for (auto& run : runs)
        run->signalThreadShouldExit();

    ended.wait (guard, [this] { return runs.empty(); });
}

int KvJuce_BackgroundWork::getNumRuns() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) runs.size();
}

bool KvJuce_BackgroundWork::startUnkept (std::shared_ptr<KvJuce_TaskRun> run, KvJuce_TaskRun::Work work)
{
    jassert (run != nullptr);

    if (work == nullptr)
    {
        run->finish();
        return false;
    }

    const bool launched = launch ([run, work = std::move (work)]() mutable
    {
        juce::Thread::setCurrentThreadName (threadName);
        work (*run);
        work = nullptr;
        run->finish();
    });

    if (! launched)
        run->finish();

    return launched;
}
