#pragma once
// Writes a clip as a 16-bit mono WAV file, so a sound the game makes can be heard elsewhere.
#include <filesystem>
#include <string>

#include "platform/audio/audio.h"

namespace nk {

// False with a reason when the file cannot be written.
[[nodiscard]] bool WriteWav(const std::filesystem::path& file, const AudioClip& clip, std::string& error);
// Creates the folder (and its parents) if needed; false with a reason when it cannot.
[[nodiscard]] bool EnsureFolder(const std::filesystem::path& dir, std::string& error);

}  // namespace nk
