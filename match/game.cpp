/*
 * Carries a match from its pre-game screen to its results and puts the fighters on the field. Each
 * phase method goes through SetGameState, whose event tells listeners that the phase changed.
 * SpawnStickman builds a fighter from the scene's templates, wires its death and health events,
 * and records it in sticks. GetSpawnPosition reads that same list to learn which points are taken,
 * so a fighter must be spawned before the spot for the next one is asked for. Callbacks that
 * outlive a call hold handles and check them, because the controller or a bar may be gone when
 * they run.
 */
#include "match/game.h"

#include "combat/bow.h"
#include "combat/combat_hooks.h"
#include "combat/feedback/floating_hp_bar.h"
#include "combat/feedback/follow_transform.h"
#include "combat/guide_line_drawer.h"
#include "combat/jewel.h"
#include "combat/stickman.h"
#include "match/match_services.h"
#include "match/spawn_grid.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"

namespace nockout {

// Setting the current state again returns early, so listeners hear one event per real change. The
// field is written before the event, so a listener that reads GameState already gets the new
// value.
void Game::SetGameState(Gameplay_State s) {
    if (s == _gState) return;
    _gState = s;
    OnGameStateChange.Invoke(s);
}

// A null screen is skipped, so a mode may leave out the ones it lacks. Pause hides nothing, which
// is why the Ingame case must switch the pause screen off when the match resumes.
void Game::ShowScreenOf(Gameplay_State state, const MatchScreens& s) {
    auto show = [](nk::Behaviour* screen, bool on) {
        if (screen) screen->GetObject().SetActive(on);
    };
    switch (state) {
        case Gameplay_State::Pregame:
            show(s.pregame, true), show(s.ingame, false), show(s.postgame, false), show(s.pausegame, false);
            break;
        case Gameplay_State::Ingame:
            show(s.pregame, false), show(s.ingame, true), show(s.postgame, false), show(s.pausegame, false);
            break;
        case Gameplay_State::Pause:
            // The pause screen opens over the battle's own.
            show(s.pausegame, true);
            break;
        case Gameplay_State::PostGame:
            show(s.pregame, false), show(s.ingame, false), show(s.postgame, true), show(s.pausegame, false);
            break;
        case Gameplay_State::None:
            break;
    }
}

void Game::PrepareGame() {
    SetGameState(Gameplay_State::Pregame);
    ServicesOf(GetWorld()).ShowCurrency(true);
}

void Game::StartGame() {
    SetGameState(Gameplay_State::Ingame);
    ServicesOf(GetWorld()).ShowCurrency(false);
}

// Time stops before the state event goes out, so listeners to Pause already run with a time scale
// of 0. ResumeGame mirrors this order.
void Game::PauseGame() {
    GetWorld().Time().timeScale = 0;
    SetGameState(Gameplay_State::Pause);
}

void Game::ResumeGame() {
    GetWorld().Time().timeScale = 1;
    SetGameState(Gameplay_State::Ingame);
}

// Only the state change is guarded against repeats; the currency and rating calls run each time. A
// mode should therefore call this once per match.
void Game::Endgame() {
    MatchServices& services = ServicesOf(GetWorld());
    services.ShowCurrency(true);
    services.OpenRateGame();
    SetGameState(Gameplay_State::PostGame);
}

// Does nothing by default. SpawnStickman routes each fighter's death here, and a mode overrides it
// to count kills or end the match.
void Game::StickmanDie(Stickman* /*s*/, Stickman* /*k*/, bool /*headshot*/) {}

void Game::Awake() {
    nk::Handle<Game> self(this);
    FightOf(GetWorld()).getSpawnPosition = [self](bool left, nk::Vec2 box) -> nk::Vec2 {
        const Game* g = self.get();
        return g ? g->GetSpawnPosition(left, box).xy() : nk::Vec2{};
    };
}

void Game::OnDestroy() {
    // The phase shift asks this controller for its landing spot; it goes with the scene.
    FightOf(GetWorld()).getSpawnPosition = nullptr;
}

// Returns null, after logging, when a template is missing or yields nothing. The fighter enters
// sticks only as the last step, so a failed build never shows up in spawn searches.
Stickman* Game::SpawnStickman(const std::string& name, nk::Vec3 position, Player_Side side, int team,
                              int playerlevel, int outfitid, int outfitlevel, int bowid, int bowlevel, int jewelid,
                              int jewellevel, bool move) {
    nk::World& w = GetWorld();
    if (!templates.stickman || !templates.bow || !templates.jewel) {
        nk::log_error("match: no fighter templates in this scene; cannot spawn \"" + name + "\"");
        return nullptr;
    }
    // 1. The fighter, unrotated at the point.
    Stickman* s = templates.stickman(w, outfitid, side == Player_Side::Left);
    if (!s) {
        nk::log_error("match: no fighter template for outfit " + std::to_string(outfitid));
        return nullptr;
    }
    nk::Object& so = s->GetObject();
    so.SetPosition(position.xy());
    so.SetRotation(0);
    // The platform follows the fighter at the next physics step; it is drawn before that.
    if (nk::Object* platform = s->GroundTF())
        if (auto* follow = platform->Get<FollowTransform>()) follow->Follow();
    s->Level = outfitlevel;
    // 2. Bow and jewel as its children.
    Bow* b = templates.bow(w, bowid, &so);
    Jewel* j = templates.jewel(w, jewelid, &so);
    // Both parts were created with the fighter as parent, so destroying the fighter also removes
    // whichever of the two was made.
    if (!b || !j) {
        nk::log_error("match: no template for bow " + std::to_string(bowid) + " or jewel " + std::to_string(jewelid));
        w.DestroyImmediate(&so);
        return nullptr;
    }
    // Levels are set before EquipPlayer receives the bow and jewel, so it never sees them at their
    // default level.
    b->Level = bowlevel;
    j->Level = jewellevel;
    // 3. One guide line per arrow of a volley.
    b->drawer.clear();
    // Without a line template the list stays empty; otherwise a bow with numArrow 3 gets three
    // drawers, all parented to the fighter.
    if (lineDrawerTemplate)
        for (int i = 0; i < b->numArrow; ++i) b->drawer.emplace_back(lineDrawerTemplate(w, &so));
    // 4. Team, level, name, facing, equipment.
    s->teamID = team;
    s->PlayerLevel = playerlevel;
    so.name = name;
    s->SetSide(side);
    s->EquipPlayer(b, j);
    // 5. Deaths come to the mode.
    nk::Handle<Game> self(this);
    s->OnDie.Subscribe([self](Stickman* victim, Stickman* killer, bool headshot) {
        if (Game* g = self.get()) g->StickmanDie(victim, killer, headshot);
    });
    // 6. The floating health bar on the fighter's platform.
    if (hpBar) {
        if (FloatingHPBar* bar = hpBar(w, nullptr)) {
            nk::Handle<FloatingHPBar> barHandle(bar);
            s->OnHealthChange.Subscribe([barHandle](float ratio) {
                if (FloatingHPBar* hb = barHandle.get()) hb->ShowHP(ratio);
            });
            nk::Object& bo = bar->GetObject();
            // 3.5 times its own size, (-0.25, 0.25) from the platform, both in the figure's units.
            const float k = s->bodySize;
            // With a bodySize of 2 the scale becomes 7 and the offset below (-0.5, 0.5), so the
            // bar keeps its proportion to the figure.
            bo.SetLocalScale({3.5f * k, 3.5f * k});
            bo.SetParent(s->GroundTF(), false);
            bo.SetLocalPosition(nk::Vec2{-0.25f, 0.25f} * k);
        }
    }
    // 7. A moving fighter glides up and down through the grid's height.
    if (move) {
        // Only x is kept from the spawn position; the height comes from the grid. With bestY 10, r
        // 0.6 and d 1 the fighter glides between y 6 and y -6. Without a grid both ends are 0 and
        // it stays level.
        const float bestY = spwnGrid ? spwnGrid->bestY : 0.0f;
        const float d = static_cast<float>(nk::rng().Sign());
        const float r = nk::rng().Range(0.55f, 0.75f);
        const float x = so.Position().x;
        auto* t = so.Add<nk::Tween>();
        t->property = nk::TweenProperty::Position;
        t->fromVec = {x, d * r * bestY};
        t->toVec = {x, -d * r * bestY};
        t->duration = nk::rng().Range(1.8f, 2.4f);
        t->style = nk::TweenStyle::PingPong;
        t->ResetToBeginning();
        t->PlayForward();
    }
    // 8. On the field.
    sticks.emplace_back(s);
    return s;
}

// Collects the live fighters on the asked half and lets the grid choose a point with them in mind.
// Handles of destroyed fighters are skipped, since sticks is not pruned here. A fighter exactly at
// x 0 counts for neither half. With no grid the result is the origin, plus an error in the log.
nk::Vec3 Game::GetSpawnPosition(bool left, nk::Vec2 boxed) const {
    std::vector<nk::Vec3> exist;
    for (const auto& h : sticks) {
        const Stickman* s = h.get();
        if (!s) continue;
        const nk::Vec2 p = s->GetObject().Position();
        if (left ? p.x < 0 : p.x > 0) exist.push_back({p.x, p.y, 0});
    }
    if (!spwnGrid) {
        nk::log_error("match: no spawn grid in this scene");
        return {};
    }
    return spwnGrid->GetNextSpawnPoint(exist, left, boxed);
}

// The screen size is a half extent. A half size of (56.9, 32) gives a box of (40, 10), and other
// screens scale in proportion on each axis.
nk::Vec2 Game::PlayerSpawnBox() const {
    const nk::Vec2 half = spwnGrid ? spwnGrid->ScreenSize : GetScreenWorldSize(const_cast<nk::World&>(GetWorld()));
    return {40.0f * half.x / 56.9f, 10.0f * half.y * 0.03125f};
}

// Hides the bar, or shows it and restarts its sweep with a fresh random direction, reach and
// duration. With bestY 10, r 0.8 and d -1 it runs from y -8 to y 8 at x 0.
void Game::SetupLenXuong(bool flag) {
    nk::Tween* t = ThanhLenXuong.get();
    if (!t) return;
    nk::Object& bar = t->GetObject();
    bar.SetActive(flag);
    if (!flag) return;
    const float bestY = spwnGrid ? spwnGrid->bestY : 0.0f;
    const float d = static_cast<float>(nk::rng().Sign());
    const float r = nk::rng().Range(0.7f, 0.9f);
    t->property = nk::TweenProperty::Position;
    t->fromVec = {0, d * r * bestY};
    t->toVec = {0, -d * r * bestY};
    t->duration = nk::rng().Range(1.8f, 2.4f);
    t->style = nk::TweenStyle::PingPong;
    t->ResetToBeginning();
    t->PlayForward();
    // The turning is drawn separately from the sweep: a positive sign gives it a duration and
    // enables it, the other sign leaves that tween untouched.
    if (nk::rng().Sign() > 0) {
        if (nk::Tween* rot = lenXuongRotation.get()) {
            rot->duration = nk::rng().Range(1.0f, 1.5f);
            rot->SetEnabled(true);
        }
    }
}

}  // namespace nockout
