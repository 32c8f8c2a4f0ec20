#pragma once
// The shop panel (chests and free rewards) and the energy panel.
#include <functional>

#include "platform/core/behaviour.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"

namespace nockout {

class ShopUI;

class PurchasePanelUI : public nk::Behaviour {
public:
    nk::Handle<nk::Object> GroupChest, GroupFreeReward;
    nk::Handle<nk::UiSprite> sprChest, sprFree;
    nk::Handle<ShopUI> controller;
    nk::Handle<nk::Label> lbCommonTime, lbRareTime, lbEpicTime;
    nk::Handle<nk::Button> btnCommonBuy, btnCommonFree, btnRareBuy, btnRareFree, btnEpicBuy, btnEpicFree;
    nk::Handle<nk::Label> lbVideoCoinLeft, lbVideoDiamondLeft;
    nk::Handle<nk::Button> btnVideoCoin, btnVideoDiamond;

    void OnEnable() override;
    void ShowTimeChest(int64_t commonLeft, int64_t rareLeft, int64_t epicLeft);
    void SelectChestTab();
    void SelectFreeTab();
    void BuyCommonChest();
    void FreeOpenCommonChest();
    void BuyRareChest();
    void FreeOpenRareChest();
    void BuyEpicChest();
    void FreeOpenEpicChest();
    void ShowNumVideoLeft();
    void WatchVideoGetCoin();
    void WathVideoGetDiamond();
    void BackToMenu();

    // What one watched video of the free tab pays (1200 coins, 5 diamonds) while today's count
    // lasts; false, paying nothing, once it is used up.
    static bool PayCoinVideo();
    static bool PayDiamondVideo();
    static constexpr int64_t kVideoCoins = 1200;
    static constexpr int64_t kVideoDiamonds = 5;

    static PurchasePanelUI* Build(nk::World& w, nk::Object* parent, ShopUI& shop);
};

class PurchaseEnergyUI : public nk::Behaviour {
public:
    std::function<void()> onPurchaseSuccess;
    nk::Handle<nk::Label> lbEnergyNow;
    nk::Handle<nk::Label> lbShort;            // why a tapped offer did nothing
    nk::Handle<nk::Button> btnCoins, btnDiamonds;

    void OnEnable() override;
    void Update() override;
    void SetOnPurchaseSuccess(std::function<void()> done) { onPurchaseSuccess = std::move(done); }
    void Buy6Energy();
    void Buy15Energy();
    void Buy30Energy();
    void Close();

    static PurchaseEnergyUI* Build(nk::World& w, nk::Object* parent);

private:
    void done();
};

}  // namespace nockout
