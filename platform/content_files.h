#pragma once
// Reading the game's authored content and the player's legacy files. Game code never opens files
// itself; it goes through these helpers.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace nk {

// An authored content file that is missing or malformed. The message names the file (and, when
// thrown by a parser, the field), and start-up stops with it.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder of the authored content: $NOCKOUT_CONTENT_DIR, else the installed folder beside the
// program (<prefix>/share/nockout/content for <prefix>/bin/nockout) when there is one, else the
// given fallback (the game passes the folder it was built with).
[[nodiscard]] std::filesystem::path content_dir(const std::filesystem::path& fallback);

// The whole file as text. Throws ContentError naming the file when it is missing or unreadable.
[[nodiscard]] std::string read_text_file(const std::filesystem::path& file);

// The whole file as text, or nullopt when no such file exists. Throws ContentError naming the
// file when it exists but cannot be read (a folder, no permission).
[[nodiscard]] std::optional<std::string> read_text_file_if_exists(const std::filesystem::path& file);

}  // namespace nk
