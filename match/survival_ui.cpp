/*
 * Builds the survival screens and fills them from the match. The builder puts the screens on one
 * canvas, wires their buttons through handles and hands the screens to the mode. The pre-game card
 * reads the mode when it is enabled; the results screen works out the earnings once, pays them and
 * then shows those same figures. Its buttons leave the scene, load another match, or offer extra
 * coins and a gift, some of them after a rewarded video.
 */
#include "match/survival_ui.h"

#include "combat/bow.h"
#include "combat/combat_hooks.h"
#include "combat/jewel.h"
#include "combat/stickman.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "data/settlement.h"
#include "data/wallet.h"
#include "match/match_services.h"
#include "match/result_kit.h"
#include "match/settlement.h"
#include "match/screen_kit.h"
#include "match/survival_mode.h"
#include "match/victory_spin_ui.h"
#include "progression/shop_ui.h"
#include "platform/core/random.h"
#include "platform/ui/ui_canvas.h"

namespace nockout {

namespace {

// `ShopUI.ShowVictorySpin(level)`, or the scene's wheel straight away without a shop.
void OpenVictorySpin(int level) {
    if (ShopUI* shop = ShopUI::instance) shop->ShowVictorySpin(level);
    else VictorySpinUI::ShowVictorySpin(level);
}

constexpr const char* kScene = "gameplay-survival";
// Where the results' figure stands on an upright window (the screen's pixels) and how tall.
constexpr nk::Vec2 kFigureFeetTall{0, 82};
constexpr float kFigureHeightTall = 300;

// An empty handle is skipped, so a screen built without one of its labels still fills in the rest.
void set_text(const nk::Handle<nk::Label>& l, std::string text) {
    if (nk::Label* x = l.get()) x->text = std::move(text);
}
void set_active(const nk::Handle<nk::Object>& o, bool on) {
    if (nk::Object* x = o.get()) x->SetActive(on);
}
// The index counts from 0, so world 2 without an entry reads "World 3".
std::string world_name(int world) {
    const GameData* gd = GameData::instance;
    const World* w = gd ? gd->GetWorld(world) : nullptr;
    return w ? w->name : "World " + std::to_string(world + 1);
}

}  // namespace

// --- Pre-game ---

void SurvivalPregameUI::OnEnable() {
    const SurvivalMode* m = survival.get();
    if (!m) return;
    set_text(lbLevel, "Survival - Level " + std::to_string(PlayerData::LevelSurvival() + 1));
    set_text(lbWorld, world_name(m->currentWorld));
    set_text(lbTarget, "Reach " + std::to_string(static_cast<int>(m->GetLevelTarget())) +
                           " points, then defeat the boss");
    // The world index is drawn from GameData's world count, while the pictures are a list of their
    // own that may be shorter. Outside its range the card keeps the picture it has.
    if (nk::UiSprite* s = sprWorld.get();
        s && m->currentWorld >= 0 && m->currentWorld < static_cast<int>(m->worldSprs.size()))
        solo_screen::ShowWorldCard(*s, m->worldSprs[static_cast<size_t>(m->currentWorld)]);
}

void SurvivalPregameUI::StartPlayGame() {
    if (SurvivalMode* m = survival.get()) m->StartGame();
}

void SurvivalPregameUI::BackToMenu() { LeaveMatchToMenu(GetWorld(), kScene); }

// --- Post-game ---

void SurvivalPostGameUI::OnEnable() {
    // The match's rewards, level and counters are written together, or none of them.
    if (!settled) ::nockout::Settle([this] {
        // This is the member function. It hides the free function of the same name inside the
        // class, which is why the outer call is fully qualified.
        Settle();
        return true;
    });
}

void SurvivalPostGameUI::OnDisable() {
    // The figure hangs on an anchor in the world, not under this screen, so disabling the screen
    // would leave it standing.
    if (nk::Object* o = preview_.get()) o->Destroy();
}

// Turns the finished match into earnings, pays them and fills the labels. The flag is raised
// before anything is paid, so enabling the screen again does not pay twice. Without a mode it
// returns with the flag still down, which lets a later enable try again.
void SurvivalPostGameUI::Settle() {
    SurvivalMode* m = survival.get();
    if (!m) return;
    settled = true;
    const bool win = m->IsGameWin;
    const bool tryMatch = m->IsTryMatch();
    const Stickman* p = m->Player();
    const int kills = p ? p->kills : 0, headshots = p ? p->headshots : 0, arrows = p ? p->arrows : 0;

    // 1. The player's figure.
    if (nk::Transform* anchor = posLeft.get(); anchor && m->previewTemplates.stickman) {
        const Loadout l = EquippedLoadout();
        nk::World& w = GetWorld();
        const FighterTemplates& t = m->previewTemplates;  // at the figure's own size
        if (Stickman* s = t.stickman(w, l.outfit, true)) {
            nk::Object& so = s->GetObject();
            so.SetParent(anchor, false);
            s->EquipPlayer(t.bow(w, l.bow, &so), t.jewel(w, l.jewel, &so));
            // The scale of 35 and the offset of -25 belong together with the 35.0f * 4.9f and
            // 25.0f in BuildSurvivalScreens, which size and place the anchor for this figure.
            // Change them in both places.
            so.SetLocalScale({35, 35});
            so.SetLocalPosition({0, -25});
            s->SetDummyMode();
            preview_ = &so;
        }
    }
    // 2-3. The wheel of a win opens first, with the level before it is raised; then what the match
    // earned, paid in one store transaction.
    if (win) OpenVictorySpin(PlayerData::LevelSurvival());
    MatchPlay play;
    play.win = win;
    // Kept apart from the counters, which are 0 both for a missing fighter and for one who hit
    // nobody.
    play.hasPlayer = p != nullptr;
    play.kills = kills;
    play.headshots = headshots;
    GameSettlementDice dice;
    // The dice take part in the result, so it is worked out once: the payment, the labels and the
    // later coin offer all use this one set of numbers.
    const SurvivalEarnings e = CalculateSurvivalEarnings(play, m->GetGoldReward(), dice);
    PaySurvival(play, e, tryMatch);
    totalGoldWin = e.coins;
    totalDiamondWin = e.diamonds;
    multiple = e.videoMultiple;
    // 4.
    set_active(rewardDiamondOnWin, win);
    set_text(lbKill, std::to_string(kills));
    set_text(lbHeadshot, std::to_string(headshots));
    set_text(lbDamage, std::to_string(nk::RoundToInt(p ? p->damage_dealt : 0)));
    set_text(lbArrow, std::to_string(arrows));
    // 5.
    set_active(NextLevelButton, win && !tryMatch);
    // A try match shows CONTINUE whether it was won or lost; otherwise a win shows NEXT LEVEL and
    // a loss REPLAY.
    set_active(ReplayButton, !win && !tryMatch);
    set_active(ContinueButton, tryMatch);
    set_active(LeftWin, win);
    set_active(LeftLose, !win);
    // 6.
    set_text(lbGoldGet, "+" + std::to_string(totalGoldWin));
    set_text(lbDiamondGet, "+" + std::to_string(totalDiamondWin));
    if (nk::Object* b = moreCoinsButton.get())
        if (nk::Label* l = b->GetInChildren<nk::Label>(true)) l->text = "COINS x" + std::to_string(multiple);
}

// Serves all three follow-up buttons. None of them passes a level, because SurvivalMode reads the
// stored one when it prepares the match.
void SurvivalPostGameUI::ContinueSurvival() {
    if (GameData* gd = GameData::instance) gd->LoadGame(1, 0, 0);
}

void SurvivalPostGameUI::BackToMenu() {
    if (GameData* gd = GameData::instance) gd->fromGameplay = true;
    LeaveMatchToMenu(GetWorld(), kScene);
}

void SurvivalPostGameUI::LoadArmory() {
    // The flags go onto GameData before the scene is left, so they are in place when the menu
    // comes up.
    if (GameData* gd = GameData::instance) {
        gd->fromGameplay = true;
        gd->toArmory = true;
    }
    LeaveMatchToMenu(GetWorld(), kScene);
}

void SurvivalPostGameUI::LoadShop() { ServicesOf(GetWorld()).OpenShopChest(); }

// Pays a further totalGoldWin * multiple on top of what Settle has paid: 694 coins with a multiple
// of 3 bring 2082 more. The amount is copied into the callback, so it is paid even if the screen
// is gone when the video ends; the handle is needed just to hide the button.
void SurvivalPostGameUI::GetMoreCoins() {
    nk::Handle<SurvivalPostGameUI> self(this);
    const int64_t extra = totalGoldWin * multiple;
    ServicesOf(GetWorld()).ShowRewarded(
        [self, extra] {
            Wallet::Earn(ItemType::Gold, extra);
            if (SurvivalPostGameUI* ui = self.get()) set_active(ui->moreCoinsButton, false);
        },
        nullptr);
}

// While the win count is below 2 the chest opens without a video and the count goes up. From 2 on
// a video comes first, and opening the chest resets the count. In both cases the button is hidden
// afterwards.
void SurvivalPostGameUI::OpenGift() {
    nk::Handle<SurvivalPostGameUI> self(this);
    auto done = [self] {
        if (SurvivalPostGameUI* ui = self.get()) set_active(ui->giftButton, false);
    };
    if (PlayerData::WinCount() < 2) {
        ServicesOf(GetWorld()).OpenChest(0, [] {
            PlayerData::AddWinCount();
            return true;
        });
        done();
        return;
    }
    // Holds the world by pointer and not this screen, so the chest can open after the screen has
    // gone. The world itself must outlive the video.
    ServicesOf(GetWorld()).ShowRewarded(
        [done, w = &GetWorld()] {
            // The level is read when the video ends, after Settle has run: stored level 19 opens
            // chest 0, level 20 opens chest 1.
            ServicesOf(*w).OpenChest(PlayerData::LevelSurvival() >= 20 ? 1 : 0, [] {
                PlayerData::ResetWinCount();
                return true;
            });
            done();
        },
        nullptr);
}

// --- Building ---

nk::Object* BuildSurvivalScreens(nk::World& w, SurvivalMode& mode) {
    using namespace solo_screen;
    nk::Object* canvasObj = w.Create("Canvas");
    canvasObj->Add<nk::UiCanvas>();

    auto* pre = Root<SurvivalPregameUI>(w, canvasObj, "SurvivalPregameUI");
    {
        nk::Object* root = &pre->GetObject();
        pre->survival = &mode;
        Dim(w, root, 0.35f, -5);
        // One column on either window; an upright one gives it more room between the parts.
        nk::UiArrangement* lay = screen::Arrange(*root);
        pre->lbLevel = screen::Label(w, root, "", {0, 335}, 76, kGold);
        nk::UiSprite* card = WorldCard(w, root, {0, 40}, {700, 394});
        pre->sprWorld = card;
        pre->lbWorld = screen::Label(w, root, "", {0, -200}, 52);
        pre->lbTarget = screen::Label(w, root, "", {0, -270}, 38);
        // The buttons hold a handle and test it on a press, so a press after the screen is gone
        // does nothing.
        nk::Handle<SurvivalPregameUI> h(pre);
        const kit::StartMenu sm =
            kit::StartAndMenu(w, root, {0, -400}, {400, 120}, [h] { if (h) h->StartPlayGame(); }, [h] { if (h) h->BackToMenu(); });
        // The positions given at creation are for the wide window and these are for the upright
        // one: the level label moves from y = 335 to 480.
        lay->Place(&pre->lbLevel->GetObject(), {0, 480});
        lay->Place(&card->GetObject(), {0, 220});
        lay->Place(&pre->lbWorld->GetObject(), {0, -45});
        lay->Place(&pre->lbTarget->GetObject(), {0, -130});
        lay->Place(&sm.start->GetObject(), {0, -420});
    }

    auto* in = Root<SurvivalIngameUI>(w, canvasObj, "SurvivalIngameUI");
    // The in-match and pause screens come from the shared solo builders; the survival types add
    // nothing to their bases.
    BuildSoloIngameScreen(w, canvasObj, mode, in);
    auto* pause = Root<SurvivalPauseUI>(w, canvasObj, "SurvivalPauseUI");
    BuildSoloPauseScreen(w, canvasObj, mode, pause);

    auto* post = Root<SurvivalPostGameUI>(w, canvasObj, "SurvivalPostGameUI");
    {
        nk::Object* root = &post->GetObject();
        post->survival = &mode;
        Dim(w, root, 0.55f, -5);
        // The figure beside the rewards on a wide window; on an upright one above them, the
        // buttons on two lines.
        nk::UiArrangement* lay = screen::Arrange(*root);
        const kit::Banners banners = kit::ResultBanners(w, root, "LEVEL CLEARED", 64, 860);
        post->LeftWin = banners.win;
        post->LeftLose = banners.lose;
        kit::PlaceBanners(*lay, banners, kit::kTallRibbonY);

        kit::RewardsLayout at;
        at.panel = {300, -30};
        at.panelSize = {1000, 440};
        at.headerY = 140;
        at.currencyY = 75;
        at.coinX = 80;
        at.diamondX = 420;
        at.amountGap = 130;
        at.amountSize = 48;
        at.iconSize = 60;
        at.marker = {480, 25};
        at.statNameX = 160;
        at.statValueX = 480;
        at.statFirstY = -35;
        at.statStep = 52;
        at.statNameSize = 40;
        at.statValueSize = 42;
        const kit::Rewards rewards = kit::RewardsBlock(w, root, at);
        lay->Place(rewards.block, {0, -160});
        post->lbGoldGet = rewards.gold;
        post->lbDiamondGet = rewards.diamond;
        post->rewardDiamondOnWin = rewards.marker;
        // The indices must follow the row order of the rewards block: kills, headshots, damage,
        // arrows.
        post->lbKill = rewards.stats[0];
        post->lbHeadshot = rewards.stats[1];
        post->lbDamage = rewards.stats[2];
        post->lbArrow = rewards.stats[3];

        nk::Handle<SurvivalPostGameUI> h(post);
        nk::Object* row = kit::Row(w, root, {0, -390});
        row->Get<kit::ButtonRow>()->gap = 20;
        kit::PlaceRow(*lay, row, {0, -520});
        kit::RowButton(w, row, "ui_btn_normal", "MENU", 220, [h] { if (h) h->BackToMenu(); });
        kit::RowButton(w, row, "ui_btn_blue", "ARMORY", 250, [h] { if (h) h->LoadArmory(); });
        kit::RowButton(w, row, "ui_btn_blue", "SHOP", 200, [h] { if (h) h->LoadShop(); });
        // One of the three stands in the row: the next level, the same again, or the way on after a revive.
        post->NextLevelButton = kit::RowButton(w, row, "ui_btn_green", "NEXT LEVEL", 370, [h] { if (h) h->ContinueSurvival(); });
        post->ReplayButton = kit::RowButton(w, row, "ui_btn_green", "REPLAY", 370, [h] { if (h) h->ContinueSurvival(); });
        post->ContinueButton = kit::RowButton(w, row, "ui_btn_green", "CONTINUE", 370, [h] { if (h) h->ContinueSurvival(); });
        // The caption is a placeholder; Settle replaces the 3 with the multiple it got from the
        // earnings.
        post->moreCoinsButton = kit::RowButton(w, row, "ui_btn_yellow", "COINS x3", 300, [h] { if (h) h->GetMoreCoins(); });
        post->giftButton = kit::RowButton(w, row, "ui_btn_red", "GIFT", 220, [h] { if (h) h->OpenGift(); });

        // The figure stands at the left, in the world above the interface.
        const nk::Vec2 half = GetScreenWorldSize(w);
        nk::Object* a = w.Create("SurvivalPostPosLeft");
        a->SetPosition({-half.x * 0.62f, -half.y * 0.1f});
        // Makes the figure, scaled by 35 in Settle, 55% of half the view's height. With a half
        // height of 40 that is 22 / 171.5, about 0.128.
        const float k = 0.55f * half.y / (35.0f * 4.9f);
        a->SetLocalScale({k, k});
        post->posLeft = a;
        // Upright, the figure stands in the middle between the ribbon and the rewards.
        nk::Handle<nk::Object> anchor(a), screenRoot(root);
        // The anchor lives in the world, where the arrangement does not move it, so it is placed
        // by hand on a turn. The wide position and scale are copied in as the way back.
        lay->OnTurn([anchor, screenRoot, wide = a->Position(), wideScale = k](bool upright) {
            nk::Object* at = anchor.get();
            nk::Object* scr = screenRoot.get();
            if (!at || !scr) return;
            // If the upright placement fails, the wide one is used, so the anchor ends up with a
            // definite place either way.
            if (!upright || !screen::PlaceFigureAnchor(*at, *scr, kFigureFeetTall, kFigureHeightTall, 35.0f * 4.9f, 25.0f)) {
                at->SetPosition(wide);
                at->SetLocalScale({wideScale, wideScale});
            }
        });
    }

    // The mode reaches its screens through these fields, so they are set once the screens are
    // complete.
    mode.pregame = pre;
    mode.ingame = in;
    mode.pausegame = pause;
    mode.postgame = post;
    // Settle opens this wheel on a win when there is no shop to do it.
    BuildVictorySpin(w, canvasObj);
    return canvasObj;
}

}  // namespace nockout
