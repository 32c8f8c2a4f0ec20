#pragma once
// The screens the campaign and survival matches share: the in-match display (health, mana,
// progress, the level, the four skills with their prices, the potion, pause, the player's icon and
// the revive panel) and the pause screen, plus the small builders both modes' screens use.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"

namespace nockout {

class SoloMode;

class SoloIngameUI : public nk::Behaviour {
public:
    static constexpr float kHealthWidth = 286.0f;
    static constexpr float kManaWidth = 237.0f;
    static constexpr float kProgressWidth = 586.21f;
    static constexpr float kRespawnWidth = 786.6f;
    static constexpr float kRespawnHeight = 73.81f;
    static constexpr float kReviveSeconds = 10.0f;

    nk::Handle<SoloMode> mode;
    nk::Handle<nk::Bar> playerHealth, playerMana, gameProgress, respawnBar;
    nk::Handle<nk::Label> levelText, respawnCountText, manaPotText, healthCost, shieldCost, arrowCost, flashCost;
    nk::Handle<nk::Object> groupPrice, groupAmount, mask, groupRespawn;
    std::vector<nk::Handle<nk::Object>> playerIcons;
    // The four skill buttons in the order heal, shield, arrow rain, phase shift.
    std::vector<nk::Handle<nk::UiSprite>> skillButtons;
    // True from the player's fall until the revive is granted or declined (a video's outcome).
    bool countingSurvive = false;
    // The countdown of the revive panel runs (stopped by the buttons).
    bool cRespawn = false;
    float respawnLeft = 0;

    void ShowPlayerHealth(float amount);
    void ShowPlayerMana(float amount);
    void ShowGameProgress(float amount);
    void ShowManaPotions();
    void ShowPlayerIcon(int id);
    void ShowMask();
    void ShowRespawn();

    void WatchVideoToRespawn();
    void NoThanks();
    void PauseGame();
    void RestoreHealth();
    void OpenShield();
    void RainArrow();
    void Flash();
    void RestoreMana();

    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void Decline();
    void HideRespawn();
};

class SoloPauseUI : public nk::Behaviour {
public:
    nk::Handle<SoloMode> mode;
    void Resume();
    void ToMenu();
};

// The way out of a match to the menu. Until the menu scene exists, the match's own scene loads
// again at its pre-game screen (and the log says so).
void LeaveMatchToMenu(nk::World& w, const char* scene);

namespace solo_screen {

inline const nk::Color kGold = nk::Color::Bytes(255, 214, 90);
inline const nk::Color kBlue = nk::Color::Bytes(120, 170, 255);
inline const nk::Color kRed = nk::Color::Bytes(255, 120, 110);
inline const nk::Color kGreen = nk::Color::Bytes(140, 230, 120);
inline const nk::Color kGrey = nk::Color::Bytes(150, 150, 150);

// A hidden screen root under the canvas with its behaviour.
template <class T>
T* Root(nk::World& w, nk::Object* canvas, const char* name);
// A full-screen dim that takes every press, at a depth.
nk::UiSprite* Dim(nk::World& w, nk::Object* parent, float alpha, int depth);
// Raises every widget under the object by `by`.
void Raise(nk::Object& o, int by);
// The card of a world: its sky with the far, middle and near layers over it, or one picture.
nk::UiSprite* WorldCard(nk::World& w, nk::Object* parent, nk::Vec2 pos, nk::Vec2 size);
void ShowWorldCard(nk::UiSprite& card, const std::string& picture);

}  // namespace solo_screen

// Builds the shared in-match and pause screens under the canvas and links them to the mode.
SoloIngameUI* BuildSoloIngameScreen(nk::World& w, nk::Object* canvas, SoloMode& mode, SoloIngameUI* ui);
SoloPauseUI* BuildSoloPauseScreen(nk::World& w, nk::Object* canvas, SoloMode& mode, SoloPauseUI* ui);

}  // namespace nockout

#include "platform/core/world.h"
#include "platform/ui/ui_canvas.h"

namespace nockout::solo_screen {
template <class T>
T* Root(nk::World& w, nk::Object* canvas, const char* name) {
    nk::Object* o = w.Create(name, canvas);
    nk::FitToWindow(*o);
    T* t = o->Add<T>();
    o->SetActive(false);
    return t;
}
}  // namespace nockout::solo_screen
