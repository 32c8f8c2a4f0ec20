#pragma once
// Where a fighter's lost health came from (the balance tables add it up).

namespace nockout {

enum class DamageSource { Arrow, Critical, Lethal, Burn, Poison, Reflect, Skill };
inline constexpr int kDamageSources = 7;

}  // namespace nockout
