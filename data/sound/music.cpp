#include "data/sound/music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "data/sound/synth.h"

namespace nockout {

namespace {

using synth::Drum;
using synth::Envelope;
using synth::Timbre;
using synth::Voice;

enum class Groove {
    Folk,    // kick on one and three, a light backbeat, shaker eighths
    Desert,  // frame drum "dum" and rim "tek" in a limping dance
    Sparse,  // a soft pulse and a shimmer: the cold pass
    Heavy,   // half-time kick and snare with toms
    March,   // a four-square march with snare rolls
    Drive,   // four on the floor with open hats between
};

struct Style {
    const char* name;
    const char* keyName;
    float bpm;
    int root;                 // midi note of the key's tonic, around the third octave
    std::vector<int> scale;   // semitones from the root
    std::array<int, 8> progA; // chord per bar, as scale degrees
    std::array<int, 8> progB;
    Voice lead, counter, pad, bass;
    Groove groove;
    float swing;              // how late the off-beat eighths fall, in eighths
    float reverb;             // send to the room
    float echo;               // beat-synced echo on the lead
    int leadOctave;           // octave of the melody's centre above the root
};

const std::vector<int> kMajor{0, 2, 4, 5, 7, 9, 11}, kMinor{0, 2, 3, 5, 7, 8, 10}, kDorian{0, 2, 3, 5, 7, 9, 10},
    kPhrygianDom{0, 1, 4, 5, 7, 8, 10}, kLydian{0, 2, 4, 6, 7, 9, 11}, kHarmonic{0, 2, 3, 5, 7, 8, 11};

Voice voice(Timbre t, Envelope e, float cutoff = 1800.0f, float detune = 0.006f, float vibrato = 0.0f,
            float vibratoHz = 5.0f) {
    Voice v;
    v.timbre = t;
    v.env = e;
    v.cutoff = cutoff;
    v.detune = detune;
    v.vibrato = vibrato;
    v.vibratoHz = vibratoHz;
    return v;
}

Style StyleFor(int world) {
    switch (((world % 6) + 6) % 6) {
        case 0:  // Greenwood Vale: a bright folk tune on a harp, a flute answering
            return {"Greenwood Vale", "G major", 108, 55, kMajor, {0, 4, 5, 3, 0, 4, 3, 4}, {5, 3, 0, 4, 5, 3, 1, 4},
                    voice(Timbre::Flute, {0.04f, 0.2f, 0.8f, 0.2f}, 0, 0, 0.006f, 5.2f),
                    voice(Timbre::Pluck, {0.002f, 0.3f, 0.5f, 0.35f}),
                    voice(Timbre::Organ, {0.4f, 0.5f, 0.7f, 0.6f}, 0, 0.003f),
                    voice(Timbre::Bass, {0.005f, 0.25f, 0.6f, 0.12f}), Groove::Folk, 0.12f, 0.25f, 0.18f, 1};
        case 1:  // Sunscorch Dunes: a reed over a drone, an oud-like pluck, frame drums
            return {"Sunscorch Dunes", "E phrygian dominant", 96, 52, kPhrygianDom, {0, 0, 1, 0, 0, 6, 1, 0},
                    {3, 3, 1, 1, 4, 3, 1, 0}, voice(Timbre::Square, {0.03f, 0.2f, 0.75f, 0.2f}, 1500, 0.004f, 0.008f, 5.5f),
                    voice(Timbre::Pluck, {0.002f, 0.25f, 0.4f, 0.3f}),
                    voice(Timbre::Strings, {0.8f, 0.5f, 0.8f, 0.9f}, 900, 0.008f),
                    voice(Timbre::Bass, {0.005f, 0.3f, 0.5f, 0.15f}), Groove::Desert, 0.0f, 0.3f, 0.22f, 1};
        case 2:  // Frostpeak Pass: slow bells in a wide cold room, a flute line, brushed time
            return {"Frostpeak Pass", "D dorian", 76, 50, kDorian, {0, 3, 0, 3, 6, 3, 4, 0}, {2, 5, 3, 6, 2, 5, 4, 4},
                    voice(Timbre::Bell, {0.002f, 1.2f, 0.0f, 0.8f}),
                    voice(Timbre::Flute, {0.15f, 0.3f, 0.75f, 0.5f}, 0, 0, 0.005f, 4.5f),
                    voice(Timbre::Strings, {1.2f, 0.6f, 0.8f, 1.4f}, 800, 0.01f),
                    voice(Timbre::Bass, {0.02f, 0.5f, 0.6f, 0.4f}), Groove::Sparse, 0.0f, 0.5f, 0.3f, 2};
        case 3:  // Ember Marsh: a dark filtered lead, an organ answer, heavy half-time drums
            return {"Ember Marsh", "A minor", 88, 45, kMinor, {0, 5, 3, 4, 0, 5, 6, 4}, {3, 3, 0, 0, 5, 6, 4, 4},
                    voice(Timbre::SoftSaw, {0.01f, 0.3f, 0.6f, 0.25f}, 1400, 0.005f, 0.004f, 5.0f),
                    voice(Timbre::Organ, {0.05f, 0.3f, 0.7f, 0.3f}, 0, 0.004f),
                    voice(Timbre::Strings, {0.6f, 0.6f, 0.7f, 0.8f}, 700, 0.009f),
                    voice(Timbre::Bass, {0.005f, 0.3f, 0.7f, 0.15f}), Groove::Heavy, 0.0f, 0.3f, 0.15f, 2};
        case 4:  // Shadow Keep: a tense march in harmonic minor, church organ, bells
            return {"Shadow Keep", "C harmonic minor", 112, 48, kHarmonic, {0, 3, 4, 0, 5, 3, 4, 4},
                    {5, 1, 4, 0, 5, 3, 1, 4}, voice(Timbre::Square, {0.01f, 0.2f, 0.6f, 0.2f}, 1600, 0.005f),
                    voice(Timbre::Bell, {0.002f, 0.8f, 0.0f, 0.5f}),
                    voice(Timbre::Organ, {0.2f, 0.4f, 0.8f, 0.4f}, 0, 0.002f),
                    voice(Timbre::Bass, {0.005f, 0.2f, 0.7f, 0.1f}), Groove::March, 0.0f, 0.35f, 0.0f, 2};
        default:  // Sky Citadel: airy and quick, a flute over arpeggiated strings, driving drums
            return {"Sky Citadel", "F lydian", 124, 53, kLydian, {0, 1, 0, 1, 5, 1, 4, 0}, {3, 4, 5, 2, 3, 4, 1, 4},
                    voice(Timbre::Flute, {0.03f, 0.2f, 0.8f, 0.2f}, 0, 0, 0.007f, 5.8f),
                    voice(Timbre::Pluck, {0.002f, 0.2f, 0.4f, 0.2f}),
                    voice(Timbre::SoftSaw, {0.5f, 0.5f, 0.7f, 0.7f}, 1100, 0.008f),
                    voice(Timbre::Bass, {0.005f, 0.2f, 0.6f, 0.1f}), Groove::Drive, 0.0f, 0.3f, 0.2f, 2};
    }
}

// Worlds past the designed six keep a designed style in another key and tempo.
Style StyleOf(int world) {
    Style s = StyleFor(world);
    if (world >= 6) {
        const int shift = (world / 6) * 5 % 12;
        s.root = 45 + (s.root - 45 + shift) % 12;
        s.bpm = std::clamp(s.bpm + static_cast<float>((world / 6) * 7 % 16) - 8.0f, 72.0f, 124.0f);
    }
    return s;
}

int pitchOf(const Style& s, int degree, int octave) {
    const int n = static_cast<int>(s.scale.size());
    const int d = ((degree % n) + n) % n;
    const int oct = octave + (degree >= 0 ? degree / n : -((-degree + n - 1) / n));
    return s.root + s.scale[static_cast<size_t>(d)] + 12 * oct;
}

// Scale steps from the tonic, counted across octaves (degree 7 is the tonic an octave up).
bool isChordTone(const Style& s, int step, int chord) {
    const int n = static_cast<int>(s.scale.size());
    int rel = ((step - chord) % n + n) % n;
    return rel == 0 || rel == 2 || rel == 4;
}

int nearestChordTone(const Style& s, int step, int chord) {
    for (int d = 0; d < 4; ++d) {
        if (isChordTone(s, step - d, chord)) return step - d;
        if (isChordTone(s, step + d, chord)) return step + d;
    }
    return step;
}

struct Note {
    float beat;   // from the section's start, in beats
    float len;    // beats held
    int step;     // scale steps from the tonic
    float vel;
};

// Rhythm cells of one bar, in eighths: where notes start and how long they hold.
struct Cell {
    std::vector<std::pair<int, int>> notes;
};
const std::vector<Cell>& Cells() {
    // Never destroyed: the music worker may still be composing while the program exits.
    static const auto* cells = new const std::vector<Cell>{
        {{{0, 2}, {2, 1}, {3, 1}, {4, 2}, {6, 2}}},
        {{{0, 3}, {3, 1}, {4, 4}}},
        {{{0, 1}, {1, 1}, {2, 2}, {4, 1}, {5, 1}, {6, 2}}},
        {{{0, 2}, {2, 2}, {4, 3}, {7, 1}}},
        {{{0, 4}, {4, 2}, {6, 2}}},
        {{{1, 1}, {2, 2}, {4, 2}, {6, 1}, {7, 1}}},
        {{{0, 6}, {6, 2}}},
    };
    return *cells;
}

// A phrase of eight bars: a two-bar motif, the motif again a step higher, a variation, and a
// cadence that comes home to the tonic (or, in the half-close, stops on the fifth).
std::vector<Note> Phrase(const Style& s, const std::array<int, 8>& prog, synth::Noise& rnd, int centre, bool halfClose,
                         bool ornament) {
    const auto& cells = Cells();
    auto pick = [&](int bound) { return static_cast<int>((rnd.next() + 1.0f) * 0.5f * static_cast<float>(bound)) % bound; };
    const int c1 = pick(5), c2 = pick(static_cast<int>(cells.size()));
    // The motif's contour: steps between its notes.
    std::vector<int> contour;
    for (int i = 0; i < 12; ++i) {
        int r = pick(10);
        contour.push_back(r < 3 ? 1 : r < 6 ? -1 : r < 7 ? 2 : r < 8 ? -2 : r < 9 ? 3 : -3);
    }
    std::vector<Note> out;
    auto playBar = [&](int bar, const Cell& cell, int start, int lift, bool last) {
        int step = start + lift;
        size_t k = 0;
        for (auto [e, len] : cell.notes) {
            const bool strong = e == 0 || e == 4;
            if (strong) step = nearestChordTone(s, step, prog[static_cast<size_t>(bar)]);
            step = std::clamp(step, centre - 5, centre + 6);
            float vel = strong ? 1.0f : 0.78f;
            out.push_back({static_cast<float>(bar * 4) + static_cast<float>(e) * 0.5f, static_cast<float>(len) * 0.5f * 0.92f,
                           step, vel});
            if (ornament && len >= 2 && !last) {
                // A quick neighbour note before the next one: the ornamented return.
                out.back().len = 0.45f;
                out.push_back({out.back().beat + 0.5f, static_cast<float>(len) * 0.5f - 0.55f, step + 1, 0.6f});
            }
            step += contour[k++ % contour.size()];
        }
        return step;
    };
    int step = centre;
    for (int rep = 0; rep < 2; ++rep) {  // bars 1-2, then 3-4 a step higher
        int lift = rep == 0 ? 0 : 1;
        playBar(rep * 2, cells[static_cast<size_t>(c1)], step, lift, false);
        playBar(rep * 2 + 1, cells[static_cast<size_t>(c2)], step + 2, lift, false);
    }
    // Bars 5-6: the variation climbs.
    int v = playBar(4, cells[static_cast<size_t>((c1 + 2) % cells.size())], centre + 2, 0, false);
    playBar(5, cells[static_cast<size_t>((c2 + 3) % cells.size())], v, 0, false);
    // Bars 7-8: the cadence.
    playBar(6, cells[3], centre + 1, 0, false);
    const int home = halfClose ? 4 : 0;  // the fifth leaves the door open; the tonic closes it
    out.push_back({28.0f, 3.6f, home, 1.0f});
    return out;
}

// The counter-melody: slower, mostly chord tones below the lead, moving by step.
std::vector<Note> Counter(const Style& s, const std::array<int, 8>& prog, synth::Noise& rnd, bool busy) {
    std::vector<Note> out;
    int step = 2;
    for (int bar = 0; bar < 8; ++bar) {
        const int chord = prog[static_cast<size_t>(bar)];
        const int per = busy ? 4 : 2;
        for (int k = 0; k < per; ++k) {
            int target = nearestChordTone(s, step + (rnd.next() > 0 ? 1 : -1), chord);
            step = std::clamp(target, -2, 6);
            const float len = 4.0f / static_cast<float>(per);
            out.push_back({static_cast<float>(bar * 4) + static_cast<float>(k) * len, len * 0.95f, step, k == 0 ? 0.9f : 0.7f});
        }
    }
    return out;
}

struct Mix {
    synth::Buffer dry, send, echo;
    std::vector<float> scratch;  // one note or hit at a time, before it is placed
    Mix(int rate, float seconds) : dry(rate, seconds), send(rate, seconds), echo(rate, seconds) {}
};

// One note of a line. A player's timing: off-beat eighths swung, every note a hair early or late.
void addNote(Mix& mix, const Style& s, const Voice& v, const Note& n, float t0, float beat, int octave, float amp,
             float sendLevel, float echoLevel, synth::Noise& rnd) {
    float b = n.beat;
    const float frac = b - std::floor(b);
    if (std::fabs(frac - 0.5f) < 0.01f) b += s.swing * 0.5f;
    const float start = t0 + b * beat + rnd.next() * 0.006f;
    const float f = synth::midi(static_cast<float>(pitchOf(s, n.step, octave)));
    const float a = amp * n.vel * (0.92f + 0.08f * rnd.next());
    // The note is made once and goes to the dry mix and, scaled, to the room and the echo.
    // The first note may start a hair before zero: the seed goes through a signed integer.
    const auto seed = static_cast<uint32_t>(static_cast<int64_t>(start * 1000.0f)) + static_cast<uint32_t>(f);
    synth::renderNote(mix.scratch, v, kMusicRate, n.len * beat, f, a, seed);
    synth::mixWrapped(mix.dry, start, mix.scratch, 1.0f);
    if (sendLevel > 0) synth::mixWrapped(mix.send, start, mix.scratch, sendLevel);
    if (echoLevel > 0) synth::mixWrapped(mix.echo, start, mix.scratch, echoLevel);
}

// A line of notes waiting to be laid into the mix, one note at a time, in order.
struct Line {
    const Voice* voice;
    const std::vector<Note>* notes;
    float t0, beat;
    int octave;
    float amp, sendLevel, echoLevel;
};

void addDrum(Mix& mix, Drum d, float t, float amp, uint32_t seed, float room = 0.15f, float pitch = 1.0f) {
    synth::renderDrum(mix.scratch, d, kMusicRate, amp, seed, pitch);
    synth::mixWrapped(mix.dry, t, mix.scratch, 1.0f);
    if (room > 0) synth::mixWrapped(mix.send, t, mix.scratch, room);
}

// One bar of percussion. `full` is the second layer's kit; the main track keeps a light pulse.
void drumBar(Mix& mix, const Style& s, float t0, float beat, bool full, bool fill, int bar, uint32_t seed) {
    const float e = beat * 0.5f;
    auto at = [&](float eighth) {
        float x = eighth;
        if (std::fabs(x - std::floor(x) ) < 0.01f && static_cast<int>(x) % 2 == 1) x += s.swing;
        return t0 + x * e;
    };
    const uint32_t k = seed + static_cast<uint32_t>(bar) * 16u;
    switch (s.groove) {
        case Groove::Folk:
            addDrum(mix, Drum::Kick, at(0), 0.55f, k);
            if (full) {
                addDrum(mix, Drum::Kick, at(4), 0.5f, k + 1);
                addDrum(mix, Drum::Snare, at(2), 0.35f, k + 2);
                addDrum(mix, Drum::Snare, at(6), 0.4f, k + 3);
                for (int i = 0; i < 8; ++i) addDrum(mix, Drum::Shaker, at(static_cast<float>(i)), i % 2 ? 0.22f : 0.32f, k + 4 + static_cast<uint32_t>(i), 0.05f);
            } else {
                addDrum(mix, Drum::Hat, at(2), 0.2f, k + 1, 0.0f);
                addDrum(mix, Drum::Hat, at(6), 0.2f, k + 2, 0.0f);
            }
            break;
        case Groove::Desert:
            addDrum(mix, Drum::FrameDrum, at(0), 0.6f, k);
            addDrum(mix, Drum::FrameDrum, at(3), 0.45f, k + 1);
            if (full) {
                addDrum(mix, Drum::Rim, at(2), 0.35f, k + 2);
                addDrum(mix, Drum::Rim, at(5), 0.3f, k + 3);
                addDrum(mix, Drum::Rim, at(6), 0.35f, k + 4);
                addDrum(mix, Drum::Rim, at(7), 0.22f, k + 5);
                addDrum(mix, Drum::FrameDrum, at(4), 0.5f, k + 6);
                for (int i = 0; i < 8; ++i) addDrum(mix, Drum::Shaker, at(static_cast<float>(i)), 0.18f, k + 7 + static_cast<uint32_t>(i), 0.05f);
            }
            break;
        case Groove::Sparse:
            addDrum(mix, Drum::Kick, at(0), 0.35f, k, 0.3f, 0.8f);
            if (full) {
                for (int i = 1; i < 8; i += 2) addDrum(mix, Drum::Shaker, at(static_cast<float>(i)), 0.16f, k + static_cast<uint32_t>(i), 0.3f);
                addDrum(mix, Drum::Snare, at(4), 0.18f, k + 9, 0.5f, 0.8f);
                addDrum(mix, Drum::OpenHat, at(7), 0.12f, k + 10, 0.4f);
            }
            break;
        case Groove::Heavy:
            addDrum(mix, Drum::Kick, at(0), 0.7f, k);
            if (full) {
                addDrum(mix, Drum::Kick, at(3), 0.45f, k + 1);
                addDrum(mix, Drum::Snare, at(4), 0.55f, k + 2, 0.3f);
                for (int i = 0; i < 8; i += 2) addDrum(mix, Drum::Hat, at(static_cast<float>(i)), 0.18f, k + 3 + static_cast<uint32_t>(i), 0.0f);
            } else {
                addDrum(mix, Drum::Tom, at(4), 0.35f, k + 2, 0.2f, 0.9f);
            }
            break;
        case Groove::March:
            for (int i = 0; i < 8; i += 2) addDrum(mix, Drum::Kick, at(static_cast<float>(i)), i == 0 ? 0.6f : 0.42f, k + static_cast<uint32_t>(i));
            if (full) {
                addDrum(mix, Drum::Snare, at(2), 0.4f, k + 10);
                addDrum(mix, Drum::Snare, at(6), 0.4f, k + 11);
                addDrum(mix, Drum::Snare, at(7), 0.22f, k + 12);
                addDrum(mix, Drum::Snare, at(7.5f), 0.2f, k + 13);
            }
            break;
        case Groove::Drive:
            for (int i = 0; i < 8; i += 2) addDrum(mix, Drum::Kick, at(static_cast<float>(i)), 0.55f, k + static_cast<uint32_t>(i));
            if (full) {
                for (int i = 1; i < 8; i += 2) addDrum(mix, Drum::OpenHat, at(static_cast<float>(i)), 0.2f, k + 8 + static_cast<uint32_t>(i), 0.05f);
                addDrum(mix, Drum::Snare, at(2), 0.4f, k + 20);
                addDrum(mix, Drum::Snare, at(6), 0.42f, k + 21);
            } else {
                for (int i = 1; i < 8; i += 2) addDrum(mix, Drum::Hat, at(static_cast<float>(i)), 0.15f, k + 8 + static_cast<uint32_t>(i), 0.0f);
            }
            break;
    }
    if (fill && full) {
        // The last bar of a section rolls into the next on the toms.
        for (int i = 0; i < 4; ++i) addDrum(mix, Drum::Tom, at(4.0f + static_cast<float>(i)), 0.3f + 0.05f * static_cast<float>(i), k + 40 + static_cast<uint32_t>(i), 0.3f, 1.3f - 0.12f * static_cast<float>(i));
    }
}

// The notes of a chord held through the bar, each voiced close to the one before.
std::vector<int> padVoicing(const Style& s, int chord, std::vector<int>& voicing) {
    std::vector<int> notes;
    for (int k = 0; k < 3; ++k) {
        int p = pitchOf(s, chord + 2 * k, 0);
        // Fold each chord tone into the octave nearest the previous voicing's middle.
        const int centre = voicing.empty() ? s.root + 12 : voicing[1];
        while (p - centre > 6) p -= 12;
        while (centre - p > 6) p += 12;
        notes.push_back(p);
    }
    std::sort(notes.begin(), notes.end());
    voicing = notes;
    return notes;
}

void padNote(Mix& mix, const Style& s, float t0, float bar, int p, float amp) {
    const float f = synth::midi(static_cast<float>(p));
    synth::renderNote(mix.scratch, s.pad, kMusicRate, bar * 0.98f, f, amp, static_cast<uint32_t>(p) * 31u);
    synth::mixWrapped(mix.dry, t0, mix.scratch, 1.0f);
    synth::mixWrapped(mix.send, t0, mix.scratch, 0.6f);
}

void bassBar(Mix& mix, const Style& s, float t0, float beat, int chord, int nextChord, float amp, uint32_t seed) {
    synth::Noise rnd(seed);
    const int root = pitchOf(s, chord, -1), fifth = pitchOf(s, chord + 4, -1);
    const int approach = pitchOf(s, nextChord + (rnd.next() > 0 ? 1 : -1), -1);
    auto play = [&](float b, float len, int p, float a) {
        synth::note(mix.dry, s.bass, t0 + b * beat, len * beat, synth::midi(static_cast<float>(p)), amp * a);
    };
    switch (s.groove) {
        case Groove::Folk:
        case Groove::Drive:
            play(0, 0.9f, root, 1.0f);
            play(1, 0.9f, fifth, 0.8f);
            play(2, 0.9f, root + 12, 0.85f);
            play(3, 0.9f, approach, 0.8f);
            break;
        case Groove::Desert:
            play(0, 1.4f, root, 1.0f);
            play(1.5f, 0.4f, root, 0.7f);
            play(2, 0.9f, pitchOf(s, chord + 1, -1), 0.8f);
            play(3, 0.9f, root, 0.85f);
            break;
        case Groove::Sparse:
            play(0, 3.8f, root, 0.9f);
            break;
        case Groove::Heavy:
            play(0, 1.4f, root, 1.0f);
            play(1.5f, 0.9f, root, 0.8f);
            play(3, 0.9f, fifth, 0.8f);
            break;
        case Groove::March:
            for (int i = 0; i < 4; ++i) play(static_cast<float>(i), 0.5f, i == 2 ? fifth : root, i == 0 ? 1.0f : 0.75f);
            break;
    }
}

struct Plan {
    float beat, bar;
    int bars, sectionBars, sections;
};

Plan PlanOf(const Style& s) {
    Plan p;
    p.beat = 60.0f / s.bpm;
    p.bar = 4.0f * p.beat;
    p.sectionBars = 8;
    // A A' B A'' at least; a quick tempo gets another B and A so the loop lasts over a minute.
    p.sections = 4;
    while (static_cast<float>(p.sections * p.sectionBars) * p.bar < 61.0f) p.sections += 2;
    p.bars = p.sections * p.sectionBars;
    return p;
}

}  // namespace

MusicInfo DescribeMusic(int world) {
    const Style s = StyleOf(std::max(0, world));
    const Plan p = PlanOf(s);
    MusicInfo info;
    info.name = s.name;
    info.bpm = s.bpm;
    info.bars = p.bars;
    info.barsPerSection = p.sectionBars;
    info.key = s.keyName;
    return info;
}

// Everything a track being made holds between two of its steps.
struct MusicMaker::State {
    int world, track;
    Style s;
    Plan p;
    Mix mix;
    uint32_t seed;
    std::vector<Note> a1, a2, b, a3, counterA, counterB;
    synth::Noise feel;
    std::vector<int> voicing;
    int sec = 0, bar = 0;  // the next bar to make
    int piece = 0;         // the next piece of that bar (0: not begun): 1 its lines' notes, 2-4 the
                           // chord's notes, 5 bass, 6 drums
    std::vector<int> chordNotes;  // the bar's chord, voiced
    std::vector<Line> lines;  // the section's lines, queued at its first bar
    size_t line = 0, noteInLine = 0;
    int pass = 0;          // the passes over the whole track that follow the bars
    std::unique_ptr<synth::LoopDelay> delay;
    std::unique_ptr<synth::LoopReverb> reverb;
    std::unique_ptr<synth::Lowpass> soften;
    std::unique_ptr<synth::Normalise> level;
    nk::ClipRef clip;

    State(int w, int t, const Style& style, const Plan& plan)
        : world(w), track(t), s(style), p(plan), mix(kMusicRate, static_cast<float>(plan.bars) * plan.bar),
          seed(static_cast<uint32_t>(w) * 7919u + 17u), feel(seed + static_cast<uint32_t>(t) * 101u + 5u) {
        // The melodies are drawn once per section kind from the world's seed, so both tracks and
        // every run agree.
        synth::Noise melodyRnd(seed);
        const int centre = 0;
        a1 = Phrase(s, s.progA, melodyRnd, centre, true, false);
        synth::Noise endRnd(seed + 1);
        a2 = a1;
        {
            // A': the same opening, a new second half that closes on the tonic.
            std::vector<Note> fresh = Phrase(s, s.progA, endRnd, centre, false, false);
            a2.erase(std::remove_if(a2.begin(), a2.end(), [](const Note& n) { return n.beat >= 16.0f; }), a2.end());
            for (const Note& n : fresh)
                if (n.beat >= 16.0f) a2.push_back(n);
        }
        synth::Noise bRnd(seed + 2);
        b = Phrase(s, s.progB, bRnd, centre + 3, true, false);
        synth::Noise ornRnd(seed);
        a3 = Phrase(s, s.progA, ornRnd, centre, false, true);
        synth::Noise counterRnd(seed + 3);
        counterA = Counter(s, s.progA, counterRnd, false);
        counterB = Counter(s, s.progB, counterRnd, true);
    }

    // The next piece of one bar of one section; a section's first bar lays its lines first, a
    // note at a time. True once the bar is made.
    bool makePiece() {
        // Sections run A A' B A'' (and B A'' again for quick tempos).
        const int kind = sec == 0 ? 0 : sec == 1 ? 1 : (sec % 2 == 0 ? 2 : 3);
        const bool isB = kind == 2;
        const auto& prog = isB ? s.progB : s.progA;
        const float t0 = static_cast<float>(sec * p.sectionBars) * p.bar;
        if (bar == 0 && piece == 0) {
            const std::vector<Note>& lead = kind == 0 ? a1 : kind == 1 ? a2 : kind == 2 ? b : a3;
            lines.clear();
            if (track == 0) {
                lines.push_back({&s.lead, &lead, t0, p.beat, s.leadOctave, isB ? 0.5f : 0.45f, 0.5f, s.echo});
                if (kind == 3)  // the last return doubles the tune an octave down
                    lines.push_back({&s.lead, &lead, t0, p.beat, s.leadOctave - 1, 0.12f, 0.3f, 0.0f});
            } else {
                const bool busy = isB || kind == 3;
                lines.push_back({&s.counter, isB ? &counterB : &counterA, t0, p.beat, s.leadOctave - (busy ? 0 : 1),
                                 busy ? 0.24f : 0.2f, 0.6f, s.echo * 0.5f});
            }
            line = noteInLine = 0;
            piece = 1;
        } else if (piece == 0) {
            piece = 2;  // later bars have no lines to lay
        }
        if (piece == 1) {
            while (line < lines.size() && noteInLine >= lines[line].notes->size()) {
                ++line;
                noteInLine = 0;
            }
            if (line < lines.size()) {
                const Line& l = lines[line];
                addNote(mix, s, *l.voice, (*l.notes)[noteInLine++], l.t0, l.beat, l.octave, l.amp, l.sendLevel,
                        l.echoLevel, feel);
                return false;
            }
            piece = 2;
        }
        const float tb = t0 + static_cast<float>(bar) * p.bar;
        const int chord = prog[static_cast<size_t>(bar)];
        const int next = prog[static_cast<size_t>((bar + 1) % p.sectionBars)];
        const int barIndex = sec * p.sectionBars + bar;
        if (track == 0) {
            // The chord a note at a time (pieces 2-4), then the bass, then the drums.
            if (piece == 2) chordNotes = padVoicing(s, chord, voicing);
            if (piece <= 4) {
                padNote(mix, s, tb, p.bar, chordNotes[static_cast<size_t>(piece - 2)], isB ? 0.08f : 0.06f);
                ++piece;
                return false;
            }
            if (piece++ == 5) {
                bassBar(mix, s, tb, p.beat, chord, next, 0.24f, seed + static_cast<uint32_t>(barIndex));
                return false;
            }
            drumBar(mix, s, tb, p.beat, false, false, barIndex, seed * 3u);
        } else {
            // The second layer's kit sits out the first four bars of the opening, so the
            // music breathes in before it drives.
            const bool rest = sec == 0 && bar < 4;
            if (!rest) drumBar(mix, s, tb, p.beat, true, bar == p.sectionBars - 1, barIndex, seed * 5u);
        }
        piece = 0;
        return true;
    }
};

MusicMaker::MusicMaker(int world, int track) {
    world = std::max(0, world);
    const Style s = StyleOf(world);
    state_ = std::make_unique<State>(world, track, s, PlanOf(s));
}

MusicMaker::~MusicMaker() = default;

bool MusicMaker::Step() {
    // A pass does this many samples a step (about a thirtieth of a track): a step stays a
    // millisecond or two wherever it runs.
    constexpr size_t kPassSamples = 1 << 15;
    State& m = *state_;
    if (m.clip) return false;
    if (m.sec < m.p.sections) {
        if (m.makePiece() && ++m.bar >= m.p.sectionBars) {
            m.bar = 0;
            ++m.sec;
        }
        return true;
    }
    switch (m.pass) {
        case 0:
            if (!m.delay) m.delay = std::make_unique<synth::LoopDelay>(m.mix.dry.s, m.mix.echo.s, kMusicRate, m.p.beat * 0.75f, 0.35f, 0.5f);
            if (!m.delay->Run(kPassSamples)) ++m.pass;
            return true;
        case 1:
            if (!m.reverb)
                m.reverb = std::make_unique<synth::LoopReverb>(m.mix.dry.s, m.mix.send.s, kMusicRate, m.world == 2 ? 1.4f : 1.0f,
                                                               0.35f, m.s.reverb * 2.0f);
            if (!m.reverb->Run(kPassSamples)) ++m.pass;
            return true;
        case 2:
            if (!m.soften) m.soften = std::make_unique<synth::Lowpass>(m.mix.dry.s, kMusicRate, 6000.0f);
            if (!m.soften->Run(kPassSamples)) ++m.pass;
            return true;
        case 3:
            if (!m.level) m.level = std::make_unique<synth::Normalise>(m.mix.dry.s, 0.8f);
            if (!m.level->Run(kPassSamples)) ++m.pass;
            return true;
        default: break;
    }
    auto c = std::make_shared<nk::AudioClip>();
    c->name = "music_w" + std::to_string(m.world) + "_" + (m.track == 0 ? "main" : "sub");
    c->sampleRate = kMusicRate;
    c->samples = std::move(m.mix.dry.s);
    m.clip = std::move(c);
    return false;
}

nk::ClipRef MusicMaker::Clip() const { return state_->clip; }

nk::ClipRef ComposeMusic(int world, int track) {
    MusicMaker maker(world, track);
    while (maker.Step()) {
    }
    return maker.Clip();
}

}  // namespace nockout
