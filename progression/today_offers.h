#pragma once
// Today's deal (a bow and an outfit for coins, one deal a day) and today's try (a strong loadout
// to play once in survival, then a chest).
#include <cstdint>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/local_clock.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"
#include "progression/preview_fighter.h"

namespace nockout {

class ChestRewardItem;

// The stored deal "year:month:day:bow:outfit:bought".
struct DealRecord {
    nk::LocalDate date;
    int32_t bow = 1;
    int32_t outfit = 1;
    int32_t bought = 0;
};

class TodayDealUI : public nk::Behaviour {
public:
    static inline const std::string kKey = "LastDealDate";
    static inline const std::string kDefault = "2017:12:20:1:1:0";
    static inline const std::string kBoughtText = "You purchased today's deal! Comeback tomorrow for more deals";

    nk::Handle<nk::Object> dummy;
    PreviewFighter preview;
    nk::Handle<ChestRewardItem> outfitSlot, bowSlot;
    nk::Handle<nk::Button> sprBuy;
    nk::Handle<nk::Label> lbBuy, lbPrice;
    float noteWidth = 1300;  // the countdown breaks into lines inside the window it is shown in
    nk::Handle<nk::Object> groupBuy, groupDone, panelToShow, eff;
    int32_t BowID = 0, OutfitID = 0;
    int32_t price = 0;

    [[nodiscard]] static std::string LastDealDate();
    static void SetLastDealDate(const std::string& v);
    // Throws StoredDataError when the stored record does not read.
    [[nodiscard]] static DealRecord GetDeal();
    [[nodiscard]] static std::string FormatDeal(const DealRecord& d);
    [[nodiscard]] static bool IsDealPurchased() { return GetDeal().bought == 1; }
    // 5 x (outfit's base price + bow's base price); 0 when the tables lack either.
    [[nodiscard]] static int32_t DealPrice(int32_t outfit, int32_t bow);

    // A new deal when today is later than the stored deal's day.
    static void CheckToLoadNewDeal();
    static void LoadNewDeal();
    void ShowDealPanel();
    void ShowDeal();
    void BuyDeal();
    void Close();
    nk::Routine countTimeLeft();
    void OnDisable() override;

    static TodayDealUI* Build(nk::World& w, nk::Object* parent);

private:
    nk::RoutineId countdown_ = 0;
};

class TodayTryUI : public nk::Behaviour {
public:
    static constexpr int32_t kMaxTries = 5;
    nk::Handle<nk::Object> dummy;
    PreviewFighter preview;
    nk::Handle<ChestRewardItem> outfitSlot, bowSlot;
    nk::Handle<nk::Button> FreeTryButton, VideoTryButton, ClaimRewardButton;
    nk::Handle<nk::Label> lbClaimDesc, lbVideoLeft;
    nk::Handle<nk::UiSprite> sprVideoTry;

    void OnEnable() override;
    void Refresh();
    void TryThisLoadout();
    void WatchVideoToTryThisLoadout();
    void ClaimReward();
    void Close();

    static TodayTryUI* Build(nk::World& w, nk::Object* parent);
};

}  // namespace nockout
