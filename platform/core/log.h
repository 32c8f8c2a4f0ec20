#pragma once
// The debug log: plain lines on stderr (and kept in memory for tests).
#include <string>
#include <string_view>
#include <vector>

namespace nk {

enum class LogLevel { Debug, Info, Warning, Error };

void log(LogLevel level, std::string_view line);
inline void log_debug(std::string_view l) { log(LogLevel::Debug, l); }
inline void log_info(std::string_view l) { log(LogLevel::Info, l); }
inline void log_warning(std::string_view l) { log(LogLevel::Warning, l); }
inline void log_error(std::string_view l) { log(LogLevel::Error, l); }

// Lines logged since the last call; tests read what was reported.
[[nodiscard]] std::vector<std::string> take_log_lines();
void set_log_quiet(bool quiet) noexcept;  // stop echoing Debug/Info to stderr (headless soaks)
void set_log_silent(bool silent) noexcept;  // echo nothing at all; lines are still kept (fuzzing)

// While one lives, the lines logged on its thread are kept in it instead of with the process's
// (take_log_lines on that thread reads them): two duels played at once on two threads each keep
// their own. They still go to stderr as usual. Made and dropped on the same thread.
class RunLog {
public:
    RunLog();
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

private:
    friend void log(LogLevel, std::string_view);
    friend std::vector<std::string> take_log_lines();
    RunLog* outer_;
    std::vector<std::string> lines_;
};

}  // namespace nk
