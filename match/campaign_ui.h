#pragma once
// The campaign's screens: the level card with its goals, the in-match display, pause, and the
// results with the stars, the goals met and missed, the rewards, the statistics and the buttons.
// The results screen settles the match when it opens.
#include <string>
#include <vector>

#include "match/solo_ui.h"

namespace nockout {

class CampaignMode;

class CampaignPregameUI : public nk::Behaviour {
public:
    nk::Handle<CampaignMode> campaign;
    nk::Handle<nk::Label> lbLevel, lbWorld;
    std::vector<nk::Handle<nk::Label>> lbMission;
    nk::Handle<nk::UiSprite> sprWorld;

    void StartPlayGame();
    void BackToMenu();
    void OnEnable() override;
};

class CampaignIngameUI : public SoloIngameUI {};
class CampaignPauseUI : public SoloPauseUI {};

class CampaignPostGameUI : public nk::Behaviour {
public:
    nk::Handle<CampaignMode> campaign;
    nk::Handle<nk::Label> lbGoldGet, lbDiamondGet, lbKill, lbHeadshot, lbDamage, lbArrow;
    std::vector<nk::Handle<nk::Label>> lbMission, lbPrize;
    std::vector<nk::Handle<nk::UiSprite>> sprUnit, sprIconShow;
    // The three stars at the top, lit one by one.
    std::vector<nk::Handle<nk::UiSprite>> stars;
    std::vector<nk::Handle<nk::Object>> missionRows;
    nk::Handle<nk::Object> LeftWin, LeftLose, NextLevelButton, rewardDiamondOnWin, moreCoinsButton, giftButton;

    int totalGoldWin = 0, totalDiamondWin = 0, multiple = 1, starCount = 0;
    bool settled = false;
    bool replayed = false;

    void NextLevel();
    void Replay();
    void BackToMenu();
    void GetMoreCoins();
    void OpenGift();

    // The settlement: rewards, stars, progress and the counters, into the store and the labels.
    void Settle();
    void OnEnable() override;

private:
    nk::Routine ShowStars(int count);
};

// Builds the campaign's four screens and the reward wheel under a new canvas.
nk::Object* BuildCampaignScreens(nk::World& w, CampaignMode& mode);

}  // namespace nockout
