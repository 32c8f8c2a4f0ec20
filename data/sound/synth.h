#pragma once
// The building blocks every sound of the game is made from: a sample buffer, oscillators with
// envelopes, noise, a plucked string, a bell, drums, filters, a shared room reverb and a loudness
// meter. All of it is plain arithmetic on float buffers: the same input makes the same clip on
// every run and every thread.
#include <cstdint>
#include <vector>

#include "platform/audio/audio.h"

namespace nockout::synth {

// A tiny deterministic noise source.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed * 2654435761u + 1) {}
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

enum class Wave { Sine, Triangle, Square, Saw };

struct Buffer {
    int rate;
    std::vector<float> s;
    Buffer(int r, float seconds) : rate(r), s(static_cast<size_t>(seconds * static_cast<float>(r)), 0.0f) {}
    [[nodiscard]] int frames() const { return static_cast<int>(s.size()); }
};

[[nodiscard]] float midi(float note);

// sin(2 pi phase) for phase in [0, 1).
[[nodiscard]] float sine(float phase);

// --- effect voices (one-shot sounds) ---

// A tone from f0 to f1 (exponential glide) with an attack and an exponential decay.
void tone(Buffer& b, float start, float dur, float f0, float f1, float amp, Wave w, float attack, float decay,
          float vibratoHz = 0, float vibratoDepth = 0);
// Noise through a one-pole low-pass (cutoff gliding from c0 to c1, 0..1), minus its own low end
// when highpass is set.
void noise(Buffer& b, float start, float dur, float amp, float c0, float c1, float attack, float decay,
           uint32_t seed, bool highpass = false);
// A plucked string (Karplus-Strong).
void pluck(Buffer& b, float start, float dur, float freq, float amp, float damping, uint32_t seed);

// --- instruments (music) ---

// An ADSR envelope in seconds; sustain is a level 0..1.
struct Envelope {
    float attack = 0.01f, decay = 0.2f, sustain = 0.7f, release = 0.2f;
};

enum class Timbre {
    SoftSaw,    // two detuned band-limited saws through a low-pass that opens with the note
    Square,     // a hollow band-limited square, filtered
    Flute,      // a sine with a breath of noise and a vibrato that comes in late
    Organ,      // a few drawbar sines
    Bell,       // two-operator FM, a bright strike that mellows
    Pluck,      // a plucked string
    Bass,       // sine with a little triangle grit
    Strings,    // three detuned saws, slow and dark: pads
};

struct Voice {
    Timbre timbre = Timbre::SoftSaw;
    Envelope env;
    float cutoff = 1800.0f;   // Hz of the low-pass, where the timbre has one
    float detune = 0.006f;    // relative spread of the detuned copies
    float vibrato = 0.0f;     // depth (relative frequency)
    float vibratoHz = 5.0f;
};

// Adds one note: `hold` seconds of key-down, then the release. Samples past the buffer's end wrap
// round to its start, so a loop's last notes ring into its first bar without a seam.
void note(Buffer& b, const Voice& v, float start, float hold, float freq, float amp);

enum class Drum { Kick, Snare, Hat, OpenHat, Shaker, Tom, Rim, FrameDrum };
// A drum hit; like notes, a hit past the end wraps round to the start.
void drum(Buffer& b, Drum d, float start, float amp, uint32_t seed, float pitch = 1.0f);

// The same, made once into `out` from its first sample, to be placed in several buses (dry,
// room, echo) by mixWrapped instead of being made again for each.
void renderNote(std::vector<float>& out, const Voice& v, int rate, float hold, float freq, float amp, uint32_t seed);
void renderDrum(std::vector<float>& out, Drum d, int rate, float amp, uint32_t seed, float pitch = 1.0f);
void mixWrapped(Buffer& b, float start, const std::vector<float>& src, float gain);

// A small room: four combs and two all-passes on a send. The wet signal is computed over the
// loop played twice so that its tail at the end is exactly what rings into the start.
void loopReverb(std::vector<float>& dry, const std::vector<float>& send, int rate, float size, float damp,
                float wet);
// A feedback delay synced to the beat, for the same wrap-round reason run over two passes.
void loopDelay(std::vector<float>& out, const std::vector<float>& send, int rate, float seconds, float feedback,
               float wet);

// One-pole low-pass over a whole buffer (cutoff in Hz): keeps the top end soft.
void lowpass(std::vector<float>& s, int rate, float cutoff);

// Scales so that the largest sample is `peak`.
void normalise(std::vector<float>& s, float peak);

// The four passes above made a piece at a time, for a caller that has only moments to spare (a
// browser page makes its music between frames): each Run does at most `samples` samples more of
// the work and returns true while some is left. Run to the end, a pass leaves exactly what its
// one-call form leaves. The buffers it is given must outlive it and stay the same size.
class LoopReverb {
public:
    LoopReverb(std::vector<float>& dry, const std::vector<float>& send, int rate, float size, float damp, float wet);
    bool Run(size_t samples);

private:
    std::vector<float>& dry_;
    const std::vector<float>& send_;
    float damp_, wet_;
    std::vector<std::vector<float>> combs_, alls_;
    size_t ci_[4] = {0, 0, 0, 0}, ai_[2] = {0, 0};
    float store_[4] = {0, 0, 0, 0};
    size_t pass_ = 0, i_ = 0;
};

class LoopDelay {
public:
    LoopDelay(std::vector<float>& out, const std::vector<float>& send, int rate, float seconds, float feedback, float wet);
    bool Run(size_t samples);

private:
    std::vector<float>& out_;
    const std::vector<float>& send_;
    float feedback_, wet_;
    std::vector<float> line_;
    size_t j_ = 0;
    float lp_ = 0;
    size_t pass_ = 0, i_ = 0;
};

class Lowpass {
public:
    Lowpass(std::vector<float>& s, int rate, float cutoff);
    bool Run(size_t samples);

private:
    std::vector<float>& s_;
    float c_, y_ = 0;
    size_t pass_ = 0, i_ = 0;
};

class Normalise {
public:
    Normalise(std::vector<float>& s, float peak) : s_(s), peak_(peak) {}
    bool Run(size_t samples);

private:
    std::vector<float>& s_;
    float peak_, max_ = 0, k_ = 1;
    size_t pass_ = 0, i_ = 0;  // the first pass finds the peak, the second scales
};

// Perceived loudness of a clip: the signal is K-weighted (the shelving and high-pass filters of
// broadcast loudness metering), then the loudest 100 ms window's mean square is taken, in dB
// (0 dB is a full-scale K-weighted sine). Short clips are measured over their whole length.
[[nodiscard]] float loudnessDb(const std::vector<float>& s, int rate);
[[nodiscard]] float peakOf(const std::vector<float>& s);

}  // namespace nockout::synth
