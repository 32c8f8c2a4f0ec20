/*
 * Makes the game's sounds, saves them as WAV files and gathers one text line per file into a
 * table. The music is made on other threads while the effects are written on this one, then
 * collected in job order. The table reaches report after the last file; a failed write puts the
 * error there instead.
 */
#include "data/sound/sound_export.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <vector>

#include "data/sound/music.h"
#include "data/sound/sound_bank.h"
#include "data/sound/synth.h"
#include "platform/audio/wav_file.h"

namespace nockout {

namespace {

std::string row(const nk::AudioClip& c, const std::string& extra) {
    const float peak = synth::peakOf(c.samples);
    char line[200];
    // Peak is floored at 1e-6 so that a silent clip prints -120 dBFS rather than minus infinity.
    std::snprintf(line, sizeof line, "%-22s %7.2f s  peak %5.3f (%6.1f dBFS)  loudness %6.1f dB%s\n", (c.name + ".wav").c_str(),
                  static_cast<double>(c.Length()), static_cast<double>(peak),
                  static_cast<double>(20.0f * std::log10(std::max(peak, 1e-6f))),
                  static_cast<double>(synth::loudnessDb(c.samples, c.sampleRate)), extra.c_str());
    return line;
}

}  // namespace

bool ExportSounds(const std::string& dir, int worldCount, std::string& report) {
    std::string error;
    if (!nk::EnsureFolder(dir, error)) {
        report = error;
        return false;
    }
    const std::filesystem::path root(dir);
    // The worlds' tracks are independent: make them side by side.
    std::vector<std::future<nk::ClipRef>> jobs;
    // World first, then track: the job index gives both back, so job 5 is world 2, track 1.
    // Leaving early on an error still waits for running jobs, as a future from std::async blocks
    // when destroyed.
    for (int w = 0; w < worldCount; ++w)
        for (int t = 0; t < 2; ++t) jobs.push_back(std::async(std::launch::async, [w, t] { return MusicClip(w, t); }));
    std::string table = "effects (loudness: K-weighted, loudest 100 ms window)\n";
    for (const nk::ClipRef& c : EffectClips()) {
        if (!nk::WriteWav(root / (c->name + ".wav"), *c, error)) {
            report = error;
            return false;
        }
        table += row(*c, "");
    }
    table += "music\n";
    for (size_t i = 0; i < jobs.size(); ++i) {
        nk::ClipRef c = jobs[i].get();
        const MusicInfo info = DescribeMusic(static_cast<int>(i / 2));
        if (!nk::WriteWav(root / (c->name + ".wav"), *c, error)) {
            report = error;
            return false;
        }
        char extra[160];
        std::snprintf(extra, sizeof extra, "  %s, %s, %.0f bpm, %d bars", info.name.c_str(), info.key.c_str(),
                      static_cast<double>(info.bpm), info.bars);
        table += row(*c, extra);
    }
    report = table;
    return true;
}

}  // namespace nockout
