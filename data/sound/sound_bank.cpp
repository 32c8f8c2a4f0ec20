#include "data/sound/sound_bank.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/sound/music.h"
#include "data/sound/synth.h"

namespace nockout {

namespace {

using namespace synth;

constexpr int kFxRate = 44100;

nk::ClipRef finish(Buffer&& b, std::string name, float peak = 0.9f) {
    // Two gentle low-pass poles: the hiss and sizzle above 8 kHz tire the ear in a long session.
    lowpass(b.s, b.rate, 6000.0f);
    lowpass(b.s, b.rate, 6000.0f);
    normalise(b.s, peak);
    auto c = std::make_shared<nk::AudioClip>();
    c->name = std::move(name);
    c->sampleRate = b.rate;
    c->samples = std::move(b.s);
    return c;
}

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

// Every effect is brought to the same perceived loudness, so a click is no louder than an arrow
// strike; a clip that would then pass the peak ceiling is eased into it instead of clipped.
nk::ClipRef Matched(nk::ClipRef clip) {
    auto c = std::make_shared<nk::AudioClip>(*clip);
    for (int round = 0; round < 3; ++round) {
        const float gain = std::pow(10.0f, (kEffectLoudnessDb - loudnessDb(c->samples, c->sampleRate)) / 20.0f);
        for (float& v : c->samples) {
            v *= gain;
            // A soft knee above 0.7: the loudest transients are rounded, never squared off.
            const float a = std::fabs(v);
            if (a > 0.7f) v = std::copysign(0.7f + 0.25f * std::tanh((a - 0.7f) / 0.25f), v);
        }
    }
    return c;
}

}  // namespace

const std::vector<nk::ClipRef>& EffectClips() {
    static const std::vector<nk::ClipRef> clips = [] {
        std::vector<nk::ClipRef> made{Click(),   Shot(),    PhaseOut(), PhaseIn(), Win(),
                                      Presentation(), Shield(), Lose(), Restore(), Draw(),
                                      HeadHit(), BodyHit(), GroundHit(), Death()};
        for (auto& c : made) c = Matched(c);
        return made;
    }();
    return clips;
}

nk::ClipRef EffectClip(int index) {
    const auto& c = EffectClips();
    return index >= 0 && index < static_cast<int>(c.size()) ? c[index] : nullptr;
}

namespace {

// The made tracks, shared by every thread that asks. A track is made a step at a time by one
// maker, whoever runs its steps: a worker, a frame's spare moment, or a caller that needs the
// track now and finishes it; never made twice.
struct MusicCache {
    struct Making {
        std::mutex lock;  // held while a step runs
        bool stepping = false;  // a step runs (read and written under the cache's lock)
        std::unique_ptr<MusicMaker> maker;
    };
    std::mutex lock;
    std::map<std::pair<int, int>, std::shared_ptr<Making>> making;
    std::map<std::pair<int, int>, nk::ClipRef> made;
    // The world whose music a backdrop is waiting for (the last one asked for that is not made
    // yet): the music makers take it before the others.
    int wanted = -1;
};
MusicCache& Cache() {
    static MusicCache cache;
    return cache;
}

// Makes more of a track: its next step, or every step left (`all`); true once it is made.
bool MakeMusic(std::pair<int, int> key, bool all) {
    MusicCache& c = Cache();
    std::shared_ptr<MusicCache::Making> m;
    {
        std::lock_guard<std::mutex> g(c.lock);
        if (c.made.count(key)) return true;
        auto& slot = c.making[key];
        if (!slot) slot = std::make_shared<MusicCache::Making>();
        m = slot;
    }
    std::lock_guard<std::mutex> step(m->lock);
    {
        std::lock_guard<std::mutex> g(c.lock);
        if (c.made.count(key)) return true;  // finished while this one waited for the step
    }
    if (!m->maker) m->maker = std::make_unique<MusicMaker>(key.first, key.second);
    {
        std::lock_guard<std::mutex> g(c.lock);
        m->stepping = true;
    }
    bool more = false;
    do more = m->maker->Step();
    while (more && all);
    std::lock_guard<std::mutex> g(c.lock);
    m->stepping = false;
    if (more) return false;
    c.made[key] = m->maker->Clip();
    c.making.erase(key);
    return true;
}

// The track the music makers work on next: the waited-for world's first, then worlds
// 0..worldCount-1 in order; a track nobody is making a step of before one that is. False when
// every one of them is made.
bool NextMusic(int worldCount, std::pair<int, int>& next) {
    MusicCache& c = Cache();
    std::lock_guard<std::mutex> g(c.lock);
    std::vector<std::pair<int, int>> order;
    if (c.wanted >= 0) order = {{c.wanted, 0}, {c.wanted, 1}};
    for (int w = 0; w < worldCount; ++w)
        for (int track = 0; track < 2; ++track) order.emplace_back(w, track);
    bool found = false;
    for (const auto& key : order) {
        if (c.made.count(key)) continue;
        auto it = c.making.find(key);
        const bool busy = it != c.making.end() && it->second->stepping;
        if (!found) next = key;  // all busy: wait for the first one's step
        found = true;
        if (!busy) {
            next = key;
            break;
        }
    }
    return found;
}

}  // namespace

nk::ClipRef MusicClip(int world, int track) {
    const auto key = std::make_pair(std::max(0, world), track == 0 ? 0 : 1);
    (void)MakeMusic(key, true);
    MusicCache& c = Cache();
    std::lock_guard<std::mutex> g(c.lock);
    return c.made[key];
}

nk::ClipRef ReadyMusicClip(int world, int track) {
    MusicCache& c = Cache();
    std::lock_guard<std::mutex> g(c.lock);
    world = std::max(0, world);
    // Both layers of a world appear together, so they always start in step.
    auto a = c.made.find({world, 0}), b = c.made.find({world, 1});
    if (a == c.made.end() || b == c.made.end()) {
        c.wanted = world;  // whoever asks is waiting for it: it is made next
        return nullptr;
    }
    return track == 0 ? a->second : b->second;
}

bool MakeMusicStep(int worldCount) {
    std::pair<int, int> next;
    if (!NextMusic(worldCount, next)) return false;
    (void)MakeMusic(next, false);
    return true;
}

void PrepareMusic(int worldCount) {
    // The engine's clip workers make them beside the effects, two makers a step (a bar, a
    // slice of a pass) at a time, each step on the track most wanted then: a game that is
    // closing waits for the step in hand at most, and a page without threads makes a few
    // steps after each frame.
    (void)Cache();
    for (int maker = 0; maker < 2; ++maker) nk::MakeClipsInSteps([worldCount] { return MakeMusicStep(worldCount); }, 2);
}

std::vector<nk::ClipRef> MusicTracks(int count, int track) {
    std::vector<nk::ClipRef> out;
    for (int w = 0; w < count; ++w) out.push_back(MusicClip(w, track));
    return out;
}

}  // namespace nockout
