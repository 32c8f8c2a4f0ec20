#pragma once
// What every battle scene holds, made in one place so the duel, the campaign and the survival
// scenes get the same pieces: the physics settings of a battle, the battle camera, the backdrop
// with its music and camera jolt, the single floating-text and particles holders, the spawn
// grid and the walls round the field. The mode's controller then gets the fighter templates,
// guide lines, health bars, world pictures and the moving bar from SetUpBattleController.
namespace nk {
class Camera;
class World;
}  // namespace nk

namespace nockout {

class AnimatedBackgroundController;
class FloatingTextController;
class Game;
class GameData;
class ParticlesController;
class SpawnGrid;

struct BattleScene {
    nk::Camera* camera = nullptr;
    AnimatedBackgroundController* backdrop = nullptr;
    FloatingTextController* texts = nullptr;
    ParticlesController* particles = nullptr;
    SpawnGrid* grid = nullptr;
};

// Builds the shared pieces into the scene being loaded. Call it first in a battle scene's builder.
BattleScene SetUpBattleScene(nk::World& world, const GameData& data);

// Gives a mode's controller what it builds fighters with, the scene's spawn grid and the
// moving bar of the middle strip (hidden until a mode moves it).
void SetUpBattleController(Game& game, const GameData& data, const BattleScene& scene);

}  // namespace nockout
