/*
 * Builds and runs the daily missions screen and the seven-day reward panel. Both are built hidden,
 * with a second set of positions for an upright display, and fill in their state when enabled. A
 * click on a mission row goes to its screen, on to the controller, and back to ShowList, which
 * redraws from stored state. The reward panel reads its prizes from a content file, and PayToday
 * settles prize, refills and claim record together before moving to the next day. Callbacks hold
 * handles, because a click or a finished video may come after the screen is gone.
 */
#include "progression/daily_screens.h"

#include <cmath>

#include "data/game_data.h"
#include "data/json_reader.h"
#include "data/player_data.h"
#include "data/settlement.h"
#include "data/wallet.h"
#include "platform/content_files.h"
#include "platform/core/log.h"
#include "platform/store/settings_store.h"
#include "platform/core/world.h"
#include "progression/daily_mission.h"
#include "progression/rewarded_video.h"
#include "progression/shop_ui.h"
#include "progression/ui_kit.h"

namespace nockout {

namespace {

ShopUI& shopOf(nk::World& w) { return ShopUI::Ensure(w); }

// Rounds for display only, so 1234.4 damage shows as "1234"; whether a mission is done is decided
// on the unrounded numbers.
std::string whole(float v) { return std::to_string(static_cast<long long>(std::nearbyint(static_cast<double>(v)))); }

}  // namespace

// --- Mission rows ---

DailyMissionItem* DailyMissionItem::Build(nk::World& w, nk::Object* parent, nk::Vec2 at) {
    // Places each part for the wide layout and records its upright position in the row's own
    // arrangement. Nothing is switched here: the window's callback applies that arrangement to the
    // rows when the display turns. Texts stay empty until SetItem.
    nk::Object* o = w.Create("MissionRow", parent);
    o->SetLocalPosition(at);
    auto* row = o->Add<DailyMissionItem>();
    // Upright a row takes two lines: the mission on the first, its reward and claim under it.
    row->upright = std::make_shared<nk::UiArrangement>();
    nk::UiArrangement& up = *row->upright;
    up.Add(&ui::Pic(w, o, "ui_panel_dark", {0, 0}, {1380, 150}, true)->GetObject(), {{0, 0}, std::nullopt, 1, nk::Vec2{820, 230}});
    // The panel is fetched as the child added last, so this has to run before the glow is created.
    o->Children().back()->Get<nk::UiSprite>()->sliceBorder = 0.25f;
    nk::UiSprite* glow = ui::Pic(w, o, "ui_glow", {-600, 0}, {170, 170});
    glow->color = {1, 0.9f, 0.6f, 0.35f};
    up.Add(&glow->GetObject(), {{-330, 45}});
    row->sprIcon = ui::Pic(w, o, "killlll", {-600, 0}, {120, 120});
    up.Add(&row->sprIcon->GetObject(), {{-330, 45}});
    row->lbDesc = ui::Text(w, o, "", {-510, 0}, 40, 560, nk::TextAlign::Left);
    up.Add(&row->lbDesc->GetObject(), {{-250, 45}});
    row->sprReward = ui::Pic(w, o, "ui_mainmenu_header_icon_gold", {170, 0}, {70, 70});
    up.Add(&row->sprReward->GetObject(), {{-330, -50}});
    row->lbReward = ui::Text(w, o, "", {215, 0}, 40, 200, nk::TextAlign::Left);
    up.Add(&row->lbReward->GetObject(), {{-280, -50}});
    row->lbReward->color = nk::Color::Bytes(255, 214, 80);
    nk::Handle<DailyMissionItem> hr(row);
    nk::Button* claim = ui::Btn(w, o, "ui_btn_normal", "", {540, 0}, {280, 104}, [hr] {
        if (hr) hr->CollectPrize();
    });
    row->sprClaim = claim->GetObject().Get<nk::UiSprite>();
    // The button's caption doubles as the progress display: SetItem writes the count, "Claim" or
    // "Completed" into it.
    row->lbProgress = ui::Caption(claim);
    up.Add(&claim->GetObject(), {{250, -48}});
    return row;
}

// Runs again at each redraw, so one row can show a different mission after a new draw. It also
// stores the screen and the mission's place, which the claim button needs later.
void DailyMissionItem::SetItem(const DailyMission& dm, DailyMissionUI& c) {
    controller = &c;
    id = dm.missionOrder;
    if (sprIcon) sprIcon->picture = DailyMission::IconSprite(dm.type);
    if (lbDesc) ui::SetFitted(lbDesc.get(), dm.Description(), 40, 560);
    if (lbReward) lbReward->text = std::to_string(dm.Reward());
    nk::Button* b = sprClaim ? sprClaim->GetObject().Get<nk::Button>() : nullptr;
    std::string text;
    // Being done is tested before being claimed, which leaves three states: an open mission shows
    // a count such as "12/25", a claimed one "Completed", and only a done but unclaimed one gets
    // an enabled button.
    if (!dm.IsDone()) {
        ui::SetButton(b, "ui_btn_normal", false);
        text = whole(dm.CurrentProgress()) + "/" + whole(dm.Amount());
    } else if (dm.Collected()) {
        ui::SetButton(b, "ui_btn_yellow", false);
        text = "Completed";
    } else {
        ui::SetButton(b, "ui_btn_green", true);
        text = "Claim";
    }
    if (lbProgress) ui::SetFitted(lbProgress.get(), text, 40, 240);
}

// Goes through the screen instead of the controller, because a claim also changes the count on the
// chest button and needs a full redraw.
void DailyMissionItem::CollectPrize() {
    if (DailyMissionUI* c = controller.get()) c->ClaimOneReward(id);
}

// --- Missions screen ---

DailyMissionUI* DailyMissionUI::Build(nk::World& w, nk::Object* parent) {
    nk::Object* holder = w.Create("DailyMissions", parent);
    auto* ui = holder->Add<DailyMissionUI>();
    nk::Handle<DailyMissionUI> hu(ui);
    ui::Window win = ui::MakeWindow(w, holder, "Window", "Daily missions", {1560, 800}, [hu] {
        if (hu) hu->BackToMenu();
    });
    nk::Object* rows = w.Create("GroupMission", win.body);
    ui->GroupMission = rows;
    // Upright the window stands tall: the rows in two lines each, the chest under them.
    auto upright = std::make_shared<nk::UiArrangement>();
    for (int i = 0; i < 3; ++i) {
        // The rows sit 170 apart at 245, 75 and -95; upright they are taller and sit 250 apart at
        // 330, 80 and -170.
        ui->dmItem.emplace_back(DailyMissionItem::Build(w, rows, {0, 245.0f - 170.0f * i}));
        upright->Add(&ui->dmItem.back()->GetObject(), {{0, 330.0f - 250.0f * i}});
    }

    nk::Object* loadNew = w.Create("GroupLoadNew", win.body);
    ui->GroupLoadNew = loadNew;
    ui::Pic(w, loadNew, "ui_glow", {0, 150}, {300, 300})->color = {1, 0.9f, 0.6f, 0.5f};
    ui::Pic(w, loadNew, "ui_chest_rare_open", {0, 150}, {220, 200});
    nk::Label* done = ui::Text(w, loadNew, "All of today's missions are done!", {0, 10}, 48, 1300);
    nk::Label* next = ui::Text(w, loadNew, "New missions come tomorrow, or draw a new set now:", {0, -60}, 34, 1300);
    upright->Add(&next->GetObject(), {{0, -80}});
    nk::Button* dia = ui::Btn(w, loadNew, "ui_btn_blue", "", {-200, -170}, {340, 110}, [hu] {
        if (hu) hu->PurchaseWithDiamond();
    });
    ui::Pic(w, &dia->GetObject(), "ui_mainmenu_header_icon_diamond", {-110, 2}, {60, 60});
    // The price here is plain text, while the amount charged is kNewSetDiamonds; a change of price
    // has to touch both.
    ui::Text(w, &dia->GetObject(), "20  New set", {30, 4}, 36, 220);
    nk::Button* video = ui::Btn(w, loadNew, "ui_btn_green", "Video: new set", {200, -170}, {340, 110}, [hu] {
        if (hu) hu->PurchaseWithVideo();
    });
    upright->Add(&dia->GetObject(), {{-190, -210}});
    upright->Add(&video->GetObject(), {{190, -210}});

    // The set's chest, under the rows.
    nk::Object* footer = w.Create("ClaimAll", win.body);
    footer->SetLocalPosition({0, -285});
    upright->Add(footer, {{0, -395}});
    upright->Add(&ui::Pic(w, footer, "ui_chest_common", {-380, 0}, {130, 118})->GetObject(), {{-340, 0}, std::nullopt, 0.85f});
    nk::Label* allText = ui::Text(w, footer, "Claim all three for a chest", {-290, 0}, 36, 520, nk::TextAlign::Left);
    upright->Add(&allText->GetObject(), {{-270, 0}});
    nk::Button* all = ui::Btn(w, footer, "ui_btn_normal", "0/3", {450, 0}, {320, 104}, [hu] {
        if (hu) hu->ClaimAllDoneReward();
    });
    upright->Add(&all->GetObject(), {{255, 0}, std::nullopt, 1, nk::Vec2{280, 104}});
    ui->sprClaimAll = all->GetObject().Get<nk::UiSprite>();
    ui->lbClaimAll = ui::Caption(all);
    // The rows turn with the window; the long lines take the width there is.
    std::vector<nk::Handle<DailyMissionItem>> items(ui->dmItem.begin(), ui->dmItem.end());
    // The callback outlives this method, so it captures handles and tests each one before use.
    // Moving a label does not refit its text, so the long lines are fitted again to the new width.
    ui::ArrangeUpright(win, {960, 1100}, upright,
                       [items, hd = nk::Handle<nk::Label>(done), hn = nk::Handle<nk::Label>(next),
                        ha = nk::Handle<nk::Label>(allText)](bool portrait) {
                           for (const auto& h : items)
                               if (DailyMissionItem* row = h.get(); row && row->upright) row->upright->Apply(portrait);
                           if (nk::Label* l = hd.get()) ui::SetFitted(l, l->text, 48, portrait ? 820 : 1300);
                           if (nk::Label* l = hn.get()) ui::SetFitted(l, l->text, 34, portrait ? 820 : 1300);
                           if (nk::Label* l = ha.get()) ui::SetFitted(l, l->text, 36, portrait ? 370 : 520);
                       });
    holder->SetActive(false);
    return ui;
}

void DailyMissionUI::OnEnable() {
    // The controller is fetched afresh at each opening and only borrowed. When it is missing the
    // pointer becomes null, and the actions below return without doing anything.
    dmController = GameData::instance && GameData::instance->dmController ? GameData::instance->dmController.get() : nullptr;
    if (!dmController) {
        nk::log_warning("daily missions: the game data holds no mission controller; the screen stays empty");
        return;
    }
    ShowList();
}

// Redraws the whole screen from the controller and the store. The actions end here, so no button
// state has to be patched piece by piece.
void DailyMissionUI::ShowList() {
    DailyMissionController* c = dmController;
    if (!c) return;
    for (size_t i = 0; i < dmItem.size(); ++i) {
        if (!dmItem[i]) continue;
        const bool has = i < c->todayMissions.size();
        // A row without a mission is hidden, since the list may be shorter than the rows built.
        dmItem[i]->GetObject().SetActive(has);
        if (has) dmItem[i]->SetItem(c->todayMissions[i], *this);
    }
    const int32_t claimed = c->CountClaimed();
    const bool chestClaimed = c->IsCollectAllMission();
    // Once the chest is claimed the finished rows give way to the offer of a new set. Drawing one
    // clears the chest flag, and the next redraw brings the rows back.
    if (GroupMission) GroupMission->SetActive(!chestClaimed);
    if (GroupLoadNew) GroupLoadNew->SetActive(chestClaimed);
    nk::Button* b = sprClaimAll ? sprClaimAll->GetObject().Get<nk::Button>() : nullptr;
    std::string text;
    // The chest flag separates the two cases with three claims: already opened, or ready to open.
    // With fewer claims the button is disabled and shows a count such as "2/3".
    if (claimed == DailyMissionController::kMissionCount && chestClaimed) {
        ui::SetButton(b, "ui_btn_yellow", false);
        text = "Completed";
    } else if (claimed == DailyMissionController::kMissionCount) {
        ui::SetButton(b, "ui_btn_green", true);
        text = "Claim Reward";
    } else {
        ui::SetButton(b, "ui_btn_normal", false);
        text = std::to_string(claimed) + "/3";
    }
    if (lbClaimAll) ui::SetFitted(lbClaimAll.get(), text, 40, 280);
}

void DailyMissionUI::ClaimOneReward(int32_t id) {
    if (!dmController) return;
    dmController->CollectPrize(id);
    // Redraws even when the claim was refused, so the row shows what the store holds.
    ShowList();
}

// Gives the kind of the set's chest: 1 (rare) when survival has reached level 20 and the campaign
// check for (0, 10) passes as well, otherwise 0 (common).
int32_t DailyMissionUI::SetChestKind() {
    return PlayerData::LevelSurvival() >= 20 && PlayerData::IsCampaignUnlocked(0, 10) ? 1 : 0;
}

void DailyMissionUI::ClaimAllDoneReward() {
    DailyMissionController* c = dmController;
    if (!c || c->CountClaimed() != DailyMissionController::kMissionCount || c->IsCollectAllMission()) return;
    // Setting the flag serves as the chest's payment, so it is written in the same settlement as
    // the rewards. If the chest does not open, the method returns and the button stays usable for
    // another try.
    if (!shopOf(GetWorld()).OpenChest(SetChestKind(), [c] {
            c->SetIsCollectAllMission(true);
            return true;
        }))
        return;
    if (sprClaimAll)
        if (auto* b = sprClaimAll->GetObject().Get<nk::Button>()) b->SetTouchEnabled(false);
    ShowList();
}

void DailyMissionUI::PurchaseWithDiamond() {
    if (!dmController) return;
    shopOf(GetWorld());  // built first: its diamond counter flashes when the player is short
    DailyMissionController* c = dmController;
    if (!Settle([c] {
            // Spending comes first: when there are too few diamonds the settlement returns false
            // before any mission is replaced. Drawing inside the same settlement ties the price to
            // the new set.
            if (!Wallet::Spend(ItemType::Diamond, kNewSetDiamonds)) return false;
            c->GetNewMissionList();
            return true;
        }))
        return;
    ShowList();
}

void DailyMissionUI::PurchaseWithVideo() {
    if (!dmController) return;
    nk::Handle<DailyMissionUI> self(this);
    RewardedVideo::Show(GetWorld(), [self] {
        // The video takes time, so both the screen and its controller are checked again before the
        // set is replaced.
        if (!self || !self->dmController) return;
        self->dmController->GetNewMissionList();
        self->ShowList();
    });
}

void DailyMissionUI::BackToMenu() {
    if (onBack) onBack();
    GetObject().SetActive(false);
}

// --- Daily reward ---

void DailyRewardUI::LoadPrizes(std::vector<int32_t>& out, std::string& label) {
    const std::filesystem::path file = GameData::DefaultContentDir() / "daily_reward.json";
    const std::string name = file.filename().string();
    const json_reader::Json doc = json_reader::ParseDocument(nk::read_text_file(file), name);
    const json_reader::Json& list = json_reader::Array(doc, "prizes", name, "");
    if (list.size() != static_cast<size_t>(kDays)) json_reader::Fail(name, "prizes", "needs exactly 7 entries");
    out.clear();
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_number_integer()) json_reader::Fail(name, "prizes[" + std::to_string(i) + "]", "is not an integer");
        out.push_back(list[i].get<int32_t>());
    }
    label = json_reader::String(doc, "day7Label", name, "");
}

DailyRewardUI* DailyRewardUI::Build(nk::World& w, nk::Object* parent) {
    nk::Object* holder = w.Create("DailyReward", parent);
    auto* ui = holder->Add<DailyRewardUI>();
    try {
        LoadPrizes(ui->prize, ui->day7Label);
    } catch (const nk::ContentError& e) {
        nk::log_warning(std::string("daily reward: ") + e.what() + "; the panel offers nothing");
        // A failed load may have left some entries behind. Clearing them makes the size differ
        // from kDays, which disables both claim buttons and makes PayToday refuse.
        ui->prize.clear();
    }
    nk::Handle<DailyRewardUI> hu(ui);
    ui::Window win = ui::MakeWindow(w, holder, "Window", "Daily reward", {1700, 800}, [hu] {
        if (!hu) return;
        if (hu->onBack) hu->onBack();
        hu->GetObject().SetActive(false);
    });
    nk::Label* head =
        ui::Text(w, win.body, "Come back every day: each claim also refills your energy and today's videos", {0, 290}, 32, 1500);
    // Upright the window stands tall: the days in two rows, four and three.
    auto upright = std::make_shared<nk::UiArrangement>();
    upright->Add(&head->GetObject(), {{0, 410}});
    const float small = 180, big = 378, gap = 16, h = 216;
    // Centres the seven slots: 6 * 180 + 378 + 6 * 16 = 1554 wide, so the left edge is at -777 and
    // the centre of day 1 at -687.
    float x = -(6 * small + big + 6 * gap) / 2;
    for (int i = 0; i < kDays; ++i) {
        const bool last = i == kDays - 1;
        const float wdt = last ? big : small;
        nk::Object* slot = w.Create("Day" + std::to_string(i + 1), win.body);
        slot->SetLocalPosition({x + wdt / 2, 50});
        x += wdt + gap;
        // Upright, a row of four is 768 wide and starts at -384. Day 5 falls back to the first
        // column at -294, and the wide day 7 starts in the third column, centred at 197, covering
        // the last two.
        const float rowX = -(4 * small + 3 * gap) / 2 + (i % 4) * (small + gap) + (last ? big / 2 : small / 2);
        upright->Add(slot, {{rowX, i < 4 ? 210.0f : -30.0f}});
        ui->sprBGItem.emplace_back(ui::Pic(w, slot, "ui_daily_reward_slot_lock", {0, 0}, {wdt, h}, true));
        ui->sprBGItem.back()->sliceBorder = 0.3f;
        ui->sprFGItem.emplace_back(ui::Pic(w, slot, "ui_daily_reward_contain_titile_lock", {0, h / 2 - 6}, {170, 52}));
        ui::Text(w, slot, "Day " + std::to_string(i + 1), {0, h / 2 - 4}, 30, 150);
        const int32_t p = i < static_cast<int>(ui->prize.size()) ? ui->prize[static_cast<size_t>(i)] : 0;
        // The sign picks the icon in the same way as it picks the payout in PayToday.
        const std::string icon = p > 0 ? "ui_mainmenu_header_icon_gold" : p < 0 ? "ui_mainmenu_header_icon_diamond" : "ui_chest_rare";
        ui->sprPrizeIcon.emplace_back(ui::Pic(w, slot, icon, {0, 0}, p == 0 ? nk::Vec2{150, 136} : nk::Vec2{96, 96}));
        // Only day 7 gets its text here; LayOut writes the amounts of the other days.
        ui->lbPrize.emplace_back(ui::Text(w, slot, last ? ui->day7Label : "", {0, -h / 2 + 34}, 34, wdt - 20));
        // The doubled claim of day 7 opens an epic chest instead: the slot says so.
        if (last) {
            ui->sprPrizeIcon.back()->GetObject().SetLocalPosition({-85, 0});
            nk::Label* x2 = ui::Text(w, slot, "x2:\nEpic chest", {90, 0}, 32, 180);
            x2->color = nk::Color::Bytes(255, 214, 92);
        }
    }
    ui->btnClaim = ui::Btn(w, win.body, "ui_btn_green", "Claim", {-230, -230}, {360, 116}, [hu] {
        if (hu) hu->Claim();
    });
    ui->btnClaimX2 = ui::Btn(w, win.body, "ui_btn_yellow", "Video: claim x2", {230, -230}, {360, 116}, [hu] {
        if (hu) hu->ClaimX2();
    });
    ui->lbNote = ui::Text(w, win.body, "", {0, -340}, 32, 1400);
    upright->Add(&ui->btnClaim->GetObject(), {{-190, -240}});
    upright->Add(&ui->btnClaimX2->GetObject(), {{190, -240}});
    upright->Add(&ui->lbNote->GetObject(), {{0, -360}});
    nk::Handle<nk::Label> hh(head);
    ui::ArrangeUpright(win, {960, 1100}, upright, [hh, hu](bool portrait) {
        if (nk::Label* l = hh.get()) ui::SetFitted(l, l->text, 32, portrait ? 820 : 1500);
        if (DailyRewardUI* d = hu.get()) {
            // The width is remembered because LayOut fits the note again later and has to use the
            // width of the current layout.
            d->noteWidth = portrait ? 820 : 1400;
            if (nk::Label* l = d->lbNote.get()) ui::SetFitted(l, l->text, 32, d->noteWidth);
        }
    });
    holder->SetActive(false);
    return ui;
}

// The recorded day must lie strictly before today, so a second claim on the same day is refused,
// and so is one after the clock was set back.
bool DailyRewardUI::Claimable() { return nk::LocalClock::Today() > PlayerData::GetDailyRewardRecord().date; }

void DailyRewardUI::OnEnable() { LayOut(); }

// Marks the slot at checkOrder as the next to claim and greys the ones before it. After day 7 the
// order wraps to 0, so no slot is grey and day 1 is marked.
void DailyRewardUI::LayOut() {
    const int n = static_cast<int>(sprBGItem.size());
    for (int i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        if (!last && i < static_cast<int>(prize.size()) && lbPrize[static_cast<size_t>(i)])
            lbPrize[static_cast<size_t>(i)]->text = "+" + std::to_string(std::abs(prize[static_cast<size_t>(i)]));
        nk::UiSprite* bg = sprBGItem[static_cast<size_t>(i)].get();
        nk::UiSprite* fg = sprFGItem[static_cast<size_t>(i)].get();
        if (!bg || !fg) continue;
        if (i == checkOrder) {
            bg->picture = last ? "ui_daily_reward_slot_day7_active" : "ui_daily_reward_slot_active";
            fg->picture = "ui_daily_reward_contain_titile_active";
            bg->color = nk::kWhite;
        } else {
            bg->picture = last ? "ui_daily_reward_slot_lock_day7" : "ui_daily_reward_slot_lock";
            fg->picture = "ui_daily_reward_contain_titile_lock";
            bg->color = i < checkOrder ? nk::Color::Bytes(180, 180, 180, 255) : nk::kWhite;
        }
    }
    const bool open = Claimable() && static_cast<int>(prize.size()) == kDays;
    ui::SetButton(btnClaim.get(), open ? "ui_btn_green" : "ui_btn_normal", open);
    ui::SetButton(btnClaimX2.get(), open ? "ui_btn_yellow" : "ui_btn_normal", open);
    if (lbNote) ui::SetFitted(lbNote.get(), open ? "" : "Today's reward is claimed. Come back tomorrow for the next day!", 32, noteWidth);
}

// Pays the prize at checkOrder and records the claim; false means nothing was claimed. Opening a
// chest is passed in as a function, so the payout itself needs no world or shop.
bool DailyRewardUI::PayToday(const std::vector<int32_t>& prize, bool doubled,
                             const std::function<bool(int32_t, const ChestPayment&)>& openChest) {
    if (!Claimable() || static_cast<int>(prize.size()) != kDays) return false;  // one claim a day
    // Keeps the index within 0 to 6 whatever checkOrder holds, since it goes straight into the
    // prize list.
    const int32_t order = std::clamp(checkOrder, 0, kDays - 1);
    const int32_t p = prize[static_cast<size_t>(order)];
    const int64_t k = doubled ? 2 : 1;
    // Day 7 is followed by day 1: index 6 gives 0.
    const int32_t next = order + 1 >= kDays ? 0 : order + 1;
    // The day's reward and the claim are one settlement: kept together or not at all.
    auto claim = [p, k, next] {
        if (p > 0)
            Wallet::Earn(ItemType::Gold, k * p);
        else if (p < 0)
            Wallet::Earn(ItemType::Diamond, k * -static_cast<int64_t>(p));
        // Energy and the video counts are set to fixed values, not added to, and this happens
        // whatever the day's prize is.
        PlayerData::SetEnergy(60);
        PlayerData::SetNumVideoCoinLeft(5);
        PlayerData::SetNumVideoDiamondLeft(5);
        // Writing today's date closes Claimable until tomorrow. It belongs in this function so
        // that the prize cannot be kept without the record, or the record without the prize.
        PlayerData::SetDailyRewardRecord({nk::LocalClock::Today(), next});
        return true;
    };
    bool paid = false;
    if (p == 0) {
        // On a chest day the claim function is handed over as the payment, so refills and record
        // are written as the chest is settled. Doubling gives an epic chest in place of a rare
        // one, not two chests. An empty openChest counts as unpaid.
        paid = openChest && openChest(doubled ? kEpicChest : kRareChest, claim);
    } else {
        try {
            paid = nk::store().Atomically(claim);
        } catch (const nk::StoreError& e) {
            // A failed write is reported to the player here, and paid stays false, so the day can
            // be tried again.
            nk::report_store_failure(e);
        }
    }
    if (!paid) return false;
    // Moves on only after the store has accepted the claim; doing it earlier would skip a day
    // whenever a write failed.
    checkOrder = next;
    return true;
}

void DailyRewardUI::pay(bool doubled) {
    nk::World& w = GetWorld();
    auto openChest = [&w](int32_t kind, const ChestPayment& claim) { return ShopUI::Ensure(w).OpenChest(kind, claim); };
    // An unpaid claim leaves the panel open with its order unchanged; only a paid one goes back
    // and hides it.
    if (!PayToday(prize, doubled, openChest)) return;
    if (onBack) onBack();
    GetObject().SetActive(false);
}

void DailyRewardUI::Claim() { pay(false); }

void DailyRewardUI::ClaimX2() {
    // Checked before the video so that none is watched for a day already claimed. PayToday checks
    // again afterwards, because the plain claim may have gone through in the meantime.
    if (!Claimable()) return;
    nk::Handle<DailyRewardUI> self(this);
    RewardedVideo::Show(GetWorld(), [self] {
        if (self) self->pay(true);
    });
}

}  // namespace nockout
