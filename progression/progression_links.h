#pragma once
// What the shop layer's screens hand on to the screens composed above them: the battle scene's
// reward wheel, and the menu's rating prompt, armory badge and deal badge. The world carries them
// (`LinksOf(world)`); the layer that builds those screens fills them in. An empty one is skipped.
#include <cstdint>
#include <functional>

namespace nk {
class World;
}

namespace nockout {

struct ProgressionLinks {
    std::function<void(int32_t level)> showVictorySpin;        // the battle scene's wheel
    std::function<void(int32_t rateGameType)> showRatePrompt;  // the menu's rating prompt
    std::function<void()> checkArmory;                         // the armory badge after new items
    std::function<void(bool shown)> dailyDealAlert;            // the today's-deal badge
};

[[nodiscard]] ProgressionLinks& LinksOf(nk::World& world);

}  // namespace nockout
