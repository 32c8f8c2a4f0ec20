#pragma once
// The rating prompt: asks for a rating on the store, in a plain form or with a coin reward.
#include <functional>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

namespace nockout {

class RateGameUI : public nk::Behaviour {
public:
    static constexpr int64_t kRewardCoins = 8000;
    // Opens the store's review page; empty when this build has none.
    // Opens the store's review page of the game (the menu sets it on its world).
    [[nodiscard]] static std::function<void()>& StorePageOf(nk::World& world);

    nk::Handle<nk::Object> groupRateNormal, groupRate5stars;
    // 0 plain, 1 with the coin reward (the shop's RateGameType).
    int32_t rateGameType = 0;

    void Show(int32_t type);
    void RateNow();
    void Close();
    void OnEnable() override;
};

// The prompt of the current scene, built over everything on its own canvas when first asked for.
RateGameUI& EnsureRatePrompt(nk::World& w);

}  // namespace nockout
