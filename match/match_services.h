#pragma once
// What the campaign and survival matches ask of the services around them: rewarded videos (the
// advertising object), the daily missions, chests, the shop's chest screen, the currency header
// and the rating prompt's match count. A battle reaches them through its world
// (`ServicesOf(world)`): the game's own go to the kept singletons, and a test hands its fakes by
// putting its own `MatchServices` into the world's `MatchContext`.
#include <functional>

#include "data/types.h"

namespace nk {
class World;
}

namespace nockout {

class MatchServices {
public:
    using Action = std::function<void()>;
    // What a gift chest costs (a gift's counter), taken in the chest's own store transaction;
    // false when it cannot be paid.
    using Payment = std::function<bool()>;
    virtual ~MatchServices() = default;

    // `GOAD.ShowRewarded(onCompleted, onFailed)`: true when a video is showing now. Either action
    // runs later, at a physics step after the video closed. False (nothing runs) without one.
    virtual bool ShowRewarded(Action onCompleted, Action onFailed);
    // `DailyMissionController.AddMissionProgress(type, amount)`.
    virtual void AddMissionProgress(DailyMissionType type, float amount);
    // `ShopUI.OpenChest(kind, pay)`: 0 common, 1 rare, 2 epic, through the shop's chest panel;
    // without a shop the chest is drawn and granted at once and the log lists what it held. Either
    // way `pay` and the rewards are one settlement, written before anything is shown. True when
    // the chest is paid and owned.
    virtual bool OpenChest(int kind, const Payment& pay);
    // `ShopUI.OpenShopChest()`.
    virtual void OpenShopChest();
    // `ShopUI.ShowCurrenncy(flag)`: the currency header over the battle.
    virtual void ShowCurrency(bool show);
    // `ShopUI.OpenRateGame()`: counts the match and may offer the rating prompt.
    virtual void OpenRateGame();
};

// What a battle's world carries for its match: the services it reaches (none set: the game's own).
struct MatchContext {
    MatchServices* services = nullptr;
};

// The services of the match in this world.
[[nodiscard]] MatchServices& ServicesOf(nk::World& world);

}  // namespace nockout
