#pragma once
// What the fight needs from the match, the backdrop and the sound table: the fight's context,
// carried by its world (`world.Context<FightContext>()`). The owners fill it in when they start;
// a fight that finds an entry empty says so once in the log and does without.
#include <functional>

#include "combat/damage_source.h"
#include "platform/audio/audio.h"
#include "platform/core/math.h"

namespace nk {
class World;
}

namespace nockout {

class Stickman;

struct FightContext {
    // A free spawn point on the left or right half of the field inside a box of this size: where
    // a phase shift lands (the match fills it). Without it the fighter reappears where it vanished.
    std::function<nk::Vec2(bool left, nk::Vec2 box)> getSpawnPosition;
    // Shakes the battle camera along a vector (a kill by a headshot; the backdrop fills it).
    std::function<void(nk::Vec2)> shakeCamera;
    // Replaces the game's sound table (tests, silent runs); a null clip plays nothing.
    std::function<nk::ClipRef(int)> effectClip;
    // Every loss of health with its cause and the health actually taken (never more than was
    // left): the balance simulator adds them up.
    std::function<void(Stickman* attacker, Stickman* victim, DamageSource, float)> onDamage;
};

// The fight's context of this world.
[[nodiscard]] FightContext& FightOf(nk::World& world);

// The clip of the sound table at an index (or of the world's replacement), or null.
[[nodiscard]] nk::ClipRef CombatClip(nk::World& world, int index);

// Half the width and height of the visible world, from the main camera. Without a camera it is
// (0, 0), with a warning in the log.
[[nodiscard]] nk::Vec2 GetScreenWorldSize(nk::World& world);

// Sound clip indexes the fight plays.
namespace Clip {
inline constexpr int ArrowRelease = 1;
inline constexpr int PhaseOut = 2;
inline constexpr int PhaseIn = 3;
inline constexpr int Appear = 5;
inline constexpr int ShieldUp = 6;
inline constexpr int Restore = 8;
inline constexpr int Draw = 9;
inline constexpr int HeadHit = 10;
inline constexpr int BodyHit = 11;
inline constexpr int GroundHit = 12;
inline constexpr int Death = 13;
}  // namespace Clip

}  // namespace nockout
