/*
 * Computes sound sample by sample and shapes finished loops. tone, noise and pluck add straight
 * into a Buffer and stop at its end, while note and drum render into a scratch vector that
 * mixWrapped lays round the loop, so tails carry over to the start. LoopReverb, LoopDelay, Lowpass
 * and Normalise work in steps: Run takes a budget of samples, keeps its place between calls and
 * returns false when done. The lower-case functions of the same names run them to the end in one
 * go.
 */
#include "data/sound/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace nockout::synth {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// One cycle of a sine, read with linear interpolation: far cheaper than sin() per sample.
constexpr int kTableSize = 4096;
// The extra last entry gives index 4095 a right neighbour, so sine() interpolates without a wrap
// test. C++ makes the first call, which fills the static, thread-safe.
const std::array<float, kTableSize + 1>& sineTable() {
    static const std::array<float, kTableSize + 1> table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i) t[static_cast<size_t>(i)] = std::sin(kTwoPi * static_cast<float>(i) / kTableSize);
        return t;
    }();
    return table;
}

float wrap01(float p) { return p - std::floor(p); }

// The band-limiting correction of a saw or square at a jump (polynomial BLEP): without it the
// upper harmonics fold back as a harsh whine.
float polyBlep(float t, float dt) {
    // t is the phase and dt its step per sample, so just the samples next to the jump are bent.
    // With dt 0.01, phase 0.005 gives -0.25 and 0.995 gives 0.25; further away the result is 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float blepSaw(float t, float dt) { return 2.0f * t - 1.0f - polyBlep(t, dt); }
float blepSquare(float t, float dt) {
    float v = t < 0.5f ? 1.0f : -1.0f;
    // The rise at phase 0 is corrected by adding, the fall at 0.5 by subtracting, with the phase
    // shifted half a cycle so polyBlep sees that jump at its own zero.
    return v + polyBlep(t, dt) - polyBlep(wrap01(t + 0.5f), dt);
}

// The share of the distance to its input that a one-pole filter covers per sample: 1000 Hz at
// 44100 gives about 0.133. The clamp keeps it between 0 and 1, so the filter neither freezes nor
// overshoots.
float onePoleCoeff(float cutoff, int rate) {
    cutoff = std::clamp(cutoff, 20.0f, 0.45f * static_cast<float>(rate));
    return 1.0f - std::exp(-kTwoPi * cutoff / static_cast<float>(rate));
}

float softClip(float x) { return x / (1.0f + std::fabs(x)); }

float wave(Wave w, float phase) {
    switch (w) {
        case Wave::Sine: return sine(phase);
        case Wave::Triangle: return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
        case Wave::Square: return phase < 0.5f ? 0.7f : -0.7f;
        case Wave::Saw: return 2.0f * phase - 1.0f;
    }
    return 0;
}

// Times are in seconds from the key press, with the key up at hold. A key released during the
// attack fades from the level reached: attack 0.1 and hold 0.05 give 0.5, and halfway through the
// release 0.5 * 0.5 * 0.5 = 0.125.
float adsr(const Envelope& e, float t, float hold) {
    float level;
    if (t < e.attack) level = t / std::max(1e-4f, e.attack);
    else if (t < e.attack + e.decay) level = 1.0f - (1.0f - e.sustain) * (t - e.attack) / std::max(1e-4f, e.decay);
    else level = e.sustain;
    if (t <= hold) return level;
    // The release starts from where the key came up.
    float atRelease = adsr(e, hold, hold + 1.0f);
    float r = (t - hold) / std::max(1e-3f, e.release);
    return r >= 1.0f ? 0.0f : atRelease * (1.0f - r) * (1.0f - r);
}

}  // namespace

float midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// The phase is in cycles, not radians: 0.25 is the top of the wave.
float sine(float phase) {
    const auto& t = sineTable();
    float p = wrap01(phase) * kTableSize;
    int i = static_cast<int>(p);
    float f = p - static_cast<float>(i);
    return t[static_cast<size_t>(i)] + f * (t[static_cast<size_t>(i) + 1] - t[static_cast<size_t>(i)]);
}

// Adds to what b already holds. A tone running past the buffer is shortened, and one starting at a
// negative sample or past the end is dropped.
void tone(Buffer& b, float start, float dur, float f0, float f1, float amp, Wave w, float attack, float decay,
          float vibratoHz, float vibratoDepth) {
    int a = static_cast<int>(start * static_cast<float>(b.rate)), n = static_cast<int>(dur * static_cast<float>(b.rate));
    n = std::min(n, b.frames() - a);
    if (n <= 0 || a < 0) return;
    const float rate = static_cast<float>(b.rate);
    float phase = 0, vib = 0;
    const float atk = std::max(1.0f, attack * rate), invRate = 1.0f / rate;
    const float dk = decay > 0 ? std::exp(-1.0f / (decay * rate)) : 1.0f;
    float env = 1.0f;
    // An equal ratio per sample makes the glide sound even: 400 to 100 Hz passes 200 Hz halfway,
    // not 250. Both frequencies must be above zero.
    const float ratio = f0 != f1 ? std::pow(f1 / f0, 1.0f / static_cast<float>(n)) : 1.0f;
    float f = f0;
    const float release = std::min(0.01f * rate, static_cast<float>(n) * 0.2f);
    for (int i = 0; i < n; ++i) {
        float fm = f;
        if (vibratoDepth > 0) {
            vib += vibratoHz * invRate;
            fm = f * (1.0f + vibratoDepth * sine(vib));
        }
        phase = wrap01(phase + fm * invRate);
        float v = wave(w, phase);
        f *= ratio;
        // A decay, if set, already runs during the attack, so a slow attack peaks below amp.
        float e = static_cast<float>(i) < atk ? env * (static_cast<float>(i) / atk) : env;
        if (static_cast<float>(n - i) < release) e *= static_cast<float>(n - i) / release;  // no click at the end
        b.s[static_cast<size_t>(a + i)] += v * amp * e;
        env *= dk;
    }
}

// c0 and c1 are filter coefficients, not Hz: near 0 the noise is dull, at 1 it is unfiltered. The
// coefficient moves in a straight line from c0 to c1 over the burst.
void noise(Buffer& b, float start, float dur, float amp, float c0, float c1, float attack, float decay,
           uint32_t seed, bool highpass) {
    int a = static_cast<int>(start * static_cast<float>(b.rate)), n = static_cast<int>(dur * static_cast<float>(b.rate));
    n = std::min(n, b.frames() - a);
    if (n <= 0 || a < 0) return;
    const float rate = static_cast<float>(b.rate);
    Noise rnd(seed);
    float lp = 0, lp2 = 0, env = 1;
    const float atk = std::max(1.0f, attack * rate);
    const float dk = decay > 0 ? std::exp(-1.0f / (decay * rate)) : 1.0f;
    for (int i = 0; i < n; ++i) {
        float c = c0 + (c1 - c0) * static_cast<float>(i) / static_cast<float>(n);
        lp += c * (rnd.next() - lp);
        lp2 += 0.02f * (lp - lp2);
        // lp2 follows slowly and holds the lowest part; taking it away leaves noise without
        // rumble.
        float v = highpass ? lp - lp2 : lp;
        float e = env * std::min(1.0f, static_cast<float>(i) / atk);
        if (n - i < 64) e *= static_cast<float>(n - i) / 64.0f;
        b.s[static_cast<size_t>(a + i)] += v * amp * e;
        env *= dk;
    }
}

// A loop of noise one period long is read round and round, and each round averages neighbours, so
// the highs die first and a pitch remains. damping below 1 shortens the ring.
void pluck(Buffer& b, float start, float dur, float freq, float amp, float damping, uint32_t seed) {
    int a = static_cast<int>(start * static_cast<float>(b.rate)), n = static_cast<int>(dur * static_cast<float>(b.rate));
    n = std::min(n, b.frames() - a);
    // Cut to whole samples: 440 Hz at 44100 gives a line of 100. Two is the least that gives a
    // sample a neighbour.
    int period = std::max(2, static_cast<int>(static_cast<float>(b.rate) / freq));
    if (n <= 0 || a < 0) return;
    std::vector<float> line(static_cast<size_t>(period));
    Noise rnd(seed);
    for (float& v : line) v = rnd.next();
    for (int i = 0; i < n; ++i) {
        size_t j = static_cast<size_t>(i % period);
        // After the last entry comes line[0], already rewritten this round, which is the value
        // played next.
        float next = line[(j + 1) % static_cast<size_t>(period)];
        float out = line[j];
        line[j] = damping * 0.5f * (out + next);
        float e = n - i < 128 ? static_cast<float>(n - i) / 128.0f : 1.0f;
        b.s[static_cast<size_t>(a + i)] += out * amp * e;
    }
}

// Rendered apart from b so that the release can run past the loop's end; renderNote has already
// applied amp.
void note(Buffer& b, const Voice& v, float start, float hold, float freq, float amp) {
    std::vector<float> made;
    const uint32_t seed = static_cast<uint32_t>(freq * 1000.0f) + static_cast<uint32_t>(std::lround(start * static_cast<float>(b.rate)));
    renderNote(made, v, b.rate, hold, freq, amp, seed);
    mixWrapped(b, start, made, 1.0f);
}

void mixWrapped(Buffer& b, float start, const std::vector<float>& src, float gain) {
    const long n = b.frames();
    if (n == 0 || src.empty()) return;
    long at = std::lround(start * static_cast<float>(b.rate)) % n;
    // The remainder keeps the sign of a negative start: with 44100 frames, -4410 becomes 39690.
    if (at < 0) at += n;
    for (float v : src) {
        b.s[static_cast<size_t>(at)] += v * gain;
        if (++at == n) at = 0;
    }
}

// Replaces the contents of out, which stays empty for a length or frequency of zero or less. hold
// excludes the release, which is added to the length.
void renderNote(std::vector<float>& out, const Voice& v, int sampleRate, float hold, float freq, float amp, uint32_t seed) {
    out.clear();
    const float rate = static_cast<float>(sampleRate);
    const float length = hold + v.env.release;
    const int n = static_cast<int>(length * rate);
    if (n <= 0 || freq <= 0) return;
    out.reserve(static_cast<size_t>(n));
    const float dt = freq / rate;
    float p1 = 0.0f, p2 = 0.37f, p3 = 0.71f, pm = 0.0f, vib = 0.0f;
    float lpA = 0, lpB = 0;
    float coeff = onePoleCoeff(v.cutoff, sampleRate);
    Noise rnd(seed);

    // The plucked string keeps its own delay line.
    std::vector<float> line;
    if (v.timbre == Timbre::Pluck) {
        line.resize(static_cast<size_t>(std::max(2.0f, rate / freq)));
        float lp = 0;
        for (float& s : line) {
            lp += 0.6f * (rnd.next() - lp);  // a softer pick than white noise
            s = lp;
        }
    }
    size_t li = 0;

    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float e = adsr(v.env, t, hold);
        // The level is also 0 on the first sample of an attack, so the test on t keeps the note
        // from ending before it has begun.
        if (e <= 0.0f && t > hold) break;
        // Vibrato comes in gently after the attack, as a player's would.
        float f = dt;
        if (v.vibrato > 0) {
            vib += v.vibratoHz / rate;
            // No vibrato for 0.15 s, then full depth a third of a second later; at 0.35 s it is at
            // 0.6.
            float depth = v.vibrato * std::min(1.0f, std::max(0.0f, t - 0.15f) * 3.0f);
            f = dt * (1.0f + depth * sine(vib));
        }
        float s = 0.0f;
        switch (v.timbre) {
            case Timbre::SoftSaw: {
                p1 = wrap01(p1 + f * (1.0f - v.detune));
                p2 = wrap01(p2 + f * (1.0f + v.detune));
                s = 0.5f * (blepSaw(p1, f) + blepSaw(p2, f));
                // The filter opens at twice the cutoff and settles at 0.6 of it, a bright attack
                // that mellows. Updating every 32 samples saves two exponentials on the others.
                if ((i & 31) == 0) coeff = onePoleCoeff(v.cutoff * (0.6f + 1.4f * std::exp(-t * 6.0f)), sampleRate);
                break;
            }
            case Timbre::Strings: {
                p1 = wrap01(p1 + f * (1.0f - v.detune));
                p2 = wrap01(p2 + f);
                p3 = wrap01(p3 + f * (1.0f + v.detune));
                s = 0.33f * (blepSaw(p1, f) + blepSaw(p2, f) + blepSaw(p3, f));
                break;
            }
            case Timbre::Square: {
                p1 = wrap01(p1 + f);
                p2 = wrap01(p2 + f * (1.0f + v.detune));
                s = 0.5f * (blepSquare(p1, f) + blepSquare(p2, f * (1.0f + v.detune)));
                if ((i & 31) == 0) coeff = onePoleCoeff(v.cutoff * (0.7f + 0.8f * std::exp(-t * 8.0f)), sampleRate);
                break;
            }
            case Timbre::Flute: {
                p1 = wrap01(p1 + f);
                // Overtones are whole multiples of p1, so when p1 wraps from 1 to 0 they finish a
                // whole cycle too and do not click.
                s = sine(p1) + 0.12f * sine(2.0f * p1) + 0.04f * sine(3.0f * p1);
                s += rnd.next() * 0.06f * std::exp(-t * 10.0f) + rnd.next() * 0.015f;  // breath
                break;
            }
            case Timbre::Organ: {
                p1 = wrap01(p1 + f);
                p2 = wrap01(p2 + f * (1.0f + v.detune));
                s = 0.5f * (sine(p1) + sine(p2)) + 0.45f * sine(2.0f * p1) + 0.22f * sine(3.0f * p1) +
                    0.1f * sine(4.0f * p2);
                s *= 0.6f;
                break;
            }
            case Timbre::Bell: {
                p1 = wrap01(p1 + f);
                // The modulator has its own phase because 3.5 is not whole: sine(3.5 * p1) would
                // jump when p1 wraps.
                pm = wrap01(pm + f * 3.5f);
                float index = 2.2f * std::exp(-t * 5.0f) + 0.25f;
                s = sine(p1 + index * sine(pm) * 0.16f);
                s += 0.25f * sine(2.0f * p1) * std::exp(-t * 2.0f);
                break;
            }
            case Timbre::Pluck: {
                const size_t len = line.size();
                float out = line[li];
                size_t nx = li + 1 == len ? 0 : li + 1;
                // Each round loses at least 0.4 percent, and high notes make more rounds a second,
                // so they fade sooner. The line's length sets the pitch, so vibrato does not reach
                // this timbre.
                line[li] = 0.996f * 0.5f * (out + line[nx]);
                li = nx;
                s = out;
                break;
            }
            case Timbre::Bass: {
                p1 = wrap01(p1 + f);
                float tri = 4.0f * std::fabs(p1 - 0.5f) - 1.0f;
                s = softClip(1.6f * (sine(p1) + 0.35f * tri + 0.2f * sine(2.0f * p1)));
                break;
            }
        }
        if (v.timbre == Timbre::SoftSaw || v.timbre == Timbre::Strings || v.timbre == Timbre::Square) {
            lpA += coeff * (s - lpA);
            lpB += coeff * (lpA - lpB);
            s = lpB;
        }
        out.push_back(s * e * amp);
    }
}

void drum(Buffer& b, Drum d, float start, float amp, uint32_t seed, float pitch) {
    std::vector<float> made;
    renderDrum(made, d, b.rate, amp, seed, pitch);
    mixWrapped(b, start, made, 1.0f);
}

// Replaces the contents of out with one hit. pitch scales the tuned parts and leaves the noise
// alone, so Hat, OpenHat and Shaker ignore it.
void renderDrum(std::vector<float>& out, Drum d, int sampleRate, float amp, uint32_t seed, float pitch) {
    out.clear();
    const float rate = static_cast<float>(sampleRate);
    Noise rnd(seed);
    float len = 0.3f;
    switch (d) {
        case Drum::Kick: len = 0.35f; break;
        case Drum::Snare: len = 0.3f; break;
        case Drum::Hat: len = 0.06f; break;
        case Drum::OpenHat: len = 0.3f; break;
        case Drum::Shaker: len = 0.12f; break;
        case Drum::Tom: len = 0.45f; break;
        case Drum::Rim: len = 0.08f; break;
        case Drum::FrameDrum: len = 0.5f; break;
    }
    const int n = static_cast<int>(len * rate);
    float phase = 0, lp = 0, lp2 = 0, bp = 0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / rate;
        float s = 0;
        const float w = rnd.next();
        switch (d) {
            case Drum::Kick: {
                // The pitch drops from 155 Hz towards 45, passing about 72 at 0.05 s; that fall
                // makes the thump.
                float f = (45.0f + 110.0f * std::exp(-t * 28.0f)) * pitch;
                phase = wrap01(phase + f / rate);
                s = sine(phase) * std::exp(-t * 9.0f) + w * 0.25f * std::exp(-t * 300.0f);
                break;
            }
            case Drum::Snare: {
                float f = 185.0f * pitch;
                phase = wrap01(phase + f / rate);
                lp += 0.5f * (w - lp);
                lp2 += 0.05f * (lp - lp2);
                s = 0.45f * sine(phase) * std::exp(-t * 30.0f) + 0.7f * (lp - lp2) * std::exp(-t * 16.0f);
                break;
            }
            case Drum::Hat:
            case Drum::OpenHat: {
                lp += 0.7f * (w - lp);
                lp2 += 0.3f * (lp - lp2);
                // At 0.05 s the closed hat is down to about 0.03 of its level, the open one to
                // 0.55.
                float decay = d == Drum::Hat ? 70.0f : 12.0f;
                s = 0.5f * (lp - lp2) * std::exp(-t * decay);  // the hiss without its top: no sizzle
                break;
            }
            case Drum::Shaker: {
                lp += 0.45f * (w - lp);
                lp2 += 0.12f * (lp - lp2);
                float env = std::min(1.0f, t * 150.0f) * std::exp(-t * 35.0f);
                s = 0.6f * (lp - lp2) * env;
                break;
            }
            case Drum::Tom: {
                float f = (90.0f + 50.0f * std::exp(-t * 12.0f)) * pitch;
                phase = wrap01(phase + f / rate);
                s = sine(phase) * std::exp(-t * 7.0f) + w * 0.1f * std::exp(-t * 80.0f);
                break;
            }
            case Drum::Rim: {
                phase = wrap01(phase + 820.0f * pitch / rate);
                bp += 0.3f * (w - bp);
                s = (0.6f * sine(phase) + 0.4f * bp) * std::exp(-t * 60.0f);
                break;
            }
            case Drum::FrameDrum: {
                float f = (68.0f + 40.0f * std::exp(-t * 20.0f)) * pitch;
                phase = wrap01(phase + f / rate);
                lp += 0.25f * (w - lp);
                s = sine(phase) * std::exp(-t * 6.0f) + 0.5f * lp * std::exp(-t * 40.0f);
                break;
            }
        }
        out.push_back(s * amp);
    }
}

// dry must be at least as long as send, because Run writes it at send's positions. An empty send
// counts as done, and no delay lines are made.
LoopReverb::LoopReverb(std::vector<float>& dry, const std::vector<float>& send, int rate, float size, float damp,
                       float wet)
    : dry_(dry), send_(send), damp_(damp), wet_(wet) {
    if (send.empty()) {
        pass_ = 2;
        return;
    }
    // The lengths below are samples at 44100 Hz: at 22050 and size 1 the line of 1116 becomes 558.
    const float scale = static_cast<float>(rate) / 44100.0f * size;
    const int combLen[4] = {1116, 1188, 1277, 1356};
    const int allLen[2] = {556, 441};
    combs_.resize(4);
    alls_.resize(2);
    for (int c = 0; c < 4; ++c) combs_[static_cast<size_t>(c)].assign(static_cast<size_t>(std::max(8.0f, combLen[c] * scale)), 0.0f);
    for (int a = 0; a < 2; ++a) alls_[static_cast<size_t>(a)].assign(static_cast<size_t>(std::max(8.0f, allLen[a] * scale)), 0.0f);
}

// Handles at most the given number of samples and returns whether work is left. The filter state
// stays in members, so small steps give the same sound as one large one.
bool LoopReverb::Run(size_t samples) {
    const float damp = damp_, wet = wet_;
    const float feedback = 0.78f;
    const size_t n = send_.size();
    // Two passes over the loop: the first fills the room, the second is what is heard, so the
    // tail at the end carries on exactly into the start.
    while (pass_ < 2 && samples > 0) {
        // Taking the minimum before adding keeps a budget of SIZE_MAX from overflowing, and stops
        // the step at the loop's end, where the pass changes.
        const size_t end = i_ + std::min(samples, n - i_);
        samples -= end - i_;
        for (size_t i = i_; i < end; ++i) {
            // Headroom for the combs: feedback of 0.78 lets a steady input build up by 1 / 0.22,
            // about 4.5, so an input of 1 reaches about 3.6 over the four.
            const float x = send_[i] * 0.2f;
            float out = 0;
            for (int c = 0; c < 4; ++c) {
                auto& line = combs_[static_cast<size_t>(c)];
                float y = line[ci_[c]];
                // A low-pass inside the feedback: a higher damp dulls each repeat more. For damp
                // from 0 up to 1 it adds no gain, so the tail dies out.
                store_[c] = y * (1.0f - damp) + store_[c] * damp;
                line[ci_[c]] = x + store_[c] * feedback;
                if (++ci_[c] == line.size()) ci_[c] = 0;
                out += y;
            }
            for (int a = 0; a < 2; ++a) {
                auto& line = alls_[static_cast<size_t>(a)];
                float bo = line[ai_[a]];
                line[ai_[a]] = out + bo * 0.5f;
                out = bo - out;
                if (++ai_[a] == line.size()) ai_[a] = 0;
            }
            if (pass_ == 1) dry_[i] += out * wet;
        }
        i_ = end;
        if (i_ == n) {
            i_ = 0;
            ++pass_;
        }
    }
    return pass_ < 2;
}

void loopReverb(std::vector<float>& dry, const std::vector<float>& send, int rate, float size, float damp,
                float wet) {
    LoopReverb r(dry, send, rate, size, damp, wet);
    while (r.Run(SIZE_MAX)) {
    }
}

LoopDelay::LoopDelay(std::vector<float>& out, const std::vector<float>& send, int rate, float seconds, float feedback,
                     float wet)
    : out_(out), send_(send), feedback_(feedback), wet_(wet) {
    if (send.empty()) {
        pass_ = 3;
        return;
    }
    // Half a second at 44100 makes a line of 22050; at least one entry is kept so that indexing
    // works.
    line_.assign(static_cast<size_t>(std::max(1.0f, seconds * static_cast<float>(rate))), 0.0f);
}

// Goes round the loop three times and is heard on the third, so echoes begun up to two rounds
// earlier sound from the first sample on.
bool LoopDelay::Run(size_t samples) {
    const size_t n = send_.size(), len = line_.size();
    const float feedback = feedback_, wet = wet_;
    size_t j = j_;
    float lp = lp_;
    while (pass_ < 3 && samples > 0) {
        const size_t end = i_ + std::min(samples, n - i_);
        samples -= end - i_;
        for (size_t i = i_; i < end; ++i) {
            // Read before it is overwritten, so y went in one full line ago. The first echo comes
            // back unfiltered, because lp enters through the feedback.
            float y = line_[j];
            lp += 0.35f * (y - lp);  // each echo a little darker
            line_[j] = send_[i] + lp * feedback;
            if (++j == len) j = 0;
            if (pass_ == 2) out_[i] += y * wet;
        }
        i_ = end;
        if (i_ == n) {
            i_ = 0;
            ++pass_;
        }
    }
    j_ = j;
    lp_ = lp;
    return pass_ < 3;
}

void loopDelay(std::vector<float>& out, const std::vector<float>& send, int rate, float seconds, float feedback,
               float wet) {
    LoopDelay d(out, send, rate, seconds, feedback, wet);
    while (d.Run(SIZE_MAX)) {
    }
}

Lowpass::Lowpass(std::vector<float>& s, int rate, float cutoff) : s_(s), c_(onePoleCoeff(cutoff, rate)) {
    if (s.empty()) pass_ = 2;
}

bool Lowpass::Run(size_t samples) {
    const float c = c_;
    const size_t n = s_.size();
    float y = y_;
    // Start from the loop's last value so the filter is continuous across the seam.
    while (pass_ < 2 && samples > 0) {
        const size_t end = i_ + std::min(samples, n - i_);
        samples -= end - i_;
        for (size_t i = i_; i < end; ++i) {
            float& v = s_[i];
            y += c * (v - y);
            // The first pass just settles y; writing then too would filter the sound twice.
            if (pass_ == 1) v = y;
        }
        i_ = end;
        if (i_ == n) {
            i_ = 0;
            ++pass_;
        }
    }
    y_ = y;
    return pass_ < 2;
}

void lowpass(std::vector<float>& s, int rate, float cutoff) {
    Lowpass l(s, rate, cutoff);
    while (l.Run(SIZE_MAX)) {
    }
}

// The first pass finds the peak and the second scales. k_ is set between them, so no sample
// changes before the whole loop has been measured.
bool Normalise::Run(size_t samples) {
    const size_t n = s_.size();
    while (pass_ < 2 && samples > 0) {
        const size_t end = i_ + std::min(samples, n - i_);
        samples -= end - i_;
        if (pass_ == 0) {
            for (size_t i = i_; i < end; ++i) max_ = std::max(max_, std::fabs(s_[i]));
        } else {
            for (size_t i = i_; i < end; ++i) s_[i] *= k_;
        }
        i_ = end;
        // The budget ran out inside a pass, so the loop ends here and the next call resumes at i_.
        if (i_ < n) continue;
        i_ = 0;
        ++pass_;
        if (pass_ == 1) {
            // The factor raises quiet sound as well as lowering loud: a peak of 0.25 with a target
            // of 0.9 gives 3.6.
            if (max_ < 1e-6f) pass_ = 2;  // silence stays silence
            else k_ = peak_ / max_;
        }
    }
    return pass_ < 2;
}

void normalise(std::vector<float>& s, float peak) {
    Normalise z(s, peak);
    while (z.Run(SIZE_MAX)) {
    }
}

float peakOf(const std::vector<float>& s) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    return m;
}

// Runs the samples through the two K-weighting filters and takes the loudest 100 ms. Empty input,
// a rate of zero or less and near silence all give -120.
float loudnessDb(const std::vector<float>& s, int rate) {
    if (s.empty() || rate <= 0) return -120.0f;
    const double fs = rate;
    // Stage one: the head's high shelf.
    double b0, b1, b2, a1, a2;
    {
        const double f0 = 1681.974450955533, g = 3.999843853973347, q = 0.7071752369554196;
        // The tangent makes up for the frequency warping of a digital filter, so the shelf stays
        // at its corner frequency at other sample rates.
        const double k = std::tan(std::numbers::pi * f0 / fs), vh = std::pow(10.0, g / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416), a0 = 1.0 + k / q + k * k;
        b0 = (vh + vb * k / q + k * k) / a0;
        b1 = 2.0 * (k * k - vh) / a0;
        b2 = (vh - vb * k / q + k * k) / a0;
        a1 = 2.0 * (k * k - 1.0) / a0;
        a2 = (1.0 - k / q + k * k) / a0;
    }
    // Stage two: the low cut.
    double c1, c2;
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(std::numbers::pi * f0 / fs), a0 = 1.0 + k / q + k * k;
        c1 = 2.0 * (k * k - 1.0) / a0;
        c2 = (1.0 - k / q + k * k) / a0;
    }
    std::vector<double> sq(s.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = s[i];
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // y1 and y2 serve twice, as the shelf's past output and the low cut's past input.
        const double z = y - 2.0 * y1 + y2 - c1 * z1 - c2 * z2;  // the high-pass's numerator is 1, -2, 1
        x2 = x1, x1 = x, y2 = y1, y1 = y, z2 = z1, z1 = z;
        sq[i] = z * z;
    }
    const size_t win = std::min(sq.size(), static_cast<size_t>(0.1 * fs));
    double sum = 0, best = 0;
    for (size_t i = 0; i < sq.size(); ++i) {
        // A running sum saves adding up the window for each sample. With a window of 4410 the
        // first reading is at i = 4409, and sq[0] leaves at i = 4410.
        sum += sq[i];
        if (i >= win) sum -= sq[i - win];
        if (i + 1 >= win) best = std::max(best, sum / static_cast<double>(win));
    }
    if (best <= 1e-12) return -120.0f;
    return static_cast<float>(-0.691 + 10.0 * std::log10(best));
}

}  // namespace nockout::synth
