/*
 * Splits numbered jobs over forked child processes and gathers their texts in the calling process.
 * Each child works through its fixed share and writes framed results into its own pipe; the parent
 * polls the pipes, rebuilds whole messages and passes them on. When every pipe has closed, or
 * polling fails, the parent reaps the children, and their exit statuses decide together with
 * earlier errors whether the run succeeded.
 */
#include "platform/core/workers.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace nk {

namespace {

// A pipe may take only part of the data, so the rest is offered again. A size of 0 succeeds
// without a write, so an empty result is sent as its header alone.
bool write_all(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

[[noreturn]] void child_main(int fd, int first, int step, int jobs, const std::function<std::string(int)>& run) {
    // With 10 jobs and 4 workers, child 1 runs jobs 1, 5 and 9.
    for (int j = first; j < jobs; j += step) {
        const std::string r = run(j);
        const int32_t head[2] = {j, static_cast<int32_t>(r.size())};
        if (!write_all(fd, head, sizeof head) || !write_all(fd, r.data(), r.size())) ::_exit(3);
    }
    ::close(fd);
    // No exit handlers: the parent owns every file and the store.
    ::_exit(0);
}

struct Reader {
    int fd = -1;
    pid_t pid = -1;
    std::string buffer;
    bool open = true;
};

}  // namespace

int core_count() noexcept {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

bool run_in_workers(int jobs, int workers, const std::function<std::string(int)>& run,
                    const std::function<void(int, const std::string&)>& onResult, std::string& error) {
    if (jobs <= 0) return true;
#ifdef __EMSCRIPTEN__
    // A browser page has no child processes: the balance simulator is a desktop tool.
    (void)workers;
    (void)run;
    (void)onResult;
    error = "workers need child processes, which a browser does not have";
    return false;
#endif
    if (workers < 1) workers = 1;
    if (workers > jobs) workers = jobs;
    std::fflush(nullptr);  // a child must not print the parent's buffered output again
    std::vector<Reader> readers;
    for (int w = 0; w < workers; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) {
            error = std::string("cannot make a pipe: ") + std::strerror(errno);
            break;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            error = std::string("cannot start a worker: ") + std::strerror(errno);
            ::close(fds[0]);
            ::close(fds[1]);
            break;
        }
        if (pid == 0) {
            ::close(fds[0]);
            // fork also copies the read ends of the earlier workers' pipes; they are closed here
            // so that only the parent keeps them.
            for (auto& r : readers) ::close(r.fd);
            child_main(fds[1], w, workers, jobs, run);
        }
        ::close(fds[1]);
        // The parent must have closed its write end by now: read reports the end of a pipe only
        // when no process holds it open for writing.
        readers.push_back({fds[0], pid, {}, true});
    }
    if (readers.empty()) return false;
    // Jobs of workers that never started are run by none: report it after the others finish.
    const bool allStarted = static_cast<int>(readers.size()) == workers;

    int open = static_cast<int>(readers.size());
    std::vector<pollfd> fds;
    char buf[65536];
    while (open > 0) {
        fds.clear();
        for (auto& r : readers)
            if (r.open) fds.push_back({r.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot wait for the workers: ") + std::strerror(errno);
            break;
        }
        for (auto& r : readers) {
            if (!r.open) continue;
            bool ready = false;
            for (auto& p : fds)
                if (p.fd == r.fd && (p.revents & (POLLIN | POLLHUP | POLLERR))) ready = true;
            if (!ready) continue;
            const ssize_t k = ::read(r.fd, buf, sizeof buf);
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) {
                r.open = false;
                ::close(r.fd);
                --open;
                continue;
            }
            r.buffer.append(buf, static_cast<size_t>(k));
            // Hand over every whole message in the buffer.
            size_t at = 0;
            // With 20 bytes buffered and a first text of 5, 13 bytes are consumed; the 7 left are
            // less than a header and wait for the next read.
            while (r.buffer.size() - at >= 8) {
                int32_t head[2];
                std::memcpy(head, r.buffer.data() + at, sizeof head);
                const size_t len = static_cast<size_t>(head[1]);
                if (r.buffer.size() - at - 8 < len) break;
                // The children go on working meanwhile; a slow callback lets the pipes fill up,
                // which blocks their writes until the parent reads again.
                onResult(head[0], r.buffer.substr(at + 8, len));
                at += 8 + len;
            }
            r.buffer.erase(0, at);
        }
    }
    bool ok = allStarted && error.empty();
    for (auto& r : readers) {
        // A pipe is still open here only after a failed poll. Closing it before waitpid matters: a
        // child blocked on a full pipe would otherwise never end, and the wait would hang.
        if (r.open) ::close(r.fd);
        int status = 0;
        while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            if (error.empty())
                error = WIFSIGNALED(status) ? "a worker stopped on signal " + std::to_string(WTERMSIG(status))
                                            : "a worker failed with code " + std::to_string(WEXITSTATUS(status));
            ok = false;
        }
    }
    return ok;
}

}  // namespace nk
