#pragma once
// Campaign and survival scenes on a copy of the authored tables whose first levels a test may
// rewrite, with the rewarded videos, the mission reports and the chests caught by the test.
#include <functional>
#include <string>
#include <vector>

#include "match/campaign_mode.h"
#include "match/campaign_ui.h"
#include "match/match_services.h"
#include "match/solo_scenes.h"
#include "match/survival_mode.h"
#include "match/survival_ui.h"
#include "match/victory_spin_ui.h"
#include "match_fixture.h"

namespace nockout::testing {

class SoloTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        data_ = Tables();
        GameData::instance = &data_;
        CatchServices();
    }
    // The rewarded videos, the mission reports and the gift chests of the world's matches come
    // here; the shop's chest screen, the currency header and the rating count stay the game's own.
    class CaughtServices final : public MatchServices {
    public:
        explicit CaughtServices(SoloTest& t) : t_(t) {}
        bool ShowRewarded(Action done, Action failed) override {
            t_.videoDone_ = std::move(done);
            t_.videoFailed_ = std::move(failed);
            t_.videos_ += 1;
            return t_.videoReady_;
        }
        void AddMissionProgress(DailyMissionType t, float a) override { t_.reports_.push_back({t, a}); }
        bool OpenChest(int kind, const Payment& pay) override {
            t_.chests_.push_back(kind);
            return !pay || pay();
        }

    private:
        SoloTest& t_;
    };
    // The world carries the fake across scene loads; asking again changes nothing.
    void CatchServices() { W().Context<MatchContext>().services = &caught_; }
    void TearDown() override {
        VictorySpinUI::instance = nk::Handle<VictorySpinUI>();
        GameData::instance = &Tables();
        MatchTest::TearDown();
    }

    // The first level of the first world, rewritten.
    Level& FirstLevel() { return data_.worldList[0].levelList[0]; }

    CampaignMode& Campaign(int world = 0, int level = 0) {
        PlayerData::SetLastPlayedCampaign(world * 100 + level);
        W().RegisterScene(kCampaignScene, [](nk::World& w) { BuildCampaignScene(w, {}); });
        W().LoadScene(kCampaignScene);
        Step(1);
        CatchServices();
        campaign_ = W().FindObjectOfType<CampaignMode>();
        EXPECT_NE(campaign_, nullptr);
        return *campaign_;
    }
    SurvivalMode& Survival(int level = 0) {
        PlayerData::SetLevelSurvival(level);
        W().RegisterScene(kSurvivalScene, [](nk::World& w) { BuildSurvivalScene(w, {}); });
        W().LoadScene(kSurvivalScene);
        Step(1);
        CatchServices();
        survival_ = W().FindObjectOfType<SurvivalMode>();
        EXPECT_NE(survival_, nullptr);
        return *survival_;
    }

    // Starts the match and makes the player's fighter hard to fell by the enemies' arrows.
    void Start(SoloMode& m) {
        m.StartGame();
        Step(1);
        Toughen(m);
    }
    void Toughen(SoloMode& m) {
        if (Stickman* p = m.Player()) p->PlayerCurrentHealth = p->PlayerMaxHealth = 1e9f;
    }

    // The enemies standing, in spawn order.
    std::vector<Stickman*> Enemies(const SoloMode& m) {
        std::vector<Stickman*> out;
        for (const auto& h : m.sticks)
            if (Stickman* s = h.get(); s && s != m.Player() && s->IsAlive()) out.push_back(s);
        return out;
    }
    void Fell(Stickman* victim, Stickman* by) { victim->TakeDamageFromOtherResources(1e12f, by, 0); }
    void FellAllEnemies(SoloMode& m) {
        for (Stickman* e : Enemies(m)) Fell(e, m.Player());
    }

    // A goal of the campaign table.
    static CampaignMission Goal(Campaign_Mission_Type t, int amount, ItemType reward, int rewardAmount) {
        CampaignMission g;
        g.cType = t;
        g.mAmount = amount;
        g.rType = static_cast<int>(reward);
        g.rAmount = rewardAmount;
        return g;
    }

    GameData data_;
    CampaignMode* campaign_ = nullptr;
    SurvivalMode* survival_ = nullptr;
    bool videoReady_ = true;
    int videos_ = 0;
    MatchServices::Action videoDone_, videoFailed_;
    CaughtServices caught_{*this};
    std::vector<std::pair<DailyMissionType, float>> reports_;
    std::vector<int> chests_;
};

}  // namespace nockout::testing
