// The server's worker threads: a fixed number of them and a short queue of accepted
// connections. When the queue is full the accepting thread waits, so further clients
// wait in the kernel's small listen backlog instead of piling up sockets in memory.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace Services {

// Blocks the signals a process is asked to end with (and SIGPIPE, which a client that
// hangs up early would raise) in the calling thread, so service threads never take them.
void BlockProcessSignals();

class BoundedWorkers : public httplib::TaskQueue {
public:
    BoundedWorkers(std::size_t threads, std::size_t maxQueued);
    ~BoundedWorkers() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

private:
    void Work();

    const std::size_t maxQueued;
    std::mutex mutex;
    std::condition_variable jobReady, slotFree;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::vector<std::thread> threads;
};

}  // namespace Services
