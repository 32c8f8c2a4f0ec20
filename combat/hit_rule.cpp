#include "combat/hit_rule.h"

namespace nockout {

using Type = Equipment_Effect_Type;

// The attacker's effects that act on the target: a freeze, a burn or a poison from a share of the damage.
void ApplyAttackerEffects(const HitInput& in, HitDice& dice, HitSteps& steps) {
    for (const Equipment_Effect& e : in.attackerEffects) {
        const float a = static_cast<float>(e.Effect_Amount);
        switch (e.eType) {
            case Type::Freeze:
                if (dice.Roll(a)) steps.Freeze();
                break;
            case Type::Burn: steps.Burn(a * in.damage * 0.01f); break;
            case Type::Poison: steps.Poison(a * in.damage * 0.01f); break;
            default: break;
        }
    }
}

// The attacker's effects that change the damage: steals, a critical double, a lethal blow.
float ModifyDamageOnHit(const HitInput& in, float damage, HitDice& dice, HitSteps& steps) {
    for (const Equipment_Effect& e : in.attackerEffects) {
        const float a = static_cast<float>(e.Effect_Amount);
        switch (e.eType) {
            case Type::Life_Steal:
                // An arrow still in flight when its archer fell must not bring the archer back.
                if (in.attackerAlive) steps.LifeSteal(damage * a * 0.01f);
                break;
            case Type::Mana_Steal: steps.ManaSteal(a); break;
            case Type::Critical:
                if (dice.Roll(a)) {
                    damage *= 2;
                    steps.Word("Critical");
                }
                break;
            case Type::Lethal:
                // The roll is made whether or not the victim is immune.
                if (dice.Roll(a) && !in.victimImmuneLethal) {
                    damage = in.victimMaxHealth * 100;
                    steps.Word("Lethal");
                }
                break;
            default: break;
        }
    }
    return damage;
}

// The taker's effects: armour that sends the damage back, a reduction, a dodge.
float ModifyDamageOnTake(const HitInput& in, float damage, HitDice& dice, HitSteps& steps) {
    for (const Equipment_Effect& e : in.takerEffects) {
        const float a = static_cast<float>(e.Effect_Amount);
        switch (e.eType) {
            case Type::Damage_Attacker:
                // The whole current damage goes back, whatever the amount.
                if (in.hasAttacker) steps.Reflect(damage);
                break;
            case Type::Damage_Reduce: damage *= 1 - a * 0.01f; break;
            case Type::Dodge:
                if (dice.Roll(a)) {
                    damage *= 0;
                    steps.Word("Dodge");
                }
                break;
            default: break;
        }
    }
    return damage;
}

HitOutcome ResolveHit(const HitInput& in, HitDice& dice, HitSteps& steps) {
    if (in.hasAttacker) ApplyAttackerEffects(in, dice, steps);
    float d = in.hasAttacker ? ModifyDamageOnHit(in, in.damage, dice, steps) : in.damage;
    HitOutcome out;
    out.source = in.fromSkill                                       ? DamageSource::Skill
                 : d >= in.victimMaxHealth * 100 && d > in.damage   ? DamageSource::Lethal
                 : d > in.damage * 1.5f                             ? DamageSource::Critical
                                                                    : DamageSource::Arrow;
    d = ModifyDamageOnTake(in, d, dice, steps);
    if (in.hasAttacker && in.attackerIsComputer) d *= 0.7f;
    out.damage = d * in.zoneMultiplier;
    return out;
}

}  // namespace nockout
