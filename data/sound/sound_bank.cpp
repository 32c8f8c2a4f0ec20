#include "data/sound/sound_bank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <string>

namespace nockout {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr int kFxRate = 44100;
constexpr int kMusicRate = 16000;  // loops of pads, bass and tunes: plenty, and quick to make

// A tiny deterministic noise source: the same clip every run.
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
    Buffer(int r, float seconds) : rate(r), s(static_cast<size_t>(seconds * r), 0.0f) {}
    [[nodiscard]] int frames() const { return static_cast<int>(s.size()); }
};

// sin(2 pi phase) for phase in [0, 1): a corrected parabola, within 0.1 % and no libm call.
float fastSine(float phase) {
    float x = phase < 0.5f ? phase : phase - 1.0f;
    float y = 8.0f * x - 16.0f * x * std::fabs(x);
    return 0.225f * (y * std::fabs(y) - y) + y;
}

float wave(Wave w, float phase) {  // phase in [0, 1)
    switch (w) {
        case Wave::Sine: return fastSine(phase);
        case Wave::Triangle: return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
        case Wave::Square: return phase < 0.5f ? 0.7f : -0.7f;
        case Wave::Saw: return 2.0f * phase - 1.0f;
    }
    return 0;
}

// A tone from f0 to f1 (exponential glide) with an attack and an exponential decay.
// Sines use a recursive oscillator: a rotation per sample instead of a sin() call.
void tone(Buffer& b, float start, float dur, float f0, float f1, float amp, Wave w, float attack, float decay,
          float vibratoHz = 0, float vibratoDepth = 0) {
    int a = static_cast<int>(start * b.rate), n = static_cast<int>(dur * b.rate);
    n = std::min(n, b.frames() - a);
    if (n <= 0 || a < 0) return;
    float phase = 0;
    const float atk = std::max(1.0f, attack * b.rate), invAtk = 1.0f / atk, invRate = 1.0f / b.rate;
    const float dk = decay > 0 ? std::exp(-1.0f / (decay * b.rate)) : 1.0f;
    float env = 1.0f;
    const bool glide = f0 != f1;
    const float ratio = glide ? std::pow(f1 / f0, 1.0f / n) : 1.0f;
    float f = f0;
    // Recursive sine state for the steady case.
    const bool fastSine = w == Wave::Sine && !glide && vibratoDepth == 0;
    const float k = 2.0f * std::cos(kTwoPi * f0 / b.rate);
    float y1 = std::sin(-kTwoPi * f0 / b.rate), y2 = std::sin(-2.0f * kTwoPi * f0 / b.rate);
    const float release = std::min(0.01f * b.rate, n * 0.2f);
    // The vibrato's slow sine, by rotation.
    const float lc = std::cos(kTwoPi * vibratoHz / b.rate), ls = std::sin(kTwoPi * vibratoHz / b.rate);
    float lx = 1, ly = 0;
    for (int i = 0; i < n; ++i) {
        float v;
        if (fastSine) {
            v = k * y1 - y2;
            y2 = y1;
            y1 = v;
        } else {
            float fm = f;
            if (vibratoDepth > 0) {
                float nx = lx * lc - ly * ls;
                ly = ly * lc + lx * ls;
                lx = nx;
                fm = f * (1.0f + vibratoDepth * ly);
            }
            phase += fm * invRate;
            if (phase >= 1.0f) phase -= 1.0f;
            v = wave(w, phase);
            f *= ratio;
        }
        float e = i < atk ? env * (i * invAtk) : env;
        if (n - i < release) e *= (n - i) / release;  // no click at the end
        b.s[a + i] += v * amp * e;
        env *= dk;
    }
}

// Noise through a one-pole low-pass (cutoff gliding from c0 to c1, 0..1) minus its own low end
// when highpass is set.
void noise(Buffer& b, float start, float dur, float amp, float c0, float c1, float attack, float decay,
           uint32_t seed, bool highpass = false) {
    int a = static_cast<int>(start * b.rate), n = static_cast<int>(dur * b.rate);
    n = std::min(n, b.frames() - a);
    if (n <= 0 || a < 0) return;
    Noise rnd(seed);
    float lp = 0, lp2 = 0, env = 1;
    const float atk = std::max(1.0f, attack * b.rate);
    const float dk = decay > 0 ? std::exp(-1.0f / (decay * b.rate)) : 1.0f;
    for (int i = 0; i < n; ++i) {
        float c = c0 + (c1 - c0) * i / n;
        lp += c * (rnd.next() - lp);
        lp2 += 0.02f * (lp - lp2);
        float v = highpass ? lp - lp2 : lp;
        float e = env * std::min(1.0f, i / atk);
        if (n - i < 64) e *= (n - i) / 64.0f;
        b.s[a + i] += v * amp * e;
        env *= dk;
    }
}

// A plucked string (Karplus-Strong): the twang of a bow.
void pluck(Buffer& b, float start, float dur, float freq, float amp, float damping, uint32_t seed) {
    int a = static_cast<int>(start * b.rate), n = static_cast<int>(dur * b.rate);
    n = std::min(n, b.frames() - a);
    int period = std::max(2, static_cast<int>(b.rate / freq));
    if (n <= 0) return;
    std::vector<float> line(period);
    Noise rnd(seed);
    for (float& v : line) v = rnd.next();
    for (int i = 0; i < n; ++i) {
        int j = i % period;
        float next = line[(j + 1) % period];
        float out = line[j];
        line[j] = damping * 0.5f * (out + next);
        float e = n - i < 128 ? (n - i) / 128.0f : 1.0f;
        b.s[a + i] += out * amp * e;
    }
}

void normalise(Buffer& b, float peak) {
    float m = 0;
    for (float v : b.s) m = std::max(m, std::fabs(v));
    if (m < 1e-6f) return;
    float k = peak / m;
    for (float& v : b.s) v *= k;
}

nk::ClipRef finish(Buffer&& b, std::string name, float peak = 0.9f) {
    normalise(b, peak);
    auto c = std::make_shared<nk::AudioClip>();
    c->name = std::move(name);
    c->sampleRate = b.rate;
    c->samples = std::move(b.s);
    return c;
}

float midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// --- the effects ---

nk::ClipRef Click() {
    Buffer b(kFxRate, 0.07f);
    tone(b, 0, 0.06f, 1800, 1200, 0.8f, Wave::Sine, 0.001f, 0.012f);
    tone(b, 0, 0.05f, 3600, 3000, 0.25f, Wave::Sine, 0.0005f, 0.006f);
    noise(b, 0, 0.012f, 0.3f, 0.9f, 0.6f, 0.0005f, 0.003f, 11, true);
    return finish(std::move(b), "fx_click", 0.7f);
}

nk::ClipRef Shot() {
    Buffer b(kFxRate, 0.45f);
    pluck(b, 0, 0.4f, 165, 0.8f, 0.996f, 21);
    pluck(b, 0, 0.3f, 330, 0.3f, 0.99f, 22);
    noise(b, 0.01f, 0.3f, 0.7f, 0.05f, 0.35f, 0.03f, 0.08f, 23);  // the arrow leaving, a rising whoosh
    return finish(std::move(b), "fx_shot");
}

nk::ClipRef PhaseOut() {
    Buffer b(kFxRate, 0.6f);
    tone(b, 0, 0.55f, 260, 1600, 0.5f, Wave::Triangle, 0.02f, 0.3f, 18, 0.04f);
    tone(b, 0.05f, 0.5f, 520, 3200, 0.2f, Wave::Sine, 0.02f, 0.2f);
    noise(b, 0, 0.55f, 0.35f, 0.05f, 0.6f, 0.1f, 0.25f, 31, true);
    return finish(std::move(b), "fx_phase_out");
}

nk::ClipRef PhaseIn() {
    Buffer b(kFxRate, 0.55f);
    tone(b, 0, 0.5f, 1600, 300, 0.5f, Wave::Triangle, 0.005f, 0.25f, 18, 0.04f);
    for (int i = 0; i < 4; ++i) tone(b, 0.25f + i * 0.05f, 0.2f, midi(84 + i * 4), midi(84 + i * 4), 0.15f, Wave::Sine, 0.002f, 0.06f);
    noise(b, 0, 0.3f, 0.3f, 0.6f, 0.05f, 0.005f, 0.1f, 32, true);
    return finish(std::move(b), "fx_phase_in");
}

nk::ClipRef Win() {
    Buffer b(kFxRate, 1.7f);
    const float notes[] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i) {
        float t = i * 0.13f;
        tone(b, t, 0.5f, midi(notes[i]), midi(notes[i]), 0.35f, Wave::Square, 0.005f, 0.18f);
        tone(b, t, 0.5f, midi(notes[i] + 12), midi(notes[i] + 12), 0.15f, Wave::Triangle, 0.005f, 0.2f);
    }
    // The held chord at the end.
    for (float n : {72.0f, 76.0f, 79.0f, 84.0f}) tone(b, 0.55f, 1.1f, midi(n), midi(n), 0.22f, Wave::Triangle, 0.01f, 0.5f, 5, 0.006f);
    noise(b, 0.55f, 0.4f, 0.25f, 0.9f, 0.7f, 0.002f, 0.12f, 41, true);  // a cymbal
    return finish(std::move(b), "fx_win");
}

nk::ClipRef Presentation() {
    Buffer b(kFxRate, 0.8f);
    tone(b, 0, 0.5f, 120, 45, 0.9f, Wave::Sine, 0.002f, 0.15f);  // the landing thump
    noise(b, 0, 0.25f, 0.5f, 0.3f, 0.05f, 0.001f, 0.06f, 51);
    tone(b, 0.05f, 0.7f, midi(67), midi(67), 0.2f, Wave::Triangle, 0.01f, 0.25f);
    tone(b, 0.12f, 0.65f, midi(74), midi(74), 0.18f, Wave::Triangle, 0.01f, 0.25f);
    return finish(std::move(b), "fx_presentation");
}

nk::ClipRef Shield() {
    Buffer b(kFxRate, 0.8f);
    for (float n : {62.0f, 69.0f, 74.0f})
        tone(b, 0, 0.75f, midi(n - 5), midi(n), 0.25f, Wave::Triangle, 0.04f, 0.35f, 7, 0.01f);
    tone(b, 0, 0.75f, midi(86), midi(86), 0.08f, Wave::Sine, 0.05f, 0.3f, 11, 0.01f);
    noise(b, 0, 0.5f, 0.15f, 0.2f, 0.5f, 0.1f, 0.2f, 61, true);
    return finish(std::move(b), "fx_shield");
}

nk::ClipRef Lose() {
    Buffer b(kFxRate, 1.8f);
    const float notes[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i)
        tone(b, i * 0.38f, 0.36f, midi(notes[i]), midi(notes[i]), 0.4f, Wave::Triangle, 0.01f, 0.3f, 5, 0.01f);
    tone(b, 1.14f, 0.65f, midi(64), midi(63), 0.45f, Wave::Triangle, 0.01f, 0.5f, 6, 0.025f);
    tone(b, 1.14f, 0.65f, midi(40), midi(39), 0.3f, Wave::Sine, 0.01f, 0.5f);
    return finish(std::move(b), "fx_lose");
}

nk::ClipRef Restore() {
    Buffer b(kFxRate, 0.9f);
    const float notes[] = {72, 74, 76, 79, 81, 84};
    for (int i = 0; i < 6; ++i) {
        float t = i * 0.06f;
        tone(b, t, 0.45f, midi(notes[i]), midi(notes[i]), 0.3f, Wave::Sine, 0.002f, 0.15f);
        tone(b, t, 0.3f, midi(notes[i] + 12), midi(notes[i] + 12), 0.1f, Wave::Sine, 0.002f, 0.08f);
    }
    noise(b, 0, 0.6f, 0.1f, 0.8f, 0.9f, 0.05f, 0.2f, 81, true);
    return finish(std::move(b), "fx_restore", 0.8f);
}

nk::ClipRef Draw() {
    Buffer b(kFxRate, 0.5f);
    // The creak of wood and string under tension: a rough low tone rising, and friction.
    tone(b, 0, 0.45f, 70, 110, 0.4f, Wave::Saw, 0.05f, 0.0f, 31, 0.08f);
    noise(b, 0, 0.45f, 0.5f, 0.05f, 0.15f, 0.08f, 0.0f, 91);
    tone(b, 0.02f, 0.4f, 900, 1300, 0.06f, Wave::Sine, 0.1f, 0.3f, 40, 0.05f);
    return finish(std::move(b), "fx_draw", 0.6f);
}

nk::ClipRef HeadHit() {
    Buffer b(kFxRate, 0.4f);
    noise(b, 0, 0.06f, 0.9f, 0.9f, 0.5f, 0.0005f, 0.015f, 101, true);  // the crack
    tone(b, 0, 0.3f, 420, 260, 0.6f, Wave::Sine, 0.001f, 0.06f);        // a hollow knock
    tone(b, 0, 0.35f, 140, 60, 0.7f, Wave::Sine, 0.001f, 0.1f);
    return finish(std::move(b), "fx_head_hit");
}

nk::ClipRef BodyHit() {
    Buffer b(kFxRate, 0.3f);
    noise(b, 0, 0.12f, 0.8f, 0.25f, 0.05f, 0.001f, 0.03f, 111);
    tone(b, 0, 0.25f, 110, 55, 0.9f, Wave::Sine, 0.001f, 0.07f);
    return finish(std::move(b), "fx_body_hit");
}

nk::ClipRef GroundHit() {
    Buffer b(kFxRate, 0.45f);
    noise(b, 0, 0.1f, 0.7f, 0.4f, 0.08f, 0.0005f, 0.025f, 121);
    tone(b, 0, 0.15f, 240, 120, 0.6f, Wave::Sine, 0.001f, 0.04f);
    // The shaft quivering where it stuck.
    tone(b, 0.02f, 0.4f, 310, 300, 0.25f, Wave::Triangle, 0.005f, 0.12f, 38, 0.05f);
    return finish(std::move(b), "fx_ground_hit");
}

nk::ClipRef Death() {
    Buffer b(kFxRate, 1.0f);
    tone(b, 0, 0.7f, 230, 80, 0.45f, Wave::Saw, 0.01f, 0.35f, 7, 0.03f);
    tone(b, 0, 0.7f, 115, 40, 0.35f, Wave::Triangle, 0.01f, 0.35f);
    noise(b, 0.55f, 0.4f, 0.8f, 0.3f, 0.04f, 0.001f, 0.08f, 131);  // the fall
    tone(b, 0.55f, 0.4f, 90, 40, 0.8f, Wave::Sine, 0.001f, 0.1f);
    return finish(std::move(b), "fx_death");
}

// --- music ---

struct Mood {
    float bpm;
    int root;                 // midi note of the key
    std::vector<int> scale;   // semitones from the root
    int progression[4];       // scale degrees of the four bars' chords
    Wave pad, lead;
    float leadDensity;        // share of eighth notes that sound
    bool drums;               // the second layer drives with a beat
    float swing;              // vibrato depth of the pads
};

Mood MoodFor(int world) {
    static const std::vector<int> major{0, 2, 4, 5, 7, 9, 11}, minor{0, 2, 3, 5, 7, 8, 10},
        dorian{0, 2, 3, 5, 7, 9, 10}, phrygianDom{0, 1, 4, 5, 7, 8, 10}, lydian{0, 2, 4, 6, 7, 9, 11},
        harmonic{0, 2, 3, 5, 7, 8, 11};
    switch (world) {
        case 0: return {112, 60, major, {0, 4, 5, 3}, Wave::Triangle, Wave::Square, 0.7f, true, 0.004f};      // green vale: bright
        case 1: return {96, 64, phrygianDom, {0, 1, 0, 6}, Wave::Saw, Wave::Triangle, 0.55f, true, 0.012f};  // dunes: exotic drone
        case 2: return {78, 62, dorian, {0, 3, 6, 4}, Wave::Sine, Wave::Sine, 0.35f, false, 0.006f};         // frost: sparse bells
        case 3: return {90, 57, minor, {0, 5, 3, 4}, Wave::Saw, Wave::Triangle, 0.5f, true, 0.01f};          // ember marsh: brooding
        case 4: return {104, 55, harmonic, {0, 5, 1, 4}, Wave::Saw, Wave::Square, 0.6f, true, 0.015f};       // shadow keep: tense
        case 5: return {120, 65, lydian, {0, 1, 4, 5}, Wave::Triangle, Wave::Sine, 0.65f, false, 0.005f};    // sky: airy
        default: break;
    }
    // Further worlds: a mood from the id.
    const std::vector<int>* scales[] = {&major, &minor, &dorian, &phrygianDom, &lydian, &harmonic};
    Mood m = MoodFor(world % 6);
    m.scale = *scales[(world * 7 + 3) % 6];
    m.root = 55 + (world * 5) % 12;
    m.bpm = 84.0f + static_cast<float>((world * 13) % 40);
    return m;
}

int noteOf(const Mood& m, int degree, int octave) {
    int n = static_cast<int>(m.scale.size());
    int d = ((degree % n) + n) % n;
    int oct = octave + (degree < 0 ? (degree - n + 1) / n : degree / n);
    return m.root + m.scale[d] + 12 * oct;
}

nk::ClipRef MakeMusic(int world, int track) {
    const Mood m = MoodFor(world);
    const float beat = 60.0f / m.bpm, bar = beat * 4;
    const int bars = 4;
    Buffer b(kMusicRate, bar * bars);
    Noise rnd(static_cast<uint32_t>(world * 977 + track * 131 + 7));
    for (int i = 0; i < bars; ++i) {
        const float t0 = i * bar;
        const int deg = m.progression[i];
        if (track == 0) {
            // Main: a pad chord held through the bar and a bass on the beats.
            for (int k = 0; k < 3; ++k) {
                float f = midi(static_cast<float>(noteOf(m, deg + 2 * k, 0)));
                tone(b, t0, bar, f, f, 0.16f, m.pad, bar * 0.25f, bar * 0.9f, 4.5f, m.swing);
            }
            float fb = midi(static_cast<float>(noteOf(m, deg, -2)));
            for (int q = 0; q < 4; ++q)
                tone(b, t0 + q * beat, beat * 0.9f, fb, fb, q == 0 ? 0.5f : 0.35f, Wave::Triangle, 0.005f, beat * 0.5f);
        } else {
            // Second layer: a melody over the chord tones and, for the driving moods, a beat.
            for (int e = 0; e < 8; ++e) {
                float r = (rnd.next() + 1) * 0.5f;
                if (r > m.leadDensity && e % 4 != 0) continue;
                int step = static_cast<int>((rnd.next() + 1) * 3.5f);
                int n = noteOf(m, deg + step, 1);
                float f = midi(static_cast<float>(n));
                tone(b, t0 + e * beat * 0.5f, beat * 0.48f, f, f, 0.22f, m.lead, 0.004f, beat * 0.3f);
            }
            if (m.drums) {
                for (int q = 0; q < 4; ++q) {
                    float t = t0 + q * beat;
                    if (q % 2 == 0) tone(b, t, 0.2f, 140, 45, 0.7f, Wave::Sine, 0.001f, 0.06f);     // kick
                    else noise(b, t, 0.15f, 0.45f, 0.7f, 0.4f, 0.001f, 0.04f, 200 + q + i * 4, true);  // snare
                    noise(b, t + beat * 0.5f, 0.05f, 0.2f, 0.95f, 0.9f, 0.0005f, 0.01f, 300 + q + i * 4, true);  // hat
                }
            } else {
                // A soft shimmer on the off beats.
                for (int q = 0; q < 4; ++q) {
                    float f = midi(static_cast<float>(noteOf(m, deg + 4, 2)));
                    tone(b, t0 + (q + 0.5f) * beat, beat, f, f, 0.06f, Wave::Sine, 0.01f, beat * 0.4f);
                }
            }
        }
    }
    // Notes still ringing at the loop's end fade out over a few milliseconds: no click at the seam.
    return finish(std::move(b), "music_w" + std::to_string(world) + "_" + (track == 0 ? "main" : "sub"), 0.8f);
}

}  // namespace

const std::vector<nk::ClipRef>& EffectClips() {
    static const std::vector<nk::ClipRef> clips{Click(),   Shot(),    PhaseOut(), PhaseIn(), Win(),
                                                Presentation(), Shield(), Lose(), Restore(), Draw(),
                                                HeadHit(), BodyHit(), GroundHit(), Death()};
    return clips;
}

nk::ClipRef EffectClip(int index) {
    const auto& c = EffectClips();
    return index >= 0 && index < static_cast<int>(c.size()) ? c[index] : nullptr;
}

nk::ClipRef MusicClip(int world, int track) {
    static std::map<std::pair<int, int>, nk::ClipRef> made;
    world = std::max(0, world);
    track = track == 0 ? 0 : 1;
    auto key = std::make_pair(world, track);
    if (auto it = made.find(key); it != made.end()) return it->second;
    return made[key] = MakeMusic(world, track);
}

std::vector<nk::ClipRef> MusicTracks(int count, int track) {
    std::vector<nk::ClipRef> out;
    for (int w = 0; w < count; ++w) out.push_back(MusicClip(w, track));
    return out;
}

}  // namespace nockout
