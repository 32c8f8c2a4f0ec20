#pragma once
// What the campaign and survival matches ask of the services around them: rewarded videos (the
// advertising object), the daily missions, chests and the shop's chest screen. A hook, when set,
// takes the call instead (tests, and the shop once it opens its own chest screen).
#include <functional>
#include <vector>

#include "data/types.h"

namespace nockout {

struct MatchServices {
    using Action = std::function<void()>;
    // `GOAD.ShowRewarded(onCompleted, onFailed)`: true when a video is showing now. Either action
    // runs later, at a physics step after the video closed.
    static inline std::function<bool(Action onCompleted, Action onFailed)> showRewarded;
    // `DailyMissionController.AddMissionProgress(type, amount)`.
    static inline std::function<void(DailyMissionType, float)> addMissionProgress;
    // What a gift chest costs (a gift's counter), taken in the chest's own store transaction;
    // false when it cannot be paid.
    using Payment = std::function<bool()>;
    // `ShopUI.OpenChest(kind, pay)`: 0 common, 1 rare, 2 epic. True when paid and granted.
    static inline std::function<bool(int kind, const Payment& pay)> openChest;
    // `ShopUI.OpenShopChest()`.
    static inline std::function<void()> openShopChest;

    // Through the advertising object; false (nothing runs) without one.
    static bool ShowRewarded(Action onCompleted, Action onFailed);
    static void AddMissionProgress(DailyMissionType type, float amount);
    // Through the shop's chest panel; without a shop the chest is drawn and granted at once and
    // the log lists what it held. Either way `pay` and the rewards are one settlement, written
    // before anything is shown. True when the chest is paid and owned.
    static bool OpenChest(int kind, const Payment& pay = {});
    static void OpenShopChest();
    static void Reset();
};

}  // namespace nockout
