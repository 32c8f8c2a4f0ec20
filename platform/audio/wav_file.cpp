/*
 * Writes a clip as a mono 16-bit PCM WAV file and makes folders. The whole file is built in memory
 * by the small put helpers, then written in one go; failures come back as false with a message.
 */
#include "platform/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <system_error>
#include <vector>

namespace nk {

namespace {

// Low byte first, as WAV requires, whatever the machine's own order: 0x1234 goes out as 34 12.
void put16(std::vector<char>& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::vector<char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void putTag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool WriteWav(const std::filesystem::path& file, const AudioClip& clip, std::string& error) {
    if (clip.sampleRate <= 0) {
        error = "the clip has no sample rate";
        return false;
    }
    const auto frames = static_cast<uint32_t>(clip.samples.size());
    std::vector<char> out;
    out.reserve(44 + frames * 2u);
    putTag(out, "RIFF");
    // The size leaves out the first 8 bytes: 100 samples give 236 in a file of 244.
    put32(out, 36u + frames * 2u);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<uint32_t>(clip.sampleRate));
    put32(out, static_cast<uint32_t>(clip.sampleRate) * 2u);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, frames * 2u);
    for (float s : clip.samples) {
        // Clamped first, so the result fits 16 bits: 1.5 is written as 32767.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = "cannot open " + file.string() + " for writing";
        return false;
    }
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Closing flushes, so a late write error shows in the check below.
    f.close();
    if (!f) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool EnsureFolder(const std::filesystem::path& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A folder that already exists counts as success.
    if (ec || !std::filesystem::is_directory(dir)) {
        error = "cannot make the folder " + dir.string() + (ec ? ": " + ec.message() : "");
        return false;
    }
    return true;
}

}  // namespace nk
