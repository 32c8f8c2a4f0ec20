// The start-up sound workers: a queue of clip-making jobs and the threads that run them.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"

namespace nk {
namespace {

struct Workers {
    std::mutex m;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::vector<std::thread> threads;
    int running = 0;
    bool stopping = false;

    void run() {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (stopping) return;
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            ++running;
            lock.unlock();
            job();
            lock.lock();
            --running;
        }
    }
    void stop() {
        {
            std::lock_guard<std::mutex> lock(m);
            stopping = true;
            jobs.clear();
        }
        wake.notify_all();
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        threads.clear();
        std::lock_guard<std::mutex> lock(m);
        stopping = false;
    }
    ~Workers() { stop(); }
};

Workers& workers() {
    static Workers w;
    return w;
}

}  // namespace

void MakeClipsInBackground(std::function<void()> job, int threads) {
    Workers& w = workers();
    std::lock_guard<std::mutex> lock(w.m);
    w.jobs.push_back(std::move(job));
#ifdef __EMSCRIPTEN__
    // No threads in a browser page: RunClipJob takes the jobs one after a frame each.
    (void)threads;
    return;
#endif
    if (static_cast<int>(w.threads.size()) < std::max(1, threads)) w.threads.emplace_back([&w] { w.run(); });
    w.wake.notify_one();
}

void StopClipWorkers() { workers().stop(); }

bool RunClipJob() {
    Workers& w = workers();
    std::function<void()> job;
    {
        std::lock_guard<std::mutex> lock(w.m);
        if (w.jobs.empty() || !w.threads.empty()) return false;  // threads take their own jobs
        job = std::move(w.jobs.front());
        w.jobs.pop_front();
        ++w.running;
    }
    job();
    std::lock_guard<std::mutex> lock(w.m);
    --w.running;
    return true;
}

int ClipJobsLeft() {
    Workers& w = workers();
    std::lock_guard<std::mutex> lock(w.m);
    return static_cast<int>(w.jobs.size()) + w.running;
}

}  // namespace nk
