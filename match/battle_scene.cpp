#include "match/battle_scene.h"

#include <algorithm>
#include <string>

#include "combat/art/particle_templates.h"
#include "combat/feedback/floating_hp_bar.h"
#include "combat/feedback/floating_text.h"
#include "combat/feedback/floating_text_controller.h"
#include "combat/feedback/particles_controller.h"
#include "combat/aiming/guide_line_dots.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "match/aiming_pictures.h"
#include "match/animated_background_controller.h"
#include "match/battle_templates.h"
#include "match/game.h"
#include "match/game_bounder.h"
#include "match/plain_backdrop.h"
#include "match/scenes.h"
#include "match/spawn_grid.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/atlas.h"
#include "platform/render/camera.h"

namespace nockout {

namespace {

// The moving bar of the middle strip. This duel keeps it hidden; the one-player modes move it.
void make_bar(nk::World& w, Game& game, float bestY) {
    nk::Object* holder = w.Create("LenXuong");
    nk::Object* bar = w.Create("ThanhLenXuong", holder);
    auto* s = bar->Add<nk::Sprite>();
    s->picture = "white";
    s->size = {1.6f, 0.5f * bestY + 6.0f};
    s->color = nk::Color::Bytes(110, 85, 60);
    auto* rb = bar->Add<nk::RigidBody>();
    rb->SetKinematic(true);
    auto* col = bar->Add<nk::Collider>();
    col->SetSize(s->size);
    col->SetTag("Ground");
    auto* move = bar->Add<nk::Tween>();
    move->property = nk::TweenProperty::Position;
    move->style = nk::TweenStyle::PingPong;
    move->SetEnabled(false);
    auto* turn = bar->Add<nk::Tween>();
    turn->property = nk::TweenProperty::Rotation;
    turn->style = nk::TweenStyle::Loop;
    turn->fromValue = 0;
    turn->toValue = 360;
    turn->SetEnabled(false);
    game.ThanhLenXuong = move;
    game.lenXuongRotation = turn;
    bar->SetActive(false);
}

}  // namespace


BattleScene SetUpBattleScene(nk::World& w, const GameData& data) {
    BattleScene scene;
    RegisterAimingPictures();
    w.GetPhysics().SetGravity({0, kBattleGravity});
    // The only fast bodies here are trigger arrows, which never use continuous collision.
    w.GetPhysics().SetContinuous(false);
    w.Time().timeScale = 1;
    // The sound switch is read here, while the scene is built: every shot and hit asks for it
    // later, and the answer is remembered until the player changes it.
    (void)PlayerData::Sound();

    // The camera first: the field, the walls and the spawn grid measure themselves by it.
    scene.camera = w.Create("Main Camera")->Add<nk::Camera>();
    scene.camera->size = kBattleCameraSize;
    scene.camera->background = nk::Color::Bytes(40, 48, 64);

    scene.backdrop = EnsureBackgroundController(w, std::max(1, data.GetWorldCount()));

    scene.texts = w.Create("FloatingTextController")->Add<FloatingTextController>();
    scene.texts->floatingText = BuildFloatingText;
    scene.particles = w.Create("ParticlesController")->Add<ParticlesController>();
    scene.particles->bloodScale = BloodParticleScale(PlayerData::Blood());

    scene.grid = w.Create("SpawnGrid")->Add<SpawnGrid>();
    w.Create("GameBounder")->Add<GameBounder>();
    return scene;
}

void SetUpBattleController(Game& game, const GameData& data, const BattleScene& scene) {
    game.spwnGrid = scene.grid;
    game.templates = MakeBattleTemplates(data, kFighterScale);
    game.previewTemplates = MakeBattleTemplates(data, 1.0f);
    game.lineDrawerTemplate = [](nk::World& world, nk::Object* parent) -> GuideLineDrawer* {
        return MakeGuideLineDrawer(world, parent);
    };
    game.hpBar = [](nk::World& world, nk::Object* parent) { return BuildFloatingHPBar(world, parent); };
    game.worldSprs.clear();
    for (int i = 0; i < std::max(1, data.GetWorldCount()); ++i) {
        const std::string sky = "bg" + std::to_string(i) + "_sky";
        game.worldSprs.push_back(nk::atlas().Registered(sky) ? sky : PlainBackdropPicture(i));
    }
    if (scene.grid) make_bar(game.GetWorld(), game, scene.grid->bestY);
}

}  // namespace nockout
