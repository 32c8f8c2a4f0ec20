/*
 * Runs a match of the player's fighter against enemies, from the first screen to the results.
 * Start subscribes to the state changes and then prepares the game. Falls come in through
 * StickmanDie, which passes enemies to EnemyDied and gives the player one revive before the level
 * is lost. RespawnPlayer replaces the fallen fighter with a new one that takes over its counts,
 * and Endgame starts the slowed ending, which reports mission progress and then ends the match
 * through the base class. `IsCallRespawn`, `waittoend` and the in-game screen's `countingSurvive`
 * keep the revive and the ending from overlapping.
 */
#include "match/solo_mode.h"

#include "combat/aiming/player_controller.h"
#include "combat/feedback/particles_controller.h"
#include "combat/bow.h"
#include "combat/jewel.h"
#include "combat/stickman.h"
#include "combat/stickman_ai.h"
#include "data/game_data.h"
#include "data/inventory_system.h"
#include "data/player_data.h"
#include "match/match_services.h"
#include "match/solo_ui.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "services/goad.h"

namespace nockout {

namespace {
// The slow step is half the normal one to match the time scale of 0.5 at the end of a match: 0.5 /
// 0.008333 gives the same 60 fixed steps per real second as 1 / 0.016667.
constexpr float kSlowStep = 0.008333334f;
constexpr float kNormalStep = 0.016666668f;

// "Enemy3 (Village Archer, Reaper's Crescent, Copper Ring, level 55)", and ", boss" after the
// level for a boss: who dealt a fall, as the autoplay report lists it.
std::string FallenTo(Stickman* k) {
    if (!k) return "nobody";
    // Built by appending: the "+" chains trip a false alarm of GCC 12 once inlined.
    std::string s = k->GetObject().name;
    s += " (";
    s += k->EquipmentName;
    for (const Equipment* e : {static_cast<const Equipment*>(k->holdingWeapon.get()),
                               static_cast<const Equipment*>(k->usingJewel.get())})
        if (e) {
            s += ", ";
            s += e->EquipmentName;
        }
    s += ", level ";
    // `Level` counts from zero, so a stored 54 reads as level 55.
    s += std::to_string(k->Level + 1);
    // The campaign names its boss as it names the others.
    if (const auto* ai = k->GetObject().Get<StickmanAI>(); ai && ai->boss) s += ", boss";
    s += ")";
    return s;
}
}  // namespace

// The profile keeps only the unique id of the item worn in each slot; the inventory turns it into
// an item id and level. A slot whose id finds no item keeps the defaults of Loadout.
Loadout EquippedLoadout() {
    Loadout l;
    if (auto it = InventorySystem::GetInventoryItemByID(PlayerData::UsingOutfitUniqueID())) {
        l.outfit = it->itemID;
        l.outfitLevel = it->level;
    }
    if (auto it = InventorySystem::GetInventoryItemByID(PlayerData::UsingBowUniqueID())) {
        l.bow = it->itemID;
        l.bowLevel = it->level;
    }
    if (auto it = InventorySystem::GetInventoryItemByID(PlayerData::UsingJewelUniqueID())) {
        l.jewel = it->itemID;
        l.jewelLevel = it->level;
    }
    return l;
}

Stickman* SoloMode::Player() const { return player_.get(); }

int SoloMode::PlayerOutfit() const {
    const Stickman* p = Player();
    return p ? p->ID : -1;
}

// Without a player the multiplier is a neutral 1, so the gold it is applied to stays unchanged.
float SoloMode::BonusGold() const {
    const Stickman* p = Player();
    return p ? p->GetBonusGoldAmount() : 1.0f;
}

bool SoloMode::CountingSurvive() const {
    const SoloIngameUI* ui = ingame.get();
    return ui && ui->countingSurvive;
}

Loadout SoloMode::PlayerLoadout() const { return EquippedLoadout(); }

// The chance is in percent: at 30, a roll of 12 gives true and a roll of 30 gives false.
bool SoloMode::DrawMove() const { return nk::rng().Range(0.0f, 100.0f) < MoveChance(); }

void SoloMode::Start() {
    // Both listeners are subscribed before PrepareGame runs at the end, so a state change made in
    // there would reach them.
    OnGameStateChange.Subscribe([this](Gameplay_State s) { CampaignMode_OnGameStateChange(s); });
    // The field takes drags only while the match runs.
    OnGameStateChange.Subscribe([this](Gameplay_State s) {
        // Other states, such as the pause, leave the controller and the fighters as they are.
        if (s != Gameplay_State::Ingame && s != Gameplay_State::PostGame) return;
        if (PlayerController* c = controller.get()) c->GetObject().SetActive(s == Gameplay_State::Ingame);
        // The results stand on their own: the field's fighters step off it.
        if (s == Gameplay_State::PostGame)
            for (auto& h : sticks)
                if (Stickman* f = h.get()) {
                    if (nk::Object* platform = f->GroundTF()) platform->SetActive(false);
                    f->GetObject().SetActive(false);
                }
    });
    if (PlayerController* c = controller.get()) c->GetObject().SetActive(false);
    PrepareGame();
}

void SoloMode::OnDestroy() {
    Game::OnDestroy();
    // The time the end of the match slowed goes back to normal with the scene.
    nk::Clock& t = GetWorld().Time();
    t.fixedDeltaTime = kNormalStep;
}

void SoloMode::CampaignMode_OnGameStateChange(Gameplay_State state) {
    ShowScreenOf(state, {pregame.get(), ingame.get(), postgame.get(), pausegame.get()});
}

void SoloMode::Update() {
    nk::World& w = GetWorld();
    // Development: K fells the player's fighter. No one is credited with the kill, so the
    // match's counts (and the missions and lifetime totals they feed) stay the player's own.
    if (PlayerData::DevelopmentShortcuts && w.GetInput().KeyDown(nk::Key::K))
        if (Stickman* p = Player()) p->TakeDamageFromOtherResources(100000, nullptr, 0);
    // Under the autopilot the player's archer turns to the next enemy standing.
    if (computerPlayer && GameState() == Gameplay_State::Ingame) {
        Stickman* p = Player();
        auto* ai = p ? p->GetObject().Get<StickmanAI>() : nullptr;
        // A living target is kept, so the archer does not switch in the middle of a duel. The
        // replacement is the first living fighter in the order of `sticks`, not the nearest.
        if (ai && ai->Enabled() && (!ai->enemy || !ai->enemy->IsAlive())) {
            for (auto& h : sticks) {
                Stickman* e = h.get();
                if (e && e != p && e->IsAlive()) {
                    ai->SetTarget(e);
                    break;
                }
            }
        }
    }
}

// Runs once for the first fighter and again for the one that replaces it on a revive. The
// callbacks hold a handle to the screen and not a raw pointer, so they do nothing once the screen
// is gone. Health and mana belong to the fighter and need a new subscription each time; the potion
// event belongs to the controller, which stays, so `watchingPotions_` keeps it from being
// subscribed twice.
void SoloMode::WatchPlayer(Stickman* s) {
    SoloIngameUI* ui = ingame.get();
    if (!s || !ui) return;
    nk::Handle<SoloIngameUI> h(ui);
    s->OnHealthChange.Subscribe([h](float v) {
        if (auto* u = h.get()) u->ShowPlayerHealth(v);
    });
    s->OnManaChange.Subscribe([h](float v) {
        if (auto* u = h.get()) u->ShowPlayerMana(v);
    });
    if (PlayerController* c = controller.get(); c && !watchingPotions_) {
        watchingPotions_ = true;
        c->OnUseMana.Subscribe([h] {
            if (auto* u = h.get()) u->ShowManaPotions();
        });
    }
}

Stickman* SoloMode::SpawnPlayer() {
    const nk::Vec3 pos = GetSpawnPosition(true, PlayerSpawnBox());
    const Loadout l = PlayerLoadout();
    Stickman* s = SpawnStickman("Player", pos, Player_Side::Left, 0, PlayerData::PlayerLevel(), l.outfit,
                                l.outfitLevel, l.bow, l.bowLevel, l.jewel, l.jewelLevel, DrawMove());
    if (!s) return nullptr;
    player_ = s;
    // Under the autopilot the controller gets no archer, which leaves the fighter to its
    // StickmanAI alone.
    if (PlayerController* c = controller.get()) c->archer = computerPlayer ? nullptr : s;
    if (computerPlayer)
        if (auto* ai = s->GetObject().Get<StickmanAI>()) {
            ai->archer = s;
            ai->SetLevel(computerLevel);
            ai->SetEnabled(true);
        }
    WatchPlayer(s);
    return s;
}

Stickman* SoloMode::SpawnEnemyFighter(const std::string& name, bool boss, int stickLevel, const Loadout& l,
                                      int aiLevel) {
    const nk::Vec3 pos = GetSpawnPosition(false, {0, 0});
    Stickman* s = SpawnStickman(name, pos, Player_Side::Right, 1, stickLevel, l.outfit, l.outfitLevel, l.bow,
                                l.bowLevel, l.jewel, l.jewelLevel, DrawMove());
    enemyCount += 1;
    if (!s) return nullptr;
    s->PlayShowAudio();
    if (auto* ai = s->GetObject().Get<StickmanAI>()) {
        ai->archer = s;
        ai->boss = boss;
        ai->SetEnabled(true);
        ai->SetLevel(aiLevel);
        ai->SetTarget(Player());
    }
    if (ParticlesController* pc = ParticlesController::instance.get())
        pc->PlayParticle(boss ? pc->Boss_Appear : pc->Creep_Appear, s->groundPos(), 5.0f);
    else
        nk::log_warning("match: no particles in this scene; \"" + name + "\" appears without its effect");
    return s;
}

void SoloMode::RemoveFallen(Stickman* s) {
    if (!s) return;
    // The fighter leaves `sticks` at once, so searches for a living target no longer meet it,
    // while its object stays in the scene for the delay given to Destroy. Handles that have gone
    // empty are swept out in the same pass.
    std::erase_if(sticks, [s](const nk::Handle<Stickman>& h) { return h.get() == s || !h; });
    s->GetObject().Destroy(5.0f);
}

void SoloMode::StickmanDie(Stickman* s, Stickman* k, bool headshot) {
    if (!s) return;
    if (s != Player()) {
        EnemyDied(s, headshot);
        return;
    }
    // Once the level is won, a late fall of the player changes nothing: it is not listed and opens
    // no revive.
    if (IsGameWin) return;
    playerFalls.push_back(FallenTo(k));
    if (IsCallRespawn) {
        // The revive was used: the second fall loses the level.
        IsGameWin = false;
        Endgame();
        return;
    }
    IsCallRespawn = true;
    StartRoutine(cRespawn());
}

nk::Routine SoloMode::cRespawn() {
    // The flag goes up before the wait, so Endgame is already held back during the half second
    // before the offer shows.
    if (SoloIngameUI* ui = ingame.get()) ui->countingSurvive = true;
    co_await nk::wait(0.5);
    if (SoloIngameUI* ui = ingame.get()) ui->ShowRespawn();
}

// Builds a whole new fighter where the old one fell and removes the old one only after everything
// has been carried over. If the spawn fails, the fallen fighter stays the player and nothing else
// changes.
void SoloMode::RespawnPlayer() {
    Stickman* dead = Player();
    if (!dead) return;
    // A Tween on the fallen fighter's object marks it as a moving one; the new fighter takes that
    // over instead of drawing its own chance through DrawMove.
    const bool moved = dead->GetObject().Get<nk::Tween>() != nullptr;
    const nk::Vec2 at = dead->GetObject().Position();
    const Loadout l = PlayerLoadout();
    Stickman* s = SpawnStickman("Player", {at.x, at.y, 0}, Player_Side::Left, 0, PlayerData::PlayerLevel(), l.outfit,
                                l.outfitLevel, l.bow, l.bowLevel, l.jewel, l.jewelLevel, moved);
    if (!s) return;
    // The mission progress and the match's totals are read from the current player, so without
    // these copies the play before the fall would be lost.
    s->kills = dead->kills;
    s->headshots = dead->headshots;
    s->arrows = dead->arrows;
    s->time = dead->time;
    s->streaks = dead->streaks;
    s->skill_use = dead->skill_use;
    s->skill_kill = dead->skill_kill;
    s->damage_dealt = dead->damage_dealt;
    player_ = s;
    if (PlayerController* c = controller.get()) c->archer = computerPlayer ? nullptr : s;
    if (computerPlayer)
        if (auto* ai = s->GetObject().Get<StickmanAI>()) {
            ai->archer = s;
            ai->SetLevel(computerLevel);
            ai->SetEnabled(true);
        }
    WatchPlayer(s);
    dead->HandOverTo(*s);
    // `dead` is compared by address, so it is taken out of the list before its object is
    // destroyed.
    std::erase_if(sticks, [dead](const nk::Handle<Stickman>& h) { return h.get() == dead || !h; });
    if (nk::Object* platform = dead->GroundTF()) platform->Destroy();
    dead->GetObject().Destroy();
    for (auto& h : sticks) {
        Stickman* e = h.get();
        if (!e || e == s) continue;
        // Enemies still aim at the fighter just removed and have to be pointed at the new one.
        if (auto* ai = e->GetObject().Get<StickmanAI>(); ai && ai->Enabled()) ai->SetTarget(s);
    }
    // A win reached during the revive offer could not end the match then, because Endgame returns
    // while the survive count runs. It is made up for here, which works only if `countingSurvive`
    // has been cleared by now.
    if (WonWhileDown()) Endgame();
}

void SoloMode::Endgame() {
    // A second call during the ending is dropped too, otherwise the mission progress would be
    // added twice.
    if (CountingSurvive() || waittoend) return;
    StartRoutine(WaitThenEnd());
}

nk::Routine SoloMode::WaitThenEnd() {
    waittoend = true;
    MatchServices& services = ServicesOf(GetWorld());
    // Progress is reported before the first wait, while the player's fighter is still on the
    // field. Without a fighter its four counts are skipped, but the match played and the win still
    // count.
    if (const Stickman* p = Player()) {
        services.AddMissionProgress(DailyMissionType::Kill, static_cast<float>(p->kills));
        services.AddMissionProgress(DailyMissionType::Headshot, static_cast<float>(p->headshots));
        services.AddMissionProgress(DailyMissionType::Shoot, static_cast<float>(p->arrows));
        services.AddMissionProgress(DailyMissionType::DealDamage, p->damage_dealt);
    }
    services.AddMissionProgress(PlayMission(), 1);
    if (IsGameWin) services.AddMissionProgress(DailyMissionType::Win, 1);

    nk::Clock& t = GetWorld().Time();
    t.timeScale = 0.5f;
    t.fixedDeltaTime = kSlowStep;
    co_await nk::wait(0.5);

    if (SoloIngameUI* ui = ingame.get()) ui->ShowMask();
    if (GameData* gd = GameData::instance) gd->PlayUISoundFx(IsGameWin ? 4 : 7);
    if (nk::Object* o = (IsGameWin ? winEffect : loseEffect).get()) o->SetActive(true);
    co_await nk::wait(2.0);

    nk::Clock& t2 = GetWorld().Time();
    // Normal time and the cleared flag come before the base class ends the match, so the results
    // do not run in slow motion. The effects are switched off here as well, and the advertisement
    // is asked for last, after the match has ended.
    t2.timeScale = 1;
    t2.fixedDeltaTime = kNormalStep;
    waittoend = false;
    for (auto* h : {&winEffect, &loseEffect, &bossFight})
        if (nk::Object* o = h->get()) o->SetActive(false);
    Game::Endgame();
    if (GOAD* ads = GOAD::Find()) ads->ShowInterstial();
}

}  // namespace nockout
