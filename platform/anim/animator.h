#pragma once
// A small code-driven animator: clips of key poses on named descendants, played as states.
//
// A clip holds one track per target object (found by name or "a/b" path below the animator's
// object). A track keys the target's local rotation, and optionally its local position, at times
// in seconds; between keys the pose is interpolated linearly. A state plays from a normalised
// time (0 = start, 1 = end) at the clip's speed times the animator's; a looping clip wraps, any
// other holds its last pose. A clip with speed 0 stays where it was put, which is how a pose is
// scrubbed from code (a draw held at the strength of a drag).
//
// Layers are independent slots; each frame layer 0 is applied first and higher layers overwrite
// the targets they key. A cross-fade blends from the pose the targets had when it began.
// Only the targets a clip keys are touched, so code may drive other objects of the same tree.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

namespace nk {

struct PoseKey {
    float time = 0;      // seconds from the start of the clip
    float rotation = 0;  // local rotation, degrees
    std::optional<Vec2> position;  // local position, when keyed
};

struct PoseTrack {
    std::string target;          // name or path below the animator's object
    std::vector<PoseKey> keys;   // sorted by time
    [[nodiscard]] float RotationAt(float seconds) const;
    // The keyed position at a time, or nothing when no key of the track has a position.
    [[nodiscard]] std::optional<Vec2> PositionAt(float seconds) const;
};

struct AnimationClip {
    std::string name;
    float length = 1;    // seconds; at least the time of the last key
    bool loop = false;
    float speed = 1;     // 0 holds the pose at the normalised time it was played from
    std::vector<PoseTrack> tracks;

    // Adds a key (kept in time order) to the track of a target, making the track on first use.
    AnimationClip& Key(const std::string& target, float time, float rotation);
    AnimationClip& Key(const std::string& target, float time, float rotation, Vec2 position);
    [[nodiscard]] PoseTrack* Track(const std::string& target);
};

class Animator : public Behaviour {
public:
    float speed = 1;  // multiplies every state's speed

    // Adds a state, replacing one of the same name.
    void AddState(AnimationClip clip);
    [[nodiscard]] bool HasState(const std::string& name) const;
    [[nodiscard]] const AnimationClip* FindState(const std::string& name) const;

    // Plays a state on a layer from a normalised time, cutting off whatever the layer played.
    // The pose is applied at once when the animator is running. Unknown states are ignored.
    void Play(const std::string& state, int layer = 0, float normalizedTime = 0);
    // Like Play, but blends over `seconds` from the current pose of the state's targets.
    void CrossFade(const std::string& state, float seconds, int layer = 0, float normalizedTime = 0);
    // Poses the targets as the state looks at a normalised time, without changing what plays.
    void Sample(const std::string& state, float normalizedTime);

    // What a layer plays ("" when nothing) and where it is, 0..1 (loops wrap).
    [[nodiscard]] const std::string& CurrentState(int layer = 0) const;
    [[nodiscard]] float NormalizedTime(int layer = 0) const;
    [[nodiscard]] bool IsInTransition(int layer = 0) const;

    void Update() override;

private:
    struct Snapshot {
        Handle<Object> target;
        float rotation;
        Vec2 position;
    };
    struct Layer {
        const AnimationClip* clip = nullptr;
        float normalized = 0;
        float fadeLength = 0;   // seconds, 0 = no fade
        float fadeElapsed = 0;
        std::vector<Snapshot> fadeFrom;
        std::vector<Handle<Object>> targets;  // the objects of clip's tracks, bound once per clip
    };
    Layer& layer(int index);
    [[nodiscard]] const Layer* find_layer(int index) const;
    Object* resolve(const std::string& target);
    void apply(const AnimationClip& clip, float normalized, Layer* layer);
    void apply_all();

    std::map<std::string, AnimationClip> states_;  // nodes stay put: layers point into them
    std::map<int, Layer> layers_;
    std::map<std::string, Handle<Object>> bindings_;
};

}  // namespace nk
