/*
 * Runs the in-match and pause screens of a solo match and builds them from widgets. The builders
 * fill the handles that the methods later write through, so a screen should be built before it is
 * enabled. Values flow in through the Show methods, while button presses flow out to the mode or,
 * for skills and the potion, to its player controller. The revive offer is a small state machine:
 * ShowRespawn starts the countdown, FixedUpdate runs it, and it ends in a revive after a video or
 * in Decline. cRespawn says that the countdown runs, countingSurvive that the outcome is still
 * open.
 */
#include "match/solo_ui.h"

#include <cmath>

#include "combat/aiming/player_controller.h"
#include "combat/stickman.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "match/match_services.h"
#include "match/screen_kit.h"
#include "match/solo_mode.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/ui/ui_canvas.h"

namespace nockout {

namespace {

// The amount is a share from 0 to 1 and is clamped, so overfull or negative values cannot push the
// fill out of its frame: 0.5 of a 286 wide bar fills 143, and 1.3 fills 286. An empty handle is
// skipped, as in the two helpers below.
void set_bar(const nk::Handle<nk::Bar>& bar, float amount, float width) {
    if (nk::Bar* b = bar.get()) {
        const float v = nk::Clamp01(amount);
        b->SetValue(v);
        b->SetFillWidth(v * width);
    }
}

void set_text(const nk::Handle<nk::Label>& l, std::string text) {
    if (nk::Label* x = l.get()) x->text = std::move(text);
}

void set_active(const nk::Handle<nk::Object>& o, bool on) {
    if (nk::Object* x = o.get()) x->SetActive(on);
}

}  // namespace

void LeaveMatchToMenu(nk::World& w, const char* scene) {
    // The time scale belongs to the world and not to the scene, so a slowed match would otherwise
    // hand its pace on to whatever loads next.
    w.Time().timeScale = 1;
    if (!w.HasScene("menu")) {
        nk::log_warning(std::string("match: no menu scene in this build; back to the pre-game screen of ") + scene);
        w.LoadSceneAsync(scene);
        return;
    }
    // GameData loads the menu when it exists and is able to load scenes; otherwise the scene is
    // loaded directly, so the way out does not depend on it.
    if (GameData* gd = GameData::instance; gd && gd->CanLoadScenes()) {
        gd->LoadMenu();
        return;
    }
    w.LoadSceneAsync("menu");
}

// --- In-match ---

void SoloIngameUI::ShowPlayerHealth(float amount) { set_bar(playerHealth, amount, kHealthWidth); }
void SoloIngameUI::ShowPlayerMana(float amount) { set_bar(playerMana, amount, kManaWidth); }
void SoloIngameUI::ShowGameProgress(float amount) { set_bar(gameProgress, amount, kProgressWidth); }

// The price and the amount share one place under the potion button, and the two tests are
// opposites, so one of them shows at a time: no potions shows the price, three show "x3".
void SoloIngameUI::ShowManaPotions() {
    const int64_t count = PlayerData::ManaPotion();
    set_active(groupPrice, count < 1);
    set_active(groupAmount, count > 0);
    set_text(manaPotText, "x" + std::to_string(count));
}

// The position in the list is the outfit id. An id outside it, such as the -1 of a match without a
// player fighter, hides every icon.
void SoloIngameUI::ShowPlayerIcon(int id) {
    for (size_t i = 0; i < playerIcons.size(); ++i)
        if (nk::Object* o = playerIcons[i].get()) o->SetActive(static_cast<int>(i) == id);
}

void SoloIngameUI::ShowMask() { set_active(mask, true); }

// Starts the countdown from the full time with a full bar. countingSurvive is not set here, though
// both outcomes of the offer clear it.
void SoloIngameUI::ShowRespawn() {
    set_active(groupRespawn, true);
    respawnLeft = kReviveSeconds;
    cRespawn = true;
    set_text(respawnCountText, std::to_string(static_cast<int>(respawnLeft)));
    set_bar(respawnBar, 1, kRespawnWidth);
}

void SoloIngameUI::FixedUpdate() {
    if (!cRespawn) return;
    // The time is tested before it is reduced, so the step that uses it up still draws "0" and an
    // empty bar, and the next step declines. Written as "not above zero", the test would also end
    // the offer on a time that is not a number.
    if (!(respawnLeft > 0)) {
        Decline();
        return;
    }
    respawnLeft -= GetWorld().Time().deltaTime;
    // The seconds are cut, not rounded: 9.98 left already reads "9", while the bar still stands at
    // 0.998 of its width. The floor at 0 keeps a last overshooting step from showing a negative
    // number.
    set_text(respawnCountText, std::to_string(static_cast<int>(std::max(0.0f, respawnLeft))));
    if (nk::Bar* b = respawnBar.get()) {
        const float v = nk::Clamp01(respawnLeft / kReviveSeconds);
        b->SetValue(v);
        b->SetFillWidth(v * kRespawnWidth);
        b->size.y = kRespawnHeight;
    }
}

void SoloIngameUI::HideRespawn() { set_active(groupRespawn, false); }

void SoloIngameUI::WatchVideoToRespawn() {
    // A second press while the video is on its way does nothing, so one offer cannot ask for two
    // videos.
    if (!cRespawn) return;
    // The offer holds the match (a win meanwhile waits) until the video's outcome: completed by
    // the revive, lost by a failure. With no video ready the countdown simply goes on.
    nk::Handle<SoloIngameUI> self(this);
    const bool showing = ServicesOf(GetWorld()).ShowRewarded(
        [self] {
            SoloIngameUI* ui = self.get();
            if (!ui) return;
            // The offer is closed before the mode is asked for the new fighter. The callbacks hold
            // a handle and not a pointer, because the screen may be gone when the video ends.
            ui->countingSurvive = false;
            ui->HideRespawn();
            if (SoloMode* m = ui->mode.get()) m->RespawnPlayer();
            // Both bars are set to full for the new fighter; until now they showed the fallen one.
            ui->ShowPlayerHealth(1);
            ui->ShowPlayerMana(1);
        },
        [self] {
            if (SoloIngameUI* ui = self.get()) ui->Decline();
        });
    // With the countdown off, FixedUpdate cannot decline the offer underneath the video.
    // countingSurvive stays as it was, so the match still counts as waiting for an outcome.
    if (showing) cRespawn = false;
}

void SoloIngameUI::NoThanks() {
    // Only while the panel counts down: once the video was asked for, its outcome decides.
    if (!cRespawn) return;
    Decline();
}

// The common end of a refused offer, reached when the time runs out, on NO THANKS and when the
// video fails. The win flag is cleared before the match ends, so a level won while the player was
// down still ends as a loss. The panel and both flags are put away first, so the ending does not
// find an offer still open.
void SoloIngameUI::Decline() {
    cRespawn = false;
    countingSurvive = false;
    HideRespawn();
    if (SoloMode* m = mode.get()) {
        m->IsGameWin = false;
        m->CallEndgame();
    }
}

void SoloIngameUI::PauseGame() {
    SoloMode* m = mode.get();
    // A match that is already waiting for its end cannot be paused, nor can one that is not in
    // play.
    if (!m || m->GameState() != Gameplay_State::Ingame || m->waittoend) return;
    m->PauseGame();
}

namespace {
// Gives null both without a mode and without a controller, so the skill buttons below simply
// ignore a press in either case.
PlayerController* pc_of(const nk::Handle<SoloMode>& m) { return m ? m->PController() : nullptr; }
}  // namespace

void SoloIngameUI::RestoreHealth() {
    if (auto* c = pc_of(mode)) c->RestoreHealth();
}
void SoloIngameUI::OpenShield() {
    if (auto* c = pc_of(mode)) c->OpenShield();
}
void SoloIngameUI::RainArrow() {
    if (auto* c = pc_of(mode)) c->RainArrow();
}
void SoloIngameUI::Flash() {
    if (auto* c = pc_of(mode)) c->Flash();
}
void SoloIngameUI::RestoreMana() {
    if (auto* c = pc_of(mode)) c->RestoreMana();
}

// Refreshes what can differ from one showing to the next: the title, the prices, the potions and
// the icon. Without a player fighter the price labels keep their old text and no icon shows.
void SoloIngameUI::OnEnable() {
    SoloMode* m = mode.get();
    if (!m) return;
    set_text(levelText, m->LevelTitle());
    if (const Stickman* p = m->Player()) {
        set_text(healthCost, std::to_string(p->healthManaCost));
        set_text(shieldCost, std::to_string(p->shieldManaCost));
        set_text(arrowCost, std::to_string(p->arrowRainManaCost));
        set_text(flashCost, std::to_string(p->flashManaCost));
    }
    ShowManaPotions();
    ShowPlayerIcon(m->PlayerOutfit());
}

void SoloIngameUI::Update() {
    // Escape (or the phone's back key) pauses, as the pause button does, and resumes again.
    if (GetWorld().GetInput().KeyDown(nk::Key::Escape)) {
        // The pause goes through this screen's own PauseGame and its checks, so the key does
        // nothing before the match starts or while it is ending.
        SoloMode* paused = mode.get();
        if (paused && paused->GameState() == Gameplay_State::Pause) paused->ResumeGame();
        else PauseGame();
    }
    // A skill the fighter cannot pay for is greyed with its price.
    SoloMode* m = mode.get();
    const Stickman* p = m ? m->Player() : nullptr;
    if (!p) return;
    // Prices, labels and skillButtons are read by the same index: heal, shield, arrow rain, flash.
    // A change of order in one has to be made in all three.
    const int prices[4] = {p->healthManaCost, p->shieldManaCost, p->arrowRainManaCost, p->flashManaCost};
    const nk::Handle<nk::Label>* labels[4] = {&healthCost, &shieldCost, &arrowCost, &flashCost};
    for (size_t i = 0; i < skillButtons.size() && i < 4; ++i) {
        // Mana equal to the price is enough: 40 pays for 40, 39.5 does not. Arrow rain, index 2,
        // is also grey while one is still falling. This sets colours only; a press on a grey
        // button still reaches the controller.
        const bool afford = p->IsAlive() && p->PlayerCurrentMana >= static_cast<float>(prices[i]) &&
                            !(i == 2 && p->raining);
        if (nk::UiSprite* s = skillButtons[i].get()) s->color = afford ? nk::kWhite : nk::Color{0.35f, 0.35f, 0.35f, 1};
        if (nk::Label* l = labels[i]->get()) l->color = afford ? solo_screen::kBlue : solo_screen::kGrey;
    }
}

// --- Pause ---

void SoloPauseUI::Resume() {
    if (SoloMode* m = mode.get()) m->ResumeGame();
}

void SoloPauseUI::ToMenu() {
    // The scene name matters only when there is no menu to go to. It has to match the names the
    // solo scenes are registered under, or that reload would find nothing.
    if (SoloMode* m = mode.get())
        LeaveMatchToMenu(GetWorld(), m->IsSurvival() ? "gameplay-survival" : "gameplay-campaign");
}

// --- Building ---

namespace solo_screen {

// The square is far larger than the 1080 unit layouts, so it reaches past the edges of wide and
// tall windows alike. What should stay bright and pressable needs a greater depth than the one
// given here.
nk::UiSprite* Dim(nk::World& w, nk::Object* parent, float alpha, int depth) {
    nk::UiSprite* dim = screen::Picture(w, parent, "white", {0, 0}, {12000, 12000});
    dim->color = nk::Color{0, 0, 0, alpha};
    dim->blocksPointer = true;
    dim->depth = depth;
    return dim;
}

// Adds to each depth instead of setting it, so the parts of a button keep their order among
// themselves: 0 and 1 raised by 62 become 62 and 63. A second call raises them again.
void Raise(nk::Object& o, int by) {
    for (nk::Widget* wd : o.GetAllInChildren<nk::Widget>()) wd->depth += by;
}

// The layers' centres and heights are shares of the card's height. On a card 200 high the ground
// is 30 high and centred at -85, so it runs from -100 to -70 and ends flush with the card's lower
// edge. The layers take their depth from the card as it is now; to move a finished card, use Raise
// so that they follow.
nk::UiSprite* WorldCard(nk::World& w, nk::Object* parent, nk::Vec2 pos, nk::Vec2 size) {
    nk::UiSprite* card = screen::Picture(w, parent, "white", pos, size);
    struct L { const char* n; float y, h; };
    for (const L l : {L{"far", -0.15f, 0.41f}, L{"mid", -0.24f, 0.37f}, L{"ground", -0.425f, 0.15f}}) {
        nk::UiSprite* s = screen::Picture(w, &card->GetObject(), "white", {0, l.y * size.y}, {size.x, l.h * size.y});
        // ShowWorldCard finds the layers by these names.
        s->GetObject().name = l.n;
        s->depth = card->depth + 1;
        s->GetObject().SetActive(false);
    }
    return card;
}

// A picture ending in "_sky" stands for a layered world: "desert_sky" shows "desert_far",
// "desert_mid" and "desert_ground" over it. Another name, such as "cave", is shown alone and hides
// the layers left from an earlier world. The length test comes first because the subtraction would
// wrap around on a name shorter than four characters.
void ShowWorldCard(nk::UiSprite& card, const std::string& pic) {
    card.picture = pic;
    const bool layered = pic.size() > 4 && pic.compare(pic.size() - 4, 4, "_sky") == 0;
    const std::string stem = layered ? pic.substr(0, pic.size() - 4) : std::string();
    for (const char* layer : {"far", "mid", "ground"}) {
        nk::Object* o = card.GetObject().Find(layer);
        if (!o) continue;
        o->SetActive(layered);
        if (layered) o->Get<nk::UiSprite>()->picture = stem + "_" + layer;
    }
}

}  // namespace solo_screen

SoloIngameUI* BuildSoloIngameScreen(nk::World& w, nk::Object* canvas, SoloMode& mode, SoloIngameUI* in) {
    using namespace solo_screen;
    (void)canvas;
    nk::Object* root = &in->GetObject();
    in->mode = &mode;
    // The buttons keep this handle, so a press that arrives after the screen is gone does nothing.
    nk::Handle<SoloIngameUI> h(in);

    // Top left: the player's icon, health and mana.
    // Upright the advert banner runs the whole top edge: the corners stand under it.
    nk::UiArrangement* lay = screen::Arrange(*root, {1080, 1080});
    nk::Object* tl = screen::Anchored(w, root, "TopLeft", {-1, 1}, {90, -80});
    lay->Place(tl, {90, -140});
    screen::Picture(w, tl, "ui_panel_dark", {0, 0}, {130, 130});
    // One hidden icon per outfit, added in order of id, which is what lets ShowPlayerIcon use the
    // id as an index. Without GameData 20 are made.
    const int outfits = GameData::instance ? static_cast<int>(GameData::instance->catalogue.Outfits().size()) : 20;
    for (int id = 0; id < outfits; ++id) {
        nk::UiSprite* icon = screen::Picture(w, tl, "char" + std::to_string(id), {0, 0}, {100, 110});
        icon->depth = 2;
        icon->GetObject().SetActive(false);
        in->playerIcons.emplace_back(&icon->GetObject());
    }
    in->playerHealth = screen::Bar(w, tl, {85, 22}, {SoloIngameUI::kHealthWidth, 30}, "ui_bar_fill_red");
    in->playerMana = screen::Bar(w, tl, {85, -22}, {SoloIngameUI::kManaWidth, 30}, "ui_bar_fill_blue");

    // Top middle: the level and the progress of the match. An upright window's top is too narrow
    // for it beside the health, and its battlefield stands the fighters high in the view: there it
    // waits over the skills, on the ground the taller view gains.
    nk::Object* top = screen::Anchored(w, root, "Top", {0, 1}, {0, -100});
    if (auto* a = top->Get<nk::UiAnchor>()) {
        a->uprightSide = nk::Vec2{0, -1};
        a->uprightOffset = nk::Vec2{0, 300};
    }
    in->levelText = screen::Label(w, top, "", {0, 0}, 44, kGold);
    // A bar is placed by its left end, so half its width to the left centres it under the level:
    // it starts at about -293.
    in->gameProgress = screen::Bar(w, top, {-SoloIngameUI::kProgressWidth / 2, -55}, {SoloIngameUI::kProgressWidth, 30},
                                   "ui_bar_fill_yellow");
    in->ShowGameProgress(0);

    // Top right: pause.
    nk::Object* tr = screen::Anchored(w, root, "TopRight", {1, 1}, {-80, -80});
    lay->Place(tr, {-80, -140});
    screen::Button(w, tr, "ui_btn_pause", "", {0, 0}, {100, 100}, [h] { if (h) h->PauseGame(); })
        ->GetObject().name = "Pause";

    // Bottom right: the potion and the four skills, each with its price.
    nk::Object* br = screen::Anchored(w, root, "BottomRight", {1, -1}, {-95, 120});
    struct Skill { const char* pic; const char* name; void (SoloIngameUI::*act)(); nk::Handle<nk::Label> SoloIngameUI::*cost; };
    const Skill skills[4] = {
        {"ui_skill_heal", "Heal", &SoloIngameUI::RestoreHealth, &SoloIngameUI::healthCost},
        {"ui_skill_shield", "Shield", &SoloIngameUI::OpenShield, &SoloIngameUI::shieldCost},
        {"ui_skill_arrow_rain", "ArrowRain", &SoloIngameUI::RainArrow, &SoloIngameUI::arrowCost},
        {"ui_skill_flash", "Flash", &SoloIngameUI::Flash, &SoloIngameUI::flashCost},
    };
    // Built from right to left: flash at 0, heal at -450. Each button is inserted at the front, so
    // skillButtons still ends up with heal first, the order Update relies on.
    for (int i = 3; i >= 0; --i) {
        const float x = -150.0f * static_cast<float>(3 - i);
        auto act = skills[i].act;
        nk::Button* b = screen::Button(w, br, skills[i].pic, "", {x, 0}, {125, 125}, [h, act] {
            if (SoloIngameUI* u = h.get()) (u->*act)();
        });
        b->GetObject().name = skills[i].name;
        in->skillButtons.insert(in->skillButtons.begin(), b->GetObject().Get<nk::UiSprite>());
        // The price stays empty until OnEnable can read it from the player's fighter.
        in->*(skills[i].cost) = screen::Label(w, br, "", {x, -85}, 36, kBlue);
    }
    {
        // This comes to -620, which is 170 left of heal where the skills stand 150 apart.
        const float x = -150.0f * 4 - 20;
        nk::Button* b = screen::Button(w, br, "ui_skill_potion", "", {x, 0}, {125, 125}, [h] { if (h) h->RestoreMana(); });
        b->GetObject().name = "Potion";
        nk::Object* amount = w.Create("groupAmount", br);
        in->manaPotText = screen::Label(w, amount, "x0", {x, -85}, 36);
        in->groupAmount = amount;
        nk::Object* price = w.Create("groupPrice", br);
        screen::Picture(w, price, "ui_mainmenu_header_icon_gold", {x - 40, -85}, {38, 38});
        screen::Label(w, price, std::to_string(PlayerController::kPotionCoinPrice), {x + 18, -85}, 34, kGold);
        in->groupPrice = price;
    }

    // The end of the match darkens the field.
    nk::UiSprite* m = Dim(w, root, 0.35f, 40);
    // At depth 40 the mask lies under the match's banners at 45, so they stay bright over the
    // darkened field. It is hidden until ShowMask.
    m->blocksPointer = true;
    in->mask = &m->GetObject();
    m->GetObject().SetActive(false);

    // The revive offer.
    nk::Object* rev = w.Create("groupRespawn", root);
    nk::FitToWindow(*rev, {1080, 640});
    {
        // The offer stacks its own depths above the rest of the screen: dim 60, panel 61, texts
        // and bar 62. The count gets 64 because it sits in the middle of the bar and has to be
        // readable over it.
        Dim(w, rev, 0.6f, 60);
        screen::Picture(w, rev, "ui_panel", {0, 20}, {1000, 560})->depth = 61;
        nk::Label* t = screen::Label(w, rev, "REVIVE?", {0, 220}, 84, kGold);
        t->depth = 62;
        nk::Label* sub = screen::Label(w, rev, "Watch a video to get back into the fight", {0, 130}, 38);
        sub->depth = 62;
        nk::Bar* bar = screen::Bar(w, rev, {-SoloIngameUI::kRespawnWidth / 2, 30},
                                   {SoloIngameUI::kRespawnWidth, SoloIngameUI::kRespawnHeight}, "ui_bar_fill_green");
        bar->depth = 62;
        in->respawnBar = bar;
        nk::Label* count = screen::Label(w, rev, "10", {0, 30}, 56);
        count->depth = 64;
        in->respawnCountText = count;
        nk::Button* watch = screen::Button(w, rev, "ui_btn_green", "WATCH VIDEO", {-210, -130}, {380, 120},
                                           [h] { if (h) h->WatchVideoToRespawn(); });
        nk::Button* no = screen::Button(w, rev, "ui_btn_normal", "NO THANKS", {210, -130}, {380, 120},
                                        [h] { if (h) h->NoThanks(); });
        watch->GetObject().name = "WatchVideo";
        no->GetObject().name = "NoThanks";
        // The buttons were made at their usual depth, under the panel, and have to be lifted
        // whole.
        Raise(watch->GetObject(), 62);
        Raise(no->GetObject(), 62);
    }
    rev->SetActive(false);
    in->groupRespawn = rev;
    return in;
}

// Fills a screen whose behaviour already exists, as the in-match builder does. Its dim at 50
// covers the mask at 40 and the banners at 45, with the title at 51 and the buttons lifted by 52
// above it.
SoloPauseUI* BuildSoloPauseScreen(nk::World& w, nk::Object* canvas, SoloMode& mode, SoloPauseUI* pause) {
    using namespace solo_screen;
    (void)canvas;
    nk::Object* root = &pause->GetObject();
    nk::FitToWindow(*root, {520, 620});
    pause->mode = &mode;
    Dim(w, root, 0.55f, 50);
    screen::Label(w, root, "PAUSED", {0, 200}, 90, kGold)->depth = 51;
    nk::Handle<SoloPauseUI> h(pause);
    nk::Button* resume = screen::Button(w, root, "ui_btn_green", "RESUME", {0, 10}, {400, 120}, [h] { if (h) h->Resume(); });
    nk::Button* menu = screen::Button(w, root, "ui_btn_normal", "MENU", {0, -150}, {400, 120}, [h] { if (h) h->ToMenu(); });
    resume->GetObject().name = "Resume";
    menu->GetObject().name = "ToMenu";
    Raise(resume->GetObject(), 52);
    Raise(menu->GetObject(), 52);
    return pause;
}

}  // namespace nockout
