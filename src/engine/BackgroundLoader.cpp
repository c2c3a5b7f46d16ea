#include "engine/BackgroundLoader.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

namespace Engine {

bool BackgroundLoader::Job::Claim() {
    std::lock_guard lock(mutex);
    if (state != State::Queued) return false;
    state = State::Running;
    return true;
}

void BackgroundLoader::Job::RunWork() {
    work();
    work = nullptr;  // what it captured goes with it, on the thread that ran it
    {
        std::lock_guard lock(mutex);
        state = State::Done;
    }
    done.notify_all();
}

void BackgroundLoader::Job::Complete() {
    if (finished) return;
    if (Claim()) {
        RunWork();
    } else {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return state == State::Done; });
    }
    finished = true;
    auto handOver = std::move(finish);
    finish = nullptr;
    if (handOver) handOver();
}

BackgroundLoader::~BackgroundLoader() { Shutdown(); }

std::shared_ptr<BackgroundLoader::Job> BackgroundLoader::Queue(std::function<void()> work,
                                                               std::function<void()> finish) {
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->finish = std::move(finish);
    jobs.push_back(job);
    {
        std::lock_guard lock(mutex);
        waiting.push_back(job);
    }
    if (!worker) worker = SDL_CreateThread(&BackgroundLoader::RunWorker, "loader", this);
    wake.notify_one();
    return job;
}

void BackgroundLoader::Poll() {
    // The leading jobs that are done (or were completed on demand), in the order queued: a
    // job done behind one still running waits for it, even if the worker moves on meanwhile.
    std::size_t done = 0;
    for (; done < jobs.size(); ++done) {
        const auto& job = jobs[done];
        if (job->Finished()) continue;
        std::lock_guard lock(job->mutex);
        if (job->state != Job::State::Done) break;
    }
    std::vector<std::shared_ptr<Job>> ready(jobs.begin(), jobs.begin() + static_cast<long>(done));
    jobs.erase(jobs.begin(), jobs.begin() + static_cast<long>(done));
    // Handed over outside the list: a finish step may queue more.
    for (auto& job : ready) job->Complete();
}

void BackgroundLoader::Shutdown() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        waiting.clear();
    }
    wake.notify_all();
    if (worker) SDL_WaitThread(worker, nullptr);
    worker = nullptr;
    {
        std::lock_guard lock(mutex);
        stopping = false;
    }
    // The dropped ones are no longer this loader's: they complete where they are asked for.
    std::erase_if(jobs, [](const std::shared_ptr<Job>& job) {
        std::lock_guard lock(job->mutex);
        return job->state == Job::State::Queued;
    });
}

int BackgroundLoader::RunWorker(void* loader) {
    static_cast<BackgroundLoader*>(loader)->Run();
    return 0;
}

void BackgroundLoader::Run() {
    // Background work takes the time the frames leave: on a core shared with the main
    // thread it must not lengthen a frame.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !waiting.empty(); });
            if (stopping) return;
            job = std::move(waiting.front());
            waiting.pop_front();
        }
        if (job->Claim()) job->RunWork();
    }
}

}  // namespace Engine
