/*
 * Turns keyed clips into local rotations and positions on an object tree. Play and CrossFade set a
 * layer's clip and start time; each Update first moves every playing layer's clocks, then writes
 * all their poses, so what is seen depends only on the layers' state. For each track, apply
 * samples the keys, blends with the snapshot of a running fade and sets the object. Layers hold
 * pointers to the clips in states_, so a state has to exist before it can be played.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

namespace nk {

namespace {

// The pair of keys around a time and how far the time lies between them.
template <class Pred>
bool bracket(const std::vector<PoseKey>& keys, float t, Pred has, const PoseKey*& a, const PoseKey*& b,
             float& f) {
    a = b = nullptr;
    for (const PoseKey& k : keys) {
        if (!has(k)) continue;
        // With several keys at exactly t, a ends on the last of them and b on the first; the span
        // is then 0, so f is 0 and the last one wins.
        if (k.time <= t) a = &k;
        if (k.time >= t && !b) b = &k;
    }
    if (!a && !b) return false;
    // Before the first key or after the last, both ends are the same key, so the pose holds there.
    if (!a) a = b;
    if (!b) b = a;
    float span = b->time - a->time;
    // Keys at 0 and 0.5 with t = 0.2 give f = 0.4. The threshold avoids dividing by zero for keys
    // at one time.
    f = span > 1e-6f ? (t - a->time) / span : 0.0f;
    return true;
}

float clip_seconds(const AnimationClip& c, float normalized) {
    return std::max(c.length, 0.0f) * normalized;
}

float wrap01(float v) {
    v -= std::floor(v);
    // A tiny negative v can round up to exactly 1 after the subtraction; folding it to 0 keeps the
    // result in [0, 1). So 1.25 gives 0.25, -0.25 gives 0.75 and 1 gives 0.
    return v >= 1.0f ? 0.0f : v;
}

}  // namespace

float PoseTrack::RotationAt(float seconds) const {
    const PoseKey *a, *b;
    float f = 0;
    if (!bracket(keys, seconds, [](const PoseKey&) { return true; }, a, b, f)) return 0;
    // Plain interpolation of the numbers, not the short way round: keys of 170 and -170 turn
    // through 0.
    return Lerp(a->rotation, b->rotation, f);
}

std::optional<Vec2> PoseTrack::PositionAt(float seconds) const {
    const PoseKey *a, *b;
    float f = 0;
    // Keys without a position are passed over, so the position glides straight across
    // rotation-only keys.
    if (!bracket(keys, seconds, [](const PoseKey& k) { return k.position.has_value(); }, a, b, f))
        return std::nullopt;
    return *a->position + (*b->position - *a->position) * f;
}

PoseTrack* AnimationClip::Track(const std::string& target) {
    for (auto& t : tracks)
        if (t.target == target) return &t;
    return nullptr;
}

AnimationClip& AnimationClip::Key(const std::string& target, float time, float rotation) {
    PoseTrack* t = Track(target);
    if (!t) {
        tracks.push_back({target, {}});
        // Taken after push_back, which may move the tracks and invalidate earlier pointers to
        // them.
        t = &tracks.back();
    }
    PoseKey k{time, rotation, std::nullopt};
    // upper_bound puts a key after those of equal time, which the overload with a position relies
    // on.
    auto at = std::upper_bound(t->keys.begin(), t->keys.end(), time,
                               [](float v, const PoseKey& e) { return v < e.time; });
    t->keys.insert(at, k);
    // Only ever grows: with the default length of 1, keys up to 0.4 leave it at 1 and the last
    // pose holds for the rest.
    length = std::max(length, time);
    return *this;
}

AnimationClip& AnimationClip::Key(const std::string& target, float time, float rotation, Vec2 position) {
    Key(target, time, rotation);
    PoseTrack* t = Track(target);
    // The key just inserted is the last one with this time.
    for (auto it = t->keys.rbegin(); it != t->keys.rend(); ++it)
        if (it->time == time) {
            it->position = position;
            break;
        }
    return *this;
}

void Animator::AddState(AnimationClip clip) {
    // Copied first, because the move below empties clip.
    std::string name = clip.name;
    AnimationClip& slot = states_[name];
    // Assigned into the existing map node, so a layer playing this state keeps a valid pointer and
    // carries on at its normalised time.
    slot = std::move(clip);
    // A layer playing the replaced clip binds the new tracks when it next applies them.
    for (auto& [index, l] : layers_)
        if (l.clip == &slot) l.targets.assign(slot.tracks.size(), Handle<Object>());
}

bool Animator::HasState(const std::string& name) const { return states_.count(name) != 0; }

const AnimationClip* Animator::FindState(const std::string& name) const {
    auto it = states_.find(name);
    return it == states_.end() ? nullptr : &it->second;
}

Animator::Layer& Animator::layer(int index) { return layers_[index]; }

const Animator::Layer* Animator::find_layer(int index) const {
    auto it = layers_.find(index);
    return it == layers_.end() ? nullptr : &it->second;
}

Object* Animator::resolve(const std::string& target) {
    auto it = bindings_.find(target);
    // A handle whose object is gone fails this test, and the name is searched again.
    if (it != bindings_.end() && it->second) return it->second.get();
    Object* o = target.empty() ? &GetObject() : GetObject().Find(target);
    bindings_[target] = Handle<Object>(o);
    return o;
}

void Animator::Play(const std::string& state, int layerIndex, float normalizedTime) {
    CrossFade(state, 0, layerIndex, normalizedTime);
}

void Animator::CrossFade(const std::string& state, float seconds, int layerIndex, float normalizedTime) {
    const AnimationClip* clip = FindState(state);
    if (!clip) return;
    Layer& l = layer(layerIndex);
    l.clip = clip;
    l.normalized = clip->loop ? wrap01(normalizedTime) : Clamp01(normalizedTime);
    l.fadeLength = std::max(seconds, 0.0f);
    l.fadeElapsed = 0;
    l.fadeFrom.clear();
    l.targets.assign(clip->tracks.size(), Handle<Object>());
    // The snapshot has to come before apply_all below, which overwrites these poses. A fade
    // started during another therefore begins at the half-blended pose.
    if (l.fadeLength > 0)
        for (const PoseTrack& t : clip->tracks)
            if (Object* o = resolve(t.target))
                l.fadeFrom.push_back({Handle<Object>(o), o->LocalRotation(), o->LocalPosition()});
    if (IsActiveAndEnabled()) apply_all();
}

void Animator::Sample(const std::string& state, float normalizedTime) {
    const AnimationClip* clip = FindState(state);
    if (!clip) return;
    // Without a layer there is no fade, and a playing layer that keys the same targets overwrites
    // this pose at the next Update.
    apply(*clip, clip->loop ? wrap01(normalizedTime) : Clamp01(normalizedTime), nullptr);
}

const std::string& Animator::CurrentState(int layerIndex) const {
    // Static, so the returned reference stays valid when nothing plays.
    static const std::string none;
    const Layer* l = find_layer(layerIndex);
    return l && l->clip ? l->clip->name : none;
}

float Animator::NormalizedTime(int layerIndex) const {
    const Layer* l = find_layer(layerIndex);
    return l ? l->normalized : 0.0f;
}

bool Animator::IsInTransition(int layerIndex) const {
    const Layer* l = find_layer(layerIndex);
    return l && l->fadeLength > 0 && l->fadeElapsed < l->fadeLength;
}

void Animator::apply(const AnimationClip& clip, float normalized, Layer* fade) {
    float seconds = clip_seconds(clip, normalized);
    float w = 1;
    if (fade && fade->fadeLength > 0) w = Clamp01(fade->fadeElapsed / fade->fadeLength);
    // The layer's handles match the tracks by index, so they are used only when the counts agree.
    const bool bound = fade && fade->targets.size() == clip.tracks.size();
    for (size_t ti = 0; ti < clip.tracks.size(); ++ti) {
        const PoseTrack& t = clip.tracks[ti];
        // A target not found yet (or gone) is looked for again, as the first time.
        Object* o = bound ? fade->targets[ti].get() : nullptr;
        if (!o) {
            o = resolve(t.target);
            if (bound) fade->targets[ti] = Handle<Object>(o);
        }
        if (!o || t.keys.empty()) continue;
        float rot = t.RotationAt(seconds);
        std::optional<Vec2> pos = t.PositionAt(seconds);
        // w drops below 1 only when fade is set, so fade is not null here. A target missing from
        // the snapshot takes the clip's pose at once.
        if (w < 1) {
            auto from = std::find_if(fade->fadeFrom.begin(), fade->fadeFrom.end(),
                                     [o](const Snapshot& s) { return s.target.get() == o; });
            if (from != fade->fadeFrom.end()) {
                // Blend along the short way round so a fade never spins a limb.
                rot = from->rotation + WrapAngle(rot - from->rotation) * w;
                if (pos) pos = from->position + (*pos - from->position) * w;
            }
        }
        o->SetLocalRotation(rot);
        if (pos) o->SetLocalPosition(*pos);
    }
}

void Animator::apply_all() {
    // The map runs in ascending index, which is what lets higher layers overwrite lower ones.
    for (auto& [index, l] : layers_)
        if (l.clip) apply(*l.clip, l.normalized, &l);
}

void Animator::Update() {
    float dt = GetWorld().Time().deltaTime;
    for (auto& [index, l] : layers_) {
        if (!l.clip) continue;
        const AnimationClip& c = *l.clip;
        if (l.fadeLength > 0) {
            // The fade runs on frame time alone; neither speed scales it, so even a clip with
            // speed 0 fades in.
            l.fadeElapsed += dt;
            if (l.fadeElapsed >= l.fadeLength) {
                // A zero length makes apply use the clip's pose unblended from this frame on.
                l.fadeLength = 0;
                l.fadeFrom.clear();
            }
        }
        // The floor keeps a clip of zero length from dividing by zero.
        float len = std::max(c.length, 1e-4f);
        // With dt 0.1, an animator speed of 1, a clip speed of 2 and a length of 0.5, this
        // advances by 0.4.
        float next = l.normalized + dt * speed * c.speed / len;
        l.normalized = c.loop ? wrap01(next) : Clamp01(next);
    }
    apply_all();
}

}  // namespace nk
