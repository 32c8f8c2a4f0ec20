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

}  // namespace nk
