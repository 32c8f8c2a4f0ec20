#include "platform/core/log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace nk {
namespace {
std::mutex g_mutex;
std::vector<std::string> g_lines;
bool g_quiet = false;
bool g_silent = false;
constexpr size_t kMaxKept = 4096;  // a long soak must not grow the log without bound
}  // namespace

void log(LogLevel level, std::string_view line) {
    static const char* names[] = {"debug", "info", "warning", "error"};
    std::lock_guard lock(g_mutex);
    std::string text = std::string(names[static_cast<int>(level)]) + ": " + std::string(line);
    if (!g_silent && (!g_quiet || level >= LogLevel::Warning)) std::fprintf(stderr, "%s\n", text.c_str());
    if (g_lines.size() >= kMaxKept) g_lines.erase(g_lines.begin(), g_lines.begin() + kMaxKept / 2);
    g_lines.push_back(std::move(text));
}

std::vector<std::string> take_log_lines() {
    std::lock_guard lock(g_mutex);
    return std::exchange(g_lines, {});
}

void set_log_quiet(bool quiet) noexcept { g_quiet = quiet; }
void set_log_silent(bool silent) noexcept { g_silent = silent; }

}  // namespace nk
