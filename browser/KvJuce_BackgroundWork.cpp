/*
 * Runs each task's work on a thread of its own and keeps every worker in a list under the lock
 * until its thread is joined, either by a later start or by stopAndWait. The oneAtATime mutex
 * makes the works run one after another. Every run shares the keeper's late deliveries, so that
 * finish can run them once all threads are joined.
 */
#include "browser/KvJuce_BackgroundWork.h"

#include <algorithm>
#include <system_error>

namespace
{
void joinAll (std::vector<std::thread>& threads)
{
    for (auto& t : threads)
        if (t.joinable())
            t.join();
}
} // namespace

KvJuce_BackgroundWork::KvJuce_BackgroundWork() : late (std::make_shared<KvJuce_TaskRun::LateDeliveries>()) {}

KvJuce_BackgroundWork::~KvJuce_BackgroundWork()
{
    finish();
}

std::vector<std::thread> KvJuce_BackgroundWork::takeReturned()
{
    std::vector<std::thread> done;

    for (auto w = workers.begin(); w != workers.end();)
    {
        // A worker sets returned under the lock only after finishing its run, so its thread is
        // ending and the join is short.
        if (w->returned)
        {
            done.push_back (std::move (w->thread));
            w = workers.erase (w);
        }
        else
        {
            ++w;
        }
    }

    return done;
}

bool KvJuce_BackgroundWork::start (std::shared_ptr<KvJuce_TaskRun> run, KvJuce_TaskRun::Work work)
{
    jassert (run != nullptr);
    std::vector<std::thread> done;
    bool started = false;

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (! stopped && work != nullptr)
        {
            // Threads that have ended are joined here, not left for the end.
            done = takeReturned();
            run->setLateDeliveries (late);
            auto& worker = workers.emplace_back();
            worker.run = run;

            try
            {
                worker.thread = std::thread ([this, &worker, work = std::move (work)]() mutable
                {
                    juce::Thread::setCurrentThreadName (threadName);

                    {
                        const std::lock_guard<std::mutex> turn (oneAtATime);

                        // A run asked to stop while it waited for its turn skips its work but is
                        // still finished below.
                        if (! worker.run->threadShouldExit())
                            work (*worker.run);

                        // What the work holds goes while the keeper still waits.
                        work = nullptr;
                    }

                    worker.run->finish();
                    const std::lock_guard<std::mutex> ended (lock);
                    worker.returned = true;
                });

                started = true;
            }
            catch (const std::system_error&)
            {
                // Thread creation threw. The worker is removed, and the run is finished below so
                // that its task's poll sees it return.
                workers.pop_back();
            }
        }
    }

    joinAll (done);

    if (! started)
        run->finish();

    return started;
}

void KvJuce_BackgroundWork::stopAndWait()
{
    std::list<Worker> all;

    {
        const std::lock_guard<std::mutex> guard (lock);
        // stopped is set under the same lock that start checks, so no worker can be added after
        // the splice.
        stopped = true;

        for (auto& w : workers)
            w.run->signalThreadShouldExit();

        // Moved whole: each node stays where its thread writes to it.
        all.splice (all.end(), workers);
    }

    // The joins happen without the lock, because each worker takes the lock to mark itself
    // returned before it ends.
    for (auto& w : all)
        if (w.thread.joinable())
            w.thread.join();
}

void KvJuce_BackgroundWork::runLateDeliveries()
{
    late->runAll();
}

bool KvJuce_BackgroundWork::hasLateDeliveries() const
{
    return ! late->isEmpty();
}

void KvJuce_BackgroundWork::finish()
{
    stopAndWait();
    // Every worker has been joined, so this call runs every delivery that is left.
    late->runAll();
    late->close();
}

int KvJuce_BackgroundWork::getNumRuns() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) std::count_if (workers.begin(), workers.end(), [] (const Worker& w) { return ! w.returned; });
}

int KvJuce_BackgroundWork::getNumThreads() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) workers.size();
}

std::shared_ptr<KvJuce_TaskRun> KvJuce_BackgroundWork::findLetGoRun() const
{
    const std::lock_guard<std::mutex> guard (lock);

    for (const auto& w : workers)
        if (! w.returned && w.run->isLetGo())
            return w.run;

    return {};
}
