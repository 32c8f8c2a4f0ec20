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

void set_text(const nk::Handle<nk::Label>& l, std::string text) {
    if (nk::Label* x = l.get()) x->text = std::move(text);
}
void set_active(const nk::Handle<nk::Object>& o, bool on) {
    if (nk::Object* x = o.get()) x->SetActive(on);
}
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
        Settle();
        return true;
    });
}

void SurvivalPostGameUI::OnDisable() {
    if (nk::Object* o = preview_.get()) o->Destroy();
}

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
    play.hasPlayer = p != nullptr;
    play.kills = kills;
    play.headshots = headshots;
    GameSettlementDice dice;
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

void SurvivalPostGameUI::ContinueSurvival() {
    if (GameData* gd = GameData::instance) gd->LoadGame(1, 0, 0);
}

void SurvivalPostGameUI::BackToMenu() {
    if (GameData* gd = GameData::instance) gd->fromGameplay = true;
    LeaveMatchToMenu(GetWorld(), kScene);
}

void SurvivalPostGameUI::LoadArmory() {
    if (GameData* gd = GameData::instance) {
        gd->fromGameplay = true;
        gd->toArmory = true;
    }
    LeaveMatchToMenu(GetWorld(), kScene);
}

void SurvivalPostGameUI::LoadShop() { ServicesOf(GetWorld()).OpenShopChest(); }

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
    ServicesOf(GetWorld()).ShowRewarded(
        [done, w = &GetWorld()] {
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
        pre->lbLevel = screen::Label(w, root, "", {0, 335}, 76, kGold);
        nk::UiSprite* card = WorldCard(w, root, {0, 40}, {700, 394});
        pre->sprWorld = card;
        pre->lbWorld = screen::Label(w, root, "", {0, -200}, 52);
        pre->lbTarget = screen::Label(w, root, "", {0, -270}, 38);
        nk::Handle<SurvivalPregameUI> h(pre);
        screen::Button(w, root, "ui_btn_green", "START", {0, -400}, {400, 120}, [h] { if (h) h->StartPlayGame(); })
            ->GetObject().name = "Start";
        nk::Object* corner = screen::Anchored(w, root, "TopLeft", {-1, 1}, {150, -80});
        screen::Button(w, corner, "ui_btn_normal", "MENU", {0, 0}, {220, 90}, [h] { if (h) h->BackToMenu(); })
            ->GetObject().name = "Menu";
    }

    auto* in = Root<SurvivalIngameUI>(w, canvasObj, "SurvivalIngameUI");
    BuildSoloIngameScreen(w, canvasObj, mode, in);
    auto* pause = Root<SurvivalPauseUI>(w, canvasObj, "SurvivalPauseUI");
    BuildSoloPauseScreen(w, canvasObj, mode, pause);

    auto* post = Root<SurvivalPostGameUI>(w, canvasObj, "SurvivalPostGameUI");
    {
        nk::Object* root = &post->GetObject();
        post->survival = &mode;
        Dim(w, root, 0.55f, -5);
        nk::Object* win = w.Create("LeftWin", root);
        screen::Picture(w, win, "ui_ribbon", {0, 325}, {860, 135});
        screen::Label(w, win, "LEVEL CLEARED", {0, 334}, 64, kGold)->depth = 2;
        post->LeftWin = win;
        nk::Object* lose = w.Create("LeftLose", root);
        screen::Picture(w, lose, "ui_ribbon", {0, 325}, {860, 135})->color = nk::Color{0.55f, 0.55f, 0.6f, 1};
        screen::Label(w, lose, "DEFEAT", {0, 334}, 70, kRed)->depth = 2;
        post->LeftLose = lose;

        screen::Picture(w, root, "ui_panel", {300, -30}, {1000, 440});
        screen::Label(w, root, "REWARDS", {300, 140}, 44, kGold)->depth = 2;
        screen::Picture(w, root, "ui_mainmenu_header_icon_gold", {80, 75}, {60, 60})->depth = 2;
        post->lbGoldGet = screen::Label(w, root, "+0", {210, 75}, 48, kGold);
        screen::Picture(w, root, "ui_mainmenu_header_icon_diamond", {420, 75}, {60, 60})->depth = 2;
        post->lbDiamondGet = screen::Label(w, root, "+0", {540, 75}, 48, kBlue);
        nk::Label* marker = screen::Label(w, root, "headshots pay diamonds", {480, 25}, 24, kBlue);
        marker->depth = 2;
        post->rewardDiamondOnWin = &marker->GetObject();
        const char* names[4] = {"Kills", "Headshots", "Damage", "Arrows"};
        nk::Handle<nk::Label>* values[4] = {&post->lbKill, &post->lbHeadshot, &post->lbDamage, &post->lbArrow};
        for (int i = 0; i < 4; ++i) {
            const float y = -35 - 52.0f * static_cast<float>(i);
            screen::Label(w, root, names[i], {160, y}, 40)->depth = 2;
            *values[i] = screen::Label(w, root, "0", {480, y}, 42, kGold);
        }
        for (auto* l : {&post->lbGoldGet, &post->lbDiamondGet, &post->lbKill, &post->lbHeadshot, &post->lbDamage, &post->lbArrow})
            if (nk::Label* x = l->get()) x->depth = 2;

        nk::Handle<SurvivalPostGameUI> h(post);
        auto button = [&](const char* pic, const char* caption, float x, float y, float wdt, std::function<void()> f) {
            nk::Button* b = screen::Button(w, root, pic, caption, {x, y}, {wdt, 110}, std::move(f));
            b->GetObject().name = caption;
            return &b->GetObject();
        };
        button("ui_btn_normal", "MENU", -730, -390, 220, [h] { if (h) h->BackToMenu(); });
        button("ui_btn_blue", "ARMORY", -480, -390, 250, [h] { if (h) h->LoadArmory(); });
        button("ui_btn_blue", "SHOP", -240, -390, 200, [h] { if (h) h->LoadShop(); });
        post->NextLevelButton = button("ui_btn_green", "NEXT LEVEL", 60, -390, 370, [h] { if (h) h->ContinueSurvival(); });
        post->ReplayButton = button("ui_btn_green", "REPLAY", 60, -390, 370, [h] { if (h) h->ContinueSurvival(); });
        post->ContinueButton = button("ui_btn_green", "CONTINUE", 60, -390, 370, [h] { if (h) h->ContinueSurvival(); });
        post->moreCoinsButton = button("ui_btn_yellow", "COINS x3", 420, -390, 300, [h] { if (h) h->GetMoreCoins(); });
        post->giftButton = button("ui_btn_red", "GIFT", 710, -390, 220, [h] { if (h) h->OpenGift(); });

        // The figure stands at the left, in the world above the interface.
        const nk::Vec2 half = GetScreenWorldSize(w);
        nk::Object* a = w.Create("SurvivalPostPosLeft");
        a->SetPosition({-half.x * 0.62f, -half.y * 0.1f});
        const float k = 0.55f * half.y / (35.0f * 4.9f);
        a->SetLocalScale({k, k});
        post->posLeft = a;
    }

    mode.pregame = pre;
    mode.ingame = in;
    mode.pausegame = pause;
    mode.postgame = post;
    BuildVictorySpin(w, canvasObj);
    return canvasObj;
}

}  // namespace nockout
