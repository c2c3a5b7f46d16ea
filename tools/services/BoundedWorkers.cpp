/*
 * Runs queued jobs on a fixed set of threads. enqueue and Work hand jobs over under one mutex:
 * jobReady wakes workers, slotFree wakes a producer that waits on a full queue. shutdown sets
 * stopping, wakes both sides and joins the threads once the queue is drained.
 */
#include "services/BoundedWorkers.h"

#include <pthread.h>

#include <csignal>

namespace Services {

void BlockProcessSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

BoundedWorkers::BoundedWorkers(std::size_t threadCount, std::size_t maxQueued)
    : maxQueued(maxQueued == 0 ? 1 : maxQueued) {
    if (threadCount == 0) threadCount = 1;
    threads.reserve(threadCount);
    // The header declares threads last, so the mutex, queue and flag exist before the first worker
    // runs.
    for (std::size_t i = 0; i < threadCount; ++i) threads.emplace_back([this] { Work(); });
}

BoundedWorkers::~BoundedWorkers() { shutdown(); }

void BoundedWorkers::enqueue(std::function<void()> job) {
    std::unique_lock lock(mutex);
    slotFree.wait(lock, [this] { return jobs.size() < maxQueued || stopping; });
    if (stopping) {
        // Shutting down: the job owns its connection's socket, so serve it here rather
        // than leak it.
        lock.unlock();
        job();
        return;
    }
    jobs.push_back(std::move(job));
    jobReady.notify_one();
}

void BoundedWorkers::shutdown() {
    {
        std::lock_guard lock(mutex);
        // A repeated call, such as the destructor after an explicit shutdown, finds nothing left
        // to join.
        if (stopping && threads.empty()) return;
        stopping = true;
    }
    jobReady.notify_all();
    slotFree.notify_all();
    for (auto& thread : threads) {
        if (thread.joinable()) thread.join();
    }
    threads.clear();
}

void BoundedWorkers::Work() {
    BlockProcessSignals();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex);
            jobReady.wait(lock, [this] { return !jobs.empty() || stopping; });
            if (jobs.empty()) return;  // stopping, and every accepted connection is served
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // The slot frees before the job runs, so 4 threads with maxQueued 8 can hold 12 jobs at
        // once.
        slotFree.notify_one();
        job();
    }
}

}  // namespace Services
