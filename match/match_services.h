#pragma once
// What the campaign and survival matches ask of the services around them: rewarded videos, the
// daily missions, chests and the shop's chest screen. The owners of those fill the hooks in; until
// they do, each call has a local answer that does the job on a desktop (below) and says so in the
// log.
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
    // `ShopUI.OpenChest(kind)`: 0 common, 1 rare, 2 epic.
    static inline std::function<void(int kind)> openChest;
    // `ShopUI.OpenShopChest()`.
    static inline std::function<void()> openShopChest;

    // A desktop has no advert network: the local video counts as watched and its completion runs
    // at the next physics step, as a real one would.
    static bool ShowRewarded(Action onCompleted, Action onFailed);
    // Without the mission controller: adds to the first stored mission of today's list of that
    // kind that is not yet done ("DailyMissionType" / "DailyMissionProgress" / "DailyMissionAmount"
    // + place), the way the controller does.
    static void AddMissionProgress(DailyMissionType type, float amount);
    static void OpenChest(int kind);
    static void OpenShopChest();

    // Runs the video results waiting for a physics step; the battle scene's controller calls it
    // from its own physics step.
    static void DeliverPending();
    // Forgets the hooks and anything pending (tests, scene ends).
    static void Reset();

private:
    static inline std::vector<Action> pending_;
};

}  // namespace nockout
