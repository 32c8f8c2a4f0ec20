// The start-up sound workers: a queue of clip-making jobs and the threads that run them.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"

namespace nk {
namespace {

// The mutex guards the queue and the running count, and is released while a job works, so other
// threads can queue or count jobs meanwhile.
struct Workers {
    std::mutex m;
    std::condition_variable wake;
    std::deque<std::function<bool()>> jobs;  // each returns true while steps of it are left
    std::vector<std::thread> threads;
    int running = 0;
    // Atomic because run() reads it between steps without holding the mutex.
    std::atomic<bool> stopping{false};

    void run() {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (stopping) return;
            std::function<bool()> job = std::move(jobs.front());
            jobs.pop_front();
            ++running;
            lock.unlock();
            // Stopping takes effect between steps: the step under way finishes and the rest of the
            // job is dropped.
            while (job() && !stopping) {
            }
            lock.lock();
            --running;
        }
    }
    void stop() {
        {
            // This block must release the mutex before the joins, since a waking worker has to
            // take it again to see the flag and return.
            std::lock_guard<std::mutex> lock(m);
            stopping = true;
            jobs.clear();
        }
        wake.notify_all();
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        threads.clear();
        std::lock_guard<std::mutex> lock(m);
        // Cleared once the workers are gone, so jobs queued later can start new ones.
        stopping = false;
    }
    ~Workers() { stop(); }
};

Workers& workers() {
    static Workers w;
    return w;
}

}  // namespace

void MakeClipsInSteps(std::function<bool()> step, int threads) {
    Workers& w = workers();
    std::lock_guard<std::mutex> lock(w.m);
    w.jobs.push_back(std::move(step));
#ifdef __EMSCRIPTEN__
    // No threads in a browser page: RunClipJob makes the clips between frames.
    threads = 0;
#endif
    if (threads <= 0) return;
    // Each call adds at most one worker: with a limit of 2, the first job starts one, the second
    // another, and the third only queues.
    if (static_cast<int>(w.threads.size()) < threads) w.threads.emplace_back([&w] { w.run(); });
    w.wake.notify_one();
}

void MakeClipsInBackground(std::function<void()> job, int threads) {
    MakeClipsInSteps([job = std::move(job)] {
        job();
        return false;
    }, threads);
}

void StopClipWorkers() { workers().stop(); }

bool RunClipJob(double seconds) {
    Workers& w = workers();
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool ran = false;
    // The clock is read after the step, so 0 seconds still runs one.
    do {
        std::function<bool()> job;
        {
            std::lock_guard<std::mutex> lock(w.m);
            if (w.jobs.empty() || !w.threads.empty()) return ran;  // threads take their own jobs
            job = std::move(w.jobs.front());
            w.jobs.pop_front();
            // Counted while off the queue, so ClipJobsLeft does not miss it.
            ++w.running;
        }
        const bool more = job();
        ran = true;
        std::lock_guard<std::mutex> lock(w.m);
        --w.running;
        if (more) w.jobs.push_front(std::move(job));  // its next step comes first
    } while (std::chrono::steady_clock::now() < until);
    return ran;
}

int ClipJobsLeft() {
    Workers& w = workers();
    std::lock_guard<std::mutex> lock(w.m);
    return static_cast<int>(w.jobs.size()) + w.running;
}

}  // namespace nk
