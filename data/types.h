#pragma once
// The small shared vocabularies of the game. The numbers are stored and authored: never renumber.
#include <cstdint>

namespace nockout {

// Gold, diamonds and mana potions are counts in the profile; outfits, bows and jewels are owned items.
enum class ItemType : int32_t { Gold = 0, Diamond = 1, ManaPotion = 2, Outfit = 3, Bow = 4, Jewel = 5 };

enum class Gameplay_State : int32_t { None = 0, Pregame = 1, Ingame = 2, Pause = 3, PostGame = 4 };

// The one-player modes put the person on the left.
enum class Player_Side : int32_t { Left = 0, Right = 1 };

enum class Equipment_Effect_Type : int32_t {
    Life_Steal = 0,
    Mana_Steal = 1,
    Critical = 2,
    Lethal = 3,
    Freeze = 4,
    Burn = 5,
    Poison = 6,
    Damage_Reduce = 7,
    Dodge = 8,
    Life_Regen = 9,
    Mana_Regen = 10,
    Mana_Cost_Reduce = 11,
    Damage_Attacker = 12,
    Resist_Fire = 13,
    Resist_Poison = 14,
    Cant_Be_Frozen = 15,
    Immunue_Lethal = 16,
    Immortal = 17,
    Bonus_Gold = 18,
};
inline constexpr int kEquipmentEffectTypeCount = 19;

enum class DailyMissionType : int32_t {
    Kill = 0,
    Shoot = 1,
    Win = 2,
    DealDamage = 3,
    PlaySurvival = 4,
    PlayCampaign = 5,
    Headshot = 6,
};

enum class Campaign_Mission_Type : int32_t {
    Kill = 0,
    Headshot = 1,
    Arrow = 2,
    Time = 3,
    KillStreak = 4,
    Skill_Use = 5,
    Skill_Kill = 6,
};
inline constexpr int kCampaignMissionTypeCount = 7;

}  // namespace nockout
