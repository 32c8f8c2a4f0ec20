#pragma once
// The shop controller of the whole run: the currency counters over every screen, the coin and
// diamond checks every purchase goes through, the chest tables and the chest reward panel, the
// shop panel with its chest and free-rewards tabs, the energy panel and the rating prompt count.
#include <cstdint>
#include <functional>

#include "data/types.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"
#include "progression/chests.h"

namespace nockout {

class CongratsPanelUI;
class PurchasePanelUI;
class PurchaseEnergyUI;

class ShopUI : public nk::Behaviour {
public:
    static inline thread_local ShopUI* instance = nullptr;

    nk::Handle<PurchasePanelUI> purchaseUI;
    nk::Handle<CongratsPanelUI> chestPanel;
    nk::Handle<PurchaseEnergyUI> energyUI;
    nk::Handle<nk::Label> lbCoinEff, lbDiamondEff, lbEnergyEff;
    nk::Handle<nk::Object> coinAddEff, diamondAddEff, energyAddEff;
    nk::Handle<nk::Label> lbCoin, lbDiamond, lbEnergy;
    nk::Handle<nk::Tween> coinFlash, diamondFlash;
    nk::Handle<nk::Object> CurrencyGroup;
    ChestRates rates;  // commonRate, rareRate, epicRate
    // 0 plain rating prompt, 1 with a coin reward, 2 never (the remote setting "user_rate_gameplay").
    int32_t RateGameType = 0;

    // Screens of other layers the shop opens: the rating prompt (menu) and, when set, a victory
    // wheel other than the battle scene's own.

    // The shop of the run: the existing one, or a new one that survives scene loads.
    static ShopUI& Ensure(nk::World& world);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowCurrenncy(bool flag);
    void ShowCoin(int64_t coin, int64_t addorminus);
    void ShowDiamond(int64_t diamond, int64_t addorminus);
    void ShowEnergy(int32_t energy, int32_t addorminus);
    bool CheckEnoughCoin(int64_t price);
    bool CheckEnoughDiamond(int64_t price);
    void TingTing(ItemType itemType);
    void OpenRateGame();
    void OpenShopEnergy(std::function<void()> e);
    void OpenShopChest();
    void OpenShopFree();
    void ShowVictorySpin(int32_t level);
    void SetupChestRate();
    // Draws a chest of kind `id`, takes `pay` and grants the rewards in one store transaction
    // (SettleChest), then shows them on the reward panel; Continue only closes it. False, with
    // nothing shown or written, when it could not be paid or saved.
    bool OpenChest(int32_t id, const ChestPayment& pay = {});
    // One weighted draw from a table.
    [[nodiscard]] ChestReward GetOneChestReward(const std::vector<ChestOpenItem>& appliedRate) const;

    // The chest timers, once a second for the whole run.
    nk::Routine ChestTimer();
    // Whether the rating prompt opens at this match count.
    [[nodiscard]] static bool RatePromptAt(int32_t playCount) noexcept {
        return playCount == 10 || playCount == 30 || playCount == 60;
    }

private:
    void spend(nk::Handle<nk::Label>& label, int64_t change);
    void gain(nk::Handle<nk::Object>& effect);
    nk::Subscription coinSub_ = 0, diamondSub_ = 0, energySub_ = 0, notEnoughSub_ = 0, rateTypeSub_ = 0;
    bool subscribed_ = false;
};

// Builds the shop (its canvas, counters and overlay panels) as a new object of `world`.
ShopUI* BuildShop(nk::World& world);

}  // namespace nockout
