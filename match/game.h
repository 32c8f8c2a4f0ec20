#pragma once
// The match controller every battle scene holds once: the match state with its change event,
// the fighters on the field, building a fighter from equipment ids and levels, spawn points on
// either half, and the moving bar. The modes derive from it and decide what happens between the
// start and the end of a match.
#include <functional>
#include <string>
#include <vector>

#include "data/types.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/handle.h"
#include "platform/core/tween.h"

namespace nockout {

class Stickman;
class Bow;
class Jewel;
class SpawnGrid;
class GuideLineDrawer;
class FloatingHPBar;

// The templates a battle scene builds its fighters from: each makes a fresh object tree.
struct FighterTemplates {
    std::function<Stickman*(nk::World&, int outfitId, bool blue)> stickman;
    std::function<Bow*(nk::World&, int bowId, nk::Object* parent)> bow;
    std::function<Jewel*(nk::World&, int jewelId, nk::Object* parent)> jewel;
};

class Game : public nk::Behaviour {
public:
    std::function<GuideLineDrawer*(nk::World&, nk::Object* parent)> lineDrawerTemplate;
    std::vector<nk::Handle<Stickman>> sticks;
    nk::Handle<SpawnGrid> spwnGrid;
    std::vector<std::string> worldSprs;
    nk::Event<Gameplay_State> OnGameStateChange;
    std::function<FloatingHPBar*(nk::World&, nk::Object* parent)> hpBar;
    nk::Handle<nk::Tween> ThanhLenXuong;
    nk::Handle<nk::Tween> lenXuongRotation;  // the bar's optional turning
    FighterTemplates templates;
    // The same templates at the figure's own size, for the figures shown on the interface.
    FighterTemplates previewTemplates;

    [[nodiscard]] Gameplay_State GameState() const noexcept { return _gState; }

    virtual void StartGame();
    virtual void PauseGame();
    virtual void ResumeGame();

    Stickman* SpawnStickman(const std::string& name, nk::Vec3 position, Player_Side side, int team, int playerlevel,
                            int outfitid, int outfitlevel, int bowid, int bowlevel, int jewelid, int jewellevel,
                            bool move);
    [[nodiscard]] nk::Vec3 GetSpawnPosition(bool left, nk::Vec2 boxed) const;
    // The spawn box of person-controlled fighters: (0.703 W, 0.3125 H).
    [[nodiscard]] nk::Vec2 PlayerSpawnBox() const;
    void SetupLenXuong(bool flag);

    // Lends GetSpawnPosition to the phase shift while this controller lives.
    void Awake() override;
    void OnDestroy() override;

protected:
    virtual void PrepareGame();
    virtual void Endgame();
    virtual void StickmanDie(Stickman* s, Stickman* k, bool headshot);
    void SetGameState(Gameplay_State s);
    // The mode's four screens, any of them missing.
    struct MatchScreens {
        nk::Behaviour* pregame = nullptr;
        nk::Behaviour* ingame = nullptr;
        nk::Behaviour* postgame = nullptr;
        nk::Behaviour* pausegame = nullptr;
    };
    // Shows the screen of a state and hides the others; the pause screen opens over the battle's.
    static void ShowScreenOf(Gameplay_State state, const MatchScreens& screens);

private:
    Gameplay_State _gState = Gameplay_State::None;
};

}  // namespace nockout
