/*
 * The queue and its detached worker thread share one state through a shared_ptr, so the thread can
 * outlive the queue. Post appends a job under the lock and raises Posted. The worker takes jobs in
 * order, runs each one outside the lock, then raises Done. Flush waits until Done reaches the
 * Posted value it read. The destructor flushes, drops the jobs left when that times out, sets
 * Stopping and wakes the worker, which ends once the deque is empty.
 */
#include "jobs/FileWorkQueue.h"

#include "Errors.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace av {

struct TFileWorkQueue::TState {
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<TJob> Jobs;
    quint64 Posted = 0; // jobs posted so far
    quint64 Done = 0;   // jobs ended so far
    bool Stopping = false;
    TFailure Failure;

    static void Run(const std::shared_ptr<TState>& state) {
        for (;;) {
            TJob job;
            {
                std::unique_lock lock(state->Lock);
                state->Changed.wait(lock, [&] { return state->Stopping || !state->Jobs.empty(); });
                // Even with Stopping set, jobs still queued are run first; the thread returns only
                // when none is left.
                if (state->Jobs.empty())
                    return;
                job = std::move(state->Jobs.front());
                state->Jobs.pop_front();
            }
            QString failed;
            try {
                job();
            } catch (...) {
                failed = ExceptionMessage(std::current_exception());
            }
            // Released before the count moves on, so a flush sees its captures gone.
            job = nullptr;
            TFailure failure;
            {
                const std::lock_guard lock(state->Lock);
                // A failed job counts as done too, so Flush also returns for it.
                ++state->Done;
                // Left behind by its owner: nobody to tell any more.
                if (!failed.isEmpty() && !state->Stopping)
                    failure = state->Failure;
            }
            state->Changed.notify_all();
            // Called outside the lock, so the failure handler may Post without deadlocking on the
            // non-recursive mutex.
            if (failure)
                failure(failed);
            else if (!failed.isEmpty())
                qWarning("File work failed: %s", qUtf8Printable(failed));
        }
    }
};

TFileWorkQueue::TFileWorkQueue(TFailure failure) : FState(std::make_shared<TState>()) {
    FState->Failure = std::move(failure);
    // The thread holds the state, so a job stuck on a disk outlives the queue safely.
    std::thread([state = FState] { TState::Run(state); }).detach();
}

TFileWorkQueue::~TFileWorkQueue() {
    const bool flushed = Flush(DefaultCloseBound);
    const std::lock_guard lock(FState->Lock);
    if (!flushed) {
        qWarning("File work still waiting for a disk: %d job(s) dropped",
                 static_cast<int>(FState->Jobs.size()));
        FState->Jobs.clear();
    }
    FState->Stopping = true;
    FState->Changed.notify_all();
}

void TFileWorkQueue::Post(TJob job) {
    {
        const std::lock_guard lock(FState->Lock);
        FState->Jobs.push_back(std::move(job));
        ++FState->Posted;
    }
    FState->Changed.notify_all();
}

bool TFileWorkQueue::Flush(std::chrono::milliseconds bound) {
    std::unique_lock lock(FState->Lock);
    const quint64 target = FState->Posted;
    // Example: with Posted 7 and Done 5 at the call, it waits for two more jobs and ignores jobs
    // posted later. On timeout wait_for returns the predicate's value.
    return FState->Changed.wait_for(lock, bound, [&] { return FState->Done >= target; });
}

int TFileWorkQueue::Pending() const {
    const std::lock_guard lock(FState->Lock);
    // Both counters move under Lock, and Done never passes Posted, so the difference is never
    // negative.
    return static_cast<int>(FState->Posted - FState->Done);
}

} // namespace av
