/*
 * Computes an item's stats and price from its base values and level, and words its effects for
 * display. Health, damage and price share one growth factor, so a change to growth() moves all
 * three. Nothing is cached: each call works from the current fields, so a new Level or base value
 * counts at once.
 */
#include "data/equipment.h"

#include <algorithm>
#include <cmath>

namespace nockout {

// The amount sits between a colour tag and "[-]", with any percent sign outside: a Life_Steal of 5
// gives "Life Steal: [C22727FF]5[-]%". Effects that simply apply, such as Immortal, leave the
// amount out.
std::string Equipment_Effect::ToString() const {
    const std::string n = std::to_string(Effect_Amount);
    switch (eType) {
        case Equipment_Effect_Type::Life_Steal: return "Life Steal: [C22727FF]" + n + "[-]%";
        case Equipment_Effect_Type::Mana_Steal: return "Mana Steal: [1F7BD1FF]" + n + "[-]";
        case Equipment_Effect_Type::Critical: return "Critical Chance: [E51111FF]" + n + "[-]%";
        case Equipment_Effect_Type::Lethal: return "Lethal: [000000FF]" + n + "[-]%";
        case Equipment_Effect_Type::Freeze: return "Freeze On Hit: [81B8ECFF]" + n + "[-]%";
        case Equipment_Effect_Type::Burn: return "Burn target for [FF7F27FF]" + n + "[-]% weapon damage";
        case Equipment_Effect_Type::Poison: return "Poison target for [00FF00FF]" + n + "[-]% weapon damage";
        case Equipment_Effect_Type::Damage_Reduce: return "Damage Reduce: [E3AA7FFF]" + n + "[-]%";
        case Equipment_Effect_Type::Dodge: return "Dodge: [BCE37FFF]" + n + "[-]%";
        case Equipment_Effect_Type::Life_Regen: return "Life Regenerate: [C22727FF]" + n + "[-]%";
        case Equipment_Effect_Type::Mana_Regen: return "Mana Regenerate: [1F7BD1FF]" + n + "[-]%";
        case Equipment_Effect_Type::Mana_Cost_Reduce: return "Reduce Mana Cost: [1F7BD1FF]" + n + "[-]%";
        case Equipment_Effect_Type::Damage_Attacker: return "Attacker takes [4D3B1CFF]" + n + "[-]% damage";
        case Equipment_Effect_Type::Resist_Fire: return "Resist Fire: [FF7F27FF]" + n + "[-]%";
        case Equipment_Effect_Type::Resist_Poison: return "Resist Poison: [00FF00FF]" + n + "[-]%";
        case Equipment_Effect_Type::Cant_Be_Frozen: return "Can't be frozen";
        case Equipment_Effect_Type::Immunue_Lethal: return "Immunue to Lethal";
        case Equipment_Effect_Type::Immortal: return "Respawn once each game";
        case Equipment_Effect_Type::Bonus_Gold: return "Bonus Gold On Kill: [FFFF00FF]" + n + "[-]%";
    }
    return {};
}

// Level 0 gives 1, so an item starts at its base values; a multiple of 1.05 at level 2 gives about
// 1.1025.
float Equipment::growth() const noexcept {
    // The float overload keeps the whole product in 32-bit arithmetic.
    return std::pow(levelMultiple, static_cast<float>(Level));
}

float Equipment::Health() const noexcept { return static_cast<float>(baseHealth) * growth(); }

float Equipment::Damage() const noexcept { return static_cast<float>(baseDamage) * growth(); }

// A base price of 1000 at level 2 with a multiple of 1.05 is about 1102.5 and returns 1102.
int64_t Equipment::Price() const noexcept {
    const float price = static_cast<float>(basePrice) * growth();
    // Growth can overflow to infinity at a high level. A positive price then becomes INT64_MAX; a
    // base price of 0 times infinity is NaN, which fails the comparison and gives 0.
    if (!std::isfinite(price)) return price > 0 ? INT64_MAX : 0;
    // Casting a float beyond the int64_t range is undefined, so the value is first held to a bound
    // just under 2^63.
    return static_cast<int64_t>(std::clamp(price, -9.2e18f, 9.2e18f));
}

// Looks only at the effect's type, not its amount. The GameData pickers use it to leave such items
// out.
bool Equipment::CanDamageAttacker() const noexcept {
    return std::any_of(eEffects.begin(), eEffects.end(), [](const Equipment_Effect& e) {
        return e.eType == Equipment_Effect_Type::Damage_Attacker;
    });
}

}  // namespace nockout
