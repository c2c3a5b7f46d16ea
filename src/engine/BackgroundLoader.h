// One worker thread that reads and decodes files the first screen does not need, so
// their first use in play costs no frame. A job has two halves:
//
//   work    reads and decodes (a picture's pixels, a sound's samples); it touches no
//           renderer, no mixer channel and no log, and keeps its result and error text
//           in its own state;
//   finish  hands the result over on the main thread: makes the game-side object, puts
//           it in its cache and logs what went wrong.
//
//     auto job = loader.Queue([state] { Decode(*state); }, [state] { Adopt(*state); });
//     loader.Poll();   // once a frame: runs `finish` of every job that is done
//     job->Complete(); // needed now: the decode waits for this job alone (or runs here
//                      // if the worker has not started it), then `finish` runs
//
// Either way `work` and `finish` each run once. Shutdown (and the destructor) drops the
// jobs not started and waits for the one running; a dropped job still completes on the
// main thread when it is asked for, so nothing queued is ever lost.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct SDL_Thread;

namespace Engine {

class BackgroundLoader {
public:
    class Job {
    public:
        // Main thread: the job is done and its `finish` has run when this returns.
        void Complete();
        // Main thread: `finish` has run (through Poll or Complete).
        bool Finished() const { return finished; }

    private:
        friend class BackgroundLoader;
        enum class State { Queued, Running, Done };
        // False when someone else already took the work.
        bool Claim();
        void RunWork();

        std::function<void()> work;
        std::function<void()> finish;
        std::mutex mutex;
        std::condition_variable done;
        State state = State::Queued;
        bool finished = false;  // main thread only
    };

    BackgroundLoader() = default;
    ~BackgroundLoader();
    BackgroundLoader(const BackgroundLoader&) = delete;
    BackgroundLoader& operator=(const BackgroundLoader&) = delete;

    // Main thread. The worker starts with the first job (if no thread can be made, every
    // job completes where it is asked for).
    std::shared_ptr<Job> Queue(std::function<void()> work, std::function<void()> finish);
    // Main thread, once a frame: hands over the jobs that are done, in the order queued.
    void Poll();
    // Jobs queued and not yet handed over.
    std::size_t Pending() const { return jobs.size(); }
    // Drops what has not started (Pending no longer counts it), waits for what has, joins
    // the worker. Queue starts a new worker afterwards.
    void Shutdown();

private:
    void Run();
    static int RunWorker(void* loader);

    std::vector<std::shared_ptr<Job>> jobs;  // main thread: queued, not handed over
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> waiting;  // the worker's queue
    bool stopping = false;
    // An SDL thread: SDL frees what it keeps per thread (its error text) when it ends.
    SDL_Thread* worker = nullptr;
};

}  // namespace Engine
