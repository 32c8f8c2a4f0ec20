// The advertising object: interstitial spacing on the game clock, rewarded videos whose outcome
// runs in the physics step after the close, with the audio back first, and the single instance.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/store/settings_store.h"
#include "services/goad.h"
#include "services/local_ad_service.h"

using namespace nockout;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool Logged(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = nk::make_memory_store();
        nk::set_store(store_.get());
        nk::set_log_quiet(true);
        GameData::instance = &data_;
        world_ = std::make_unique<nk::World>();
        data_.UseHooksOf(*world_);
        HooksOf(*world_).setVolume = [this](float v) { volumes_.push_back(v); };
        (void)nk::take_log_lines();
    }
    void TearDown() override {
        world_.reset();
        GameData::instance = nullptr;
        nk::set_store(nullptr);
    }
    GOAD& Make(AdsMode mode) {
        GOAD* g = MakeAdvertising(*world_, mode);
        EXPECT_NE(g, nullptr);
        return *g;
    }
    LocalAdService& Net(GOAD& g) { return *g.GetObject().Get<LocalAdService>(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world_->Step(kFrame);
    }

    std::unique_ptr<nk::SettingsStore> store_;
    std::unique_ptr<nk::World> world_;
    GameData data_;
    std::vector<float> volumes_;
};

}  // namespace

TEST_F(AdsTest, InterstitialsKeepTheirSpacingOnTheGameClock) {
    GOAD& ads = Make(AdsMode::Instant);
    LocalAdService& net = Net(ads);
    struct Case {
        double clock;
        int shownAfter;
    };
    // Defaults: CanShowAd 1, TimeShowAds 60; the first may come 60 s after start.
    const Case cases[] = {{59.0, 0}, {60.0, 1}, {90.0, 1}, {119.5, 1}, {120.0, 2}};
    for (const Case& c : cases) {
        world_->Time().time = c.clock;
        ads.ShowInterstial();
        EXPECT_EQ(net.InterstitialsShown(), c.shownAfter) << "at " << c.clock;
    }
    EXPECT_FLOAT_EQ(ads.lastTimeShowAd, 120.0f);
    // The audio goes quiet for the advert and comes back in the next physics step.
    int closed = 0;
    ads.onInterClose = [&] { ++closed; };
    world_->Time().time = 300;
    ads.ShowInterstial();
    EXPECT_EQ(volumes_.back(), 0.0f);
    Step();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(volumes_.back(), 0.5f);

    // A remote spacing of 0 allows one at every match end; CanShowAd 0 allows none.
    GOAD::SetTimeShowAds(0);
    ads.ShowInterstial();
    EXPECT_EQ(net.InterstitialsShown(), 4);
    GOAD::SetCanShowAd(0);
    world_->Time().time = 10000;
    ads.ShowInterstial();
    EXPECT_EQ(net.InterstitialsShown(), 4);
    // ...but rewarded videos still work.
    EXPECT_TRUE(ads.ShowRewarded(nullptr, nullptr));
}

TEST_F(AdsTest, NoInterstitialReadyKeepsTheLastShowTime) {
    GOAD& ads = Make(AdsMode::Off);
    world_->Time().time = 500;
    ads.ShowInterstial();
    EXPECT_EQ(ads.lastTimeShowAd, 0.0f);
    EXPECT_TRUE(volumes_.empty());
    // No video either: false, and no callback ever runs.
    int ran = 0;
    EXPECT_FALSE(ads.IsRewardedReady());
    EXPECT_FALSE(ads.ShowRewarded([&] { ++ran; }, [&] { ++ran; }));
    Step(10);
    EXPECT_EQ(ran, 0);
}

TEST_F(AdsTest, AWatchedVideoRewardsOnceInTheNextPhysicsStepAfterTheAudioIsBack) {
    GOAD& ads = Make(AdsMode::Instant);
    int completed = 0, failed = 0;
    float volumeAtReward = -1;
    ASSERT_TRUE(ads.IsRewardedReady());
    EXPECT_TRUE(ads.ShowRewarded([&] { ++completed; volumeAtReward = volumes_.back(); }, [&] { ++failed; }));
    // The network has already reported; nothing runs before the physics step.
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(volumes_.back(), 0.0f);
    const long steps = world_->Time().stepCount;
    Step();
    ASSERT_EQ(world_->Time().stepCount, steps + 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(volumeAtReward, 0.5f);
    Step(5);
    EXPECT_EQ(completed, 1);
    // The next video was asked for right after the show.
    EXPECT_TRUE(ads.IsRewardedReady());
}

TEST_F(AdsTest, TheCardRewardsOnlyAVideoWatchedToTheEnd) {
    GOAD& ads = Make(AdsMode::Normal);
    LocalAdService& net = Net(ads);
    EXPECT_TRUE(net.BannerShowing());
    ads.InitHideBanner();
    EXPECT_FALSE(net.BannerShowing());

    // Closed early: "failed!" and only the failure callback.
    int completed = 0, failed = 0;
    ASSERT_TRUE(ads.ShowRewarded([&] { ++completed; }, [&] { ++failed; }));
    EXPECT_TRUE(net.RewardedShowing());
    Step(60);
    net.CloseButton()->Click();
    EXPECT_FALSE(net.CardShowing());
    EXPECT_EQ(failed, 0);  // not before the physics step
    Step();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(Logged(nk::take_log_lines(), "failed!"));
    // Closed early with no failure callback: logged, nothing else.
    ASSERT_TRUE(ads.ShowRewarded([&] { ++completed; }, nullptr));
    net.CloseCard();
    Step();
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(Logged(nk::take_log_lines(), "failed!"));

    // Watched to the end: the reward comes once the card has closed by itself.
    ASSERT_TRUE(ads.ShowRewarded([&] { ++completed; }, [&] { ++failed; }));
    Step(static_cast<int>(net.rewardedSeconds * 60) + 2);
    EXPECT_TRUE(net.CardShowing());  // shows the reward a moment
    EXPECT_EQ(completed, 0);
    Step(static_cast<int>(net.afterRewardSeconds * 60) + 2);
    EXPECT_FALSE(net.CardShowing());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(failed, 1);
    // While a card shows, nothing else is ready.
    ASSERT_TRUE(ads.ShowRewarded(nullptr, nullptr));
    EXPECT_FALSE(ads.IsRewardedReady());
    // The video counts real seconds: a paused game does not stop it.
    world_->Time().timeScale = 0;
    Step(static_cast<int>((net.rewardedSeconds + net.afterRewardSeconds) * 60) + 4);
    EXPECT_FALSE(net.CardShowing());
}

TEST_F(AdsTest, ASecondAdvertisingObjectDestroysItselfAndChangesNothing) {
    GOAD& first = Make(AdsMode::Instant);
    first.lastTimeShowAd = 42;
    nk::Object* o = world_->Create("GOAD again");
    auto* net = o->Add<LocalAdService>(AdsMode::Off);
    auto* second = o->Add<GOAD>(net);
    EXPECT_EQ(GOAD::instance, &first);
    EXPECT_EQ(GOAD::Find(), &first);
    EXPECT_FALSE(second->ShowRewarded(nullptr, nullptr));
    Step();
    EXPECT_EQ(world_->FindByName("GOAD again"), nullptr);
    EXPECT_EQ(GOAD::instance, &first);
    EXPECT_EQ(first.lastTimeShowAd, 42.0f);
    EXPECT_TRUE(first.IsRewardedReady());
    // Kept across scene loads.
    world_->RegisterScene("next", [](nk::World&) {});
    world_->LoadScene("next");
    EXPECT_EQ(GOAD::instance, &first);
    EXPECT_TRUE(first.GetObject().KeptAcrossLoads());
}

TEST_F(AdsTest, ASecondRequestBeforeTheFirstVideosOutcomeIsRefusedAndChangesNothing) {
    // Instant: the second asks in the same frame, before the physics step runs the first's
    // outcome. Normal: it asks while the first's card shows. Either way the first asker gets its
    // own outcome once, and the second gets nothing.
    struct Case {
        AdsMode mode;
        bool closeEarly;
    };
    for (const Case c : {Case{AdsMode::Instant, false}, Case{AdsMode::Normal, false}, Case{AdsMode::Normal, true}}) {
        SCOPED_TRACE(testing::Message() << "normal " << (c.mode == AdsMode::Normal) << ", closed early " << c.closeEarly);
        world_ = std::make_unique<nk::World>();  // a new run: its own advertising object
        GOAD& ads = Make(c.mode);
        LocalAdService& net = Net(ads);
        int firstDone = 0, firstFailed = 0, second = 0;
        ASSERT_TRUE(ads.ShowRewarded([&] { ++firstDone; }, [&] { ++firstFailed; }));
        EXPECT_FALSE(ads.IsRewardedReady());
        EXPECT_FALSE(ads.ShowRewarded([&] { ++second; }, [&] { ++second; }));
        if (c.mode == AdsMode::Normal) {
            Step(30);
            EXPECT_FALSE(ads.ShowRewarded([&] { ++second; }, [&] { ++second; }));
            if (c.closeEarly) net.CloseCard();
            else Step(static_cast<int>((net.rewardedSeconds + net.afterRewardSeconds) * 60));
        }
        Step(2);
        EXPECT_EQ(firstDone, c.closeEarly ? 0 : 1);
        EXPECT_EQ(firstFailed, c.closeEarly ? 1 : 0);
        EXPECT_EQ(second, 0);
        // Once the outcome ran, the next video is welcome again.
        EXPECT_TRUE(ads.IsRewardedReady());
        EXPECT_TRUE(ads.ShowRewarded(nullptr, nullptr));
    }
}
