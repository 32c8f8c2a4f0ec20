#pragma once
// The item model shared by the outfit (the fighter itself), the bow and the jewel.
//
// Equipment is a plain value class, independent of the engine's objects, so that the fighter, the
// bow and the jewel can inherit it next to their behaviour base:
//     class Stickman : public nk::Behaviour, public nockout::Equipment { ... };
// A template's stats are copied in with `static_cast<Equipment&>(bow) = tmpl.equipment;`.
#include <cstdint>
#include <string>
#include <vector>

#include "data/types.h"

namespace nockout {

struct Equipment_Effect {
    Equipment_Effect_Type eType = Equipment_Effect_Type::Life_Steal;
    int32_t Effect_Amount = 0;

    // The line shown in the armory, with the toolkit's colour markup; empty for an unknown type.
    [[nodiscard]] std::string ToString() const;

    friend bool operator==(const Equipment_Effect&, const Equipment_Effect&) = default;
};

class Equipment {
public:
    std::string EquipmentName;
    int32_t ID = 0;
    // From 1 for ordinary items; 0 keeps an item out of the pickers of lower-or-equal rank.
    int32_t Rank = 1;
    // Counted from 0, shown as Level + 1; set by whoever places the item.
    int32_t Level = 0;
    std::vector<Equipment_Effect> eEffects;
    int32_t basePrice = 0;
    int32_t baseDamage = 0;
    int32_t baseHealth = 0;
    int32_t baseMana = 0;
    float levelMultiple = 1.05f;
    // Kept with the item; no formula reads it.
    float rankMultiple = 1.1f;

    // Stats at the current level, in 32-bit float arithmetic.
    [[nodiscard]] float Health() const noexcept;
    [[nodiscard]] float Damage() const noexcept;
    // The mana bonus does not grow with the level.
    [[nodiscard]] float Mana() const noexcept { return static_cast<float>(baseMana); }
    // Upgrade price at the current level, truncated toward zero.
    [[nodiscard]] int64_t Price() const noexcept;

    [[nodiscard]] bool CanDamageAttacker() const noexcept;

    [[nodiscard]] int32_t BaseHealth() const noexcept { return baseHealth; }
    [[nodiscard]] int32_t BaseDamage() const noexcept { return baseDamage; }
    [[nodiscard]] int32_t BasePrice() const noexcept { return basePrice; }
    [[nodiscard]] int32_t BaseMana() const noexcept { return baseMana; }
    void SetBaseHealth(int32_t v) noexcept { baseHealth = v; }
    void SetBaseDamage(int32_t v) noexcept { baseDamage = v; }
    void SetBasePrice(int32_t v) noexcept { basePrice = v; }
    void SetBaseMana(int32_t v) noexcept { baseMana = v; }

private:
    [[nodiscard]] float growth() const noexcept;
};

}  // namespace nockout
