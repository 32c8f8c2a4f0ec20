/*
 * Puts the level's name before each message, echoes it to stderr if allowed, and keeps it in
 * memory. A thread-local pointer decides where: in the innermost RunLog of the calling thread, or
 * else in a process-wide list guarded by g_mutex. The quiet and silent flags change only the echo.
 */
#include "platform/core/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace nk {
namespace {
std::mutex g_mutex;  // the process's kept lines and stderr
std::vector<std::string> g_lines;
std::atomic<bool> g_quiet{false};
std::atomic<bool> g_silent{false};
thread_local RunLog* g_run = nullptr;  // the run this thread is playing, if it keeps its own lines
constexpr size_t kMaxKept = 4096;  // a long soak must not grow the log without bound

void keep(std::vector<std::string>& lines, std::string text) {
    // Dropping 2048 old lines at once makes the costly shift of the vector rare, instead of once
    // per message when full.
    if (lines.size() >= kMaxKept) lines.erase(lines.begin(), lines.begin() + kMaxKept / 2);
    lines.push_back(std::move(text));
}
}  // namespace

void log(LogLevel level, std::string_view line) {
    static const char* names[] = {"debug", "info", "warning", "error"};
    std::string text = std::string(names[static_cast<int>(level)]) + ": " + std::string(line);
    const bool echo = !g_silent.load(std::memory_order_relaxed) &&
                      (!g_quiet.load(std::memory_order_relaxed) || level >= LogLevel::Warning);
    // The run is reached through the thread's own pointer, so the lock is needed only for stderr.
    if (RunLog* run = g_run) {
        if (echo) {
            std::lock_guard lock(g_mutex);
            std::fprintf(stderr, "%s\n", text.c_str());
        }
        keep(run->lines_, std::move(text));
        return;
    }
    std::lock_guard lock(g_mutex);
    if (echo) std::fprintf(stderr, "%s\n", text.c_str());
    keep(g_lines, std::move(text));
}

std::vector<std::string> take_log_lines() {
    if (RunLog* run = g_run) return std::exchange(run->lines_, {});
    std::lock_guard lock(g_mutex);
    return std::exchange(g_lines, {});
}

void set_log_quiet(bool quiet) noexcept { g_quiet = quiet; }
void set_log_silent(bool silent) noexcept { g_silent = silent; }

// Runs can nest: each remembers the one it replaced, so they must be dropped in reverse order of
// creation.
RunLog::RunLog() : outer_(g_run) { g_run = this; }
RunLog::~RunLog() { g_run = outer_; }

}  // namespace nk
