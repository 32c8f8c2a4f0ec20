#pragma once
// The rule of an arrow hit, apart from its drawing: the attacker's on-hit effects, the damage
// modifiers of both sides, the computer's handicap and the zone's multiplier. It makes its random
// rolls through `HitDice` and tells `HitSteps` what happens on the way, in the order it happens,
// so a fighter can apply each step at once and the random stream is drawn in the same order as the
// steps are shown. A test gives it fixed dice and a list of steps, without a world.
#include <span>

#include "combat/damage_source.h"
#include "data/equipment.h"

namespace nockout {

// The rolls of the rule: true with `chance` percent.
class HitDice {
public:
    virtual ~HitDice() = default;
    virtual bool Roll(float chance) = 0;
};

// What the rule makes happen, in order. Each default does nothing.
class HitSteps {
public:
    virtual ~HitSteps() = default;
    virtual void Freeze() {}                       // the target freezes (it may refuse)
    virtual void Burn(float /*perTick*/) {}        // the attacker sets the target alight
    virtual void Poison(float /*perTick*/) {}      // the attacker poisons the target
    virtual void LifeSteal(float /*amount*/) {}    // the attacker heals, without a show
    virtual void ManaSteal(float /*amount*/) {}    // the attacker regains mana, without a show
    virtual void Word(const char* /*word*/) {}     // "Critical", "Lethal" or "Dodge" over the hit
    virtual void Reflect(float /*damage*/) {}      // the target's armour sends this back to the attacker
};

struct HitInput {
    float damage = 0;            // the arrow's damage
    float zoneMultiplier = 1;    // the hit zone's damage multiplier
    bool fromSkill = false;
    // The attacker, when there is one: its effects, whether it still stands and whether the
    // computer plays it.
    bool hasAttacker = false;
    std::span<const Equipment_Effect> attackerEffects;
    bool attackerAlive = false;
    bool attackerIsComputer = false;
    // The fighter whose part was hit (for a lethal blow) and the fighter taking the hit.
    float victimMaxHealth = 100;
    bool victimImmuneLethal = false;
    std::span<const Equipment_Effect> takerEffects;
};

struct HitOutcome {
    float damage = 0;  // the health the hit takes, before it is capped at what is left
    DamageSource source = DamageSource::Arrow;
};

// The three stages in their order, each on its own: the attacker's effects on the target (from
// the damage as passed in), the attacker's damage modifiers, then the taker's.
void ApplyAttackerEffects(const HitInput& in, HitDice& dice, HitSteps& steps);
[[nodiscard]] float ModifyDamageOnHit(const HitInput& in, float damage, HitDice& dice, HitSteps& steps);
[[nodiscard]] float ModifyDamageOnTake(const HitInput& in, float damage, HitDice& dice, HitSteps& steps);

// The whole hit: the stages, the kind of damage, the computer's handicap (70 %) and the zone.
[[nodiscard]] HitOutcome ResolveHit(const HitInput& in, HitDice& dice, HitSteps& steps);

}  // namespace nockout
