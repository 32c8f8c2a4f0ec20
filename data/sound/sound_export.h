#pragma once
// `nockout --export-sounds DIR`: every effect clip and music track as a WAV file, with a table of
// each one's length, peak and loudness.
#include <string>

namespace nockout {

// Writes the files and returns the table; false with the reason in `report` on failure.
bool ExportSounds(const std::string& dir, int worldCount, std::string& report);

}  // namespace nockout
