#pragma once
// Files the game writes outside the settings store: logs of events in the data directory, and
// the cache and pictures directories for screenshots.
#include <cstdint>
#include <filesystem>
#include <string>

namespace nk {

// Appends one line (a newline is added) to `file`, creating its folder. False when it cannot.
bool append_line(const std::filesystem::path& file, const std::string& line);

// After files of the data directory changed (a store write committed, a log line): a browser
// build writes them back to its IndexedDB; on a desktop they are on disk already.
void persist_data_files() noexcept;

// The game's temporary cache: $XDG_CACHE_HOME/nockout, else ~/.cache/nockout. Created on demand.
[[nodiscard]] std::filesystem::path cache_dir();
// Where screenshots go: $NOCKOUT_PICTURES_DIR, else $XDG_PICTURES_DIR, else ~/Pictures; created
// on demand.
[[nodiscard]] std::filesystem::path pictures_dir();

// `dir`/<stem><n><ext> for the first n from `number` on that names no file yet; `number` is left
// at that n. A player's earlier file is never written over.
[[nodiscard]] std::filesystem::path next_free_file(const std::filesystem::path& dir, const std::string& stem,
                                                   const std::string& ext, int32_t& number);

}  // namespace nk
