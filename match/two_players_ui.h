#pragma once
// The four screens of the two-player duel: the pre-game world choice with the two preview
// figures, the in-match bars and clock, the pause screen and the post-game results.
// The mode shows and hides them on its state changes; each "when shown" step runs on activation.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"

namespace nockout {

class TwoPlayersMode;
class Stickman;

class TwoPlayersPregameUI : public nk::Behaviour {
public:
    nk::Handle<TwoPlayersMode> controller;
    nk::Handle<nk::UiSprite> bgImage;
    std::vector<std::string> backgrounds;
    nk::Handle<nk::Label> lbWorldName;
    nk::Handle<nk::Transform> posLeft, posRight;
    // Where the preview figures stand, in the interface's own pixels like every label and button
    // of the screen: the feet of the left figure (the right one mirrors it) and the height.
    nk::Vec2 figureFeet{-800, -330};
    float figureHeight = 380;
    // The same on an upright window: under the card, either side of START.
    nk::Vec2 figureFeetTall{-365, -530};
    float figureHeightTall = 300;
    // Stands the figures shown where the window's arrangement puts them.
    void PlacePreviews();

    // Against the computer: its level buttons, easy to hard, the chosen one green.
    std::vector<nk::Handle<nk::Button>> computerLevelButtons;

    void SetWorld(int id);
    void NextWorld();
    void PrevWorld();
    // Picks a computer level by its index in TwoPlayersMode::kComputerLevels.
    void SetComputerLevel(int index);
    [[nodiscard]] int ComputerLevelIndex() const noexcept { return levelIndex_; }
    void StartGame();
    void BackToMenu();

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<nk::Handle<nk::Object>> previews_;
    int levelIndex_ = -1;
};

// The settings key that remembers a first duel's aiming hints have done their work.
inline constexpr const char* kAimHintDoneKey = "TwoPlayersAimHintDone";

class TwoPlayersIngameUI : public nk::Behaviour {
public:
    static constexpr float kHealthWidth = 286.0f;
    static constexpr float kManaWidth = 237.0f;

    nk::Handle<TwoPlayersMode> twoplayers;
    nk::Handle<nk::Bar> playerHealthLeft, playerManaLeft, playerHealthRight, playerManaRight;
    nk::Handle<nk::Label> timeText;
    // In a player's first duel: how to aim, on each person's half, until that side's first shot.
    nk::Handle<nk::Object> hintLeft, hintRight;

    void ShowPlayerHealthLeft(float amount);
    void ShowPlayerManaLeft(float amount);
    void ShowPlayerHealthRight(float amount);
    void ShowPlayerManaRight(float amount);
    // "00:" and the seconds without a leading zero (nine seconds read 00:9).
    void ShowTime(int timeLeft);
    void PauseGame();

    void OnEnable() override;
    // Escape pauses the running duel and resumes the paused one; hints go after a side's shot.
    void Update() override;

private:
    void UpdateHints();
};

class TwoPlayersPauseUI : public nk::Behaviour {
public:
    nk::Handle<TwoPlayersMode> twoplayers;
    void Resume();
    void ToMenu();
};

class TwoPlayersPostGameUI : public nk::Behaviour {
public:
    nk::Handle<TwoPlayersMode> twoplayers;
    nk::Handle<nk::Label> lbKillLeft, lbKillRight, lbHeadShotLeft, lbHeadShotRight, lbResult;
    nk::Handle<nk::Transform> posLeft, posRight;
    nk::Vec2 figureFeet{-800, -300};
    float figureHeight = 380;
    // The same on an upright window: under their counts, above the buttons.
    nk::Vec2 figureFeetTall{-270, -380};
    float figureHeightTall = 480;
    void PlacePreviews();

    void BackToMenu();
    void Share();
    void Replay();

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<nk::Handle<nk::Object>> previews_;
};

// The preview figure of a side: a default fighter shown on the interface above an anchor.
Stickman* MakePreviewFigure(TwoPlayersMode& mode, nk::Transform& anchor, bool left);
// Moves and scales a preview anchor so that its figure stands with its feet at a point of the
// screen object and is `height` of its pixels tall, on the screen as it is now.
void PlacePreviewAnchor(nk::Transform& anchor, const nk::Object& screen, nk::Vec2 feetUi, float heightUi);

// Builds the interface canvas with the four screens (hidden) and links them to the mode.
void BuildTwoPlayersScreens(nk::World& world, TwoPlayersMode& mode);

}  // namespace nockout
