#pragma once
// The application icon, painted by the game's own art: the desktop entry shows it.
#include <filesystem>
#include <string>

namespace nockout {

inline constexpr int kIconSize = 256;

// Writes the icon as a kIconSize x kIconSize PNG; false with `error` set when it cannot.
bool ExportIcon(const std::filesystem::path& file, std::string& error);

}  // namespace nockout
