#pragma once
// The survival screens: the level card, the in-match display, pause, and the results with the
// player's figure, the rewards, the statistics and the follow-up buttons. The results screen
// settles the match when it opens.
#include "match/solo_ui.h"

namespace nockout {

class SurvivalMode;

class SurvivalPregameUI : public nk::Behaviour {
public:
    nk::Handle<SurvivalMode> survival;
    nk::Handle<nk::Label> lbLevel, lbWorld, lbTarget;
    nk::Handle<nk::UiSprite> sprWorld;

    void StartPlayGame();
    void BackToMenu();
    void OnEnable() override;
};

class SurvivalIngameUI : public SoloIngameUI {};
class SurvivalPauseUI : public SoloPauseUI {};

class SurvivalPostGameUI : public nk::Behaviour {
public:
    nk::Handle<SurvivalMode> survival;
    nk::Handle<nk::Label> lbGoldGet, lbDiamondGet, lbKill, lbHeadshot, lbDamage, lbArrow;
    nk::Handle<nk::Object> LeftWin, LeftLose, NextLevelButton, ReplayButton, ContinueButton, rewardDiamondOnWin,
        moreCoinsButton, giftButton;
    nk::Handle<nk::Transform> posLeft;

    int64_t totalGoldWin = 0;
    int totalDiamondWin = 0, multiple = 1;
    bool settled = false;

    void ContinueSurvival();
    void BackToMenu();
    void LoadArmory();
    void LoadShop();
    void GetMoreCoins();
    void OpenGift();

    void Settle();
    void OnEnable() override;
    void OnDisable() override;

private:
    nk::Handle<nk::Object> preview_;
};

nk::Object* BuildSurvivalScreens(nk::World& w, SurvivalMode& mode);

}  // namespace nockout
