// The battle backdrop: one instance, scale by screen width, one world shown with its music, the
// headshot jolt of the camera, and the playlist player.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "match/music_box.h"
#include "match_fixture.h"
#include "platform/audio/audio.h"
#include "services/goad.h"

using namespace nockout;
using namespace nockout::testing;

namespace {

nk::ClipRef MakeClip(const std::string& name) {
    auto c = std::make_shared<nk::AudioClip>();
    c->name = name;
    c->samples.assign(4410, 0.1f);
    return c;
}

long Plays(const std::string& name) {
    const auto& h = nk::audio().History();
    return std::count(h.begin(), h.end(), name);
}

}  // namespace

TEST(Backdrop, ScalesOnlyForScreensWiderThanSixteenByNine) {
    EXPECT_FLOAT_EQ(AnimatedBackgroundController::ScaleForScreen({2340, 1080}), 1.21875f);
    EXPECT_FLOAT_EQ(AnimatedBackgroundController::ScaleForScreen({1920, 1080}), 1.0f);
    EXPECT_FLOAT_EQ(AnimatedBackgroundController::ScaleForScreen({1280, 960}), 1.0f);
    EXPECT_FLOAT_EQ(AnimatedBackgroundController::ScaleForScreen({2560, 1080}), 2560.0f / 1920.0f);
}

TEST_F(MatchTest, BackdropShowsOneWorldWithItsMusicOnce) {
    BackdropOf(W()).musicClip = [](int world, bool second) {
        return MakeClip("world" + std::to_string(world) + (second ? "b" : "a"));
    };
    Duel();
    BackdropOf(W()).musicClip = nullptr;
    auto* bg = AnimatedBackgroundController::instance;
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->GetObject().KeptAcrossLoads());
    const int n = static_cast<int>(bg->BackgroundToShow.size());
    ASSERT_EQ(n, Tables().GetWorldCount());

    bg->ShowBackground(2);
    const long first = Plays("world2a");
    EXPECT_EQ(Plays("world2b"), first);
    EXPECT_GE(first, 1);
    int active = 0;
    for (int i = 0; i < n; ++i) active += bg->BackgroundToShow[static_cast<size_t>(i)]->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(active, 1);
    EXPECT_TRUE(bg->BackgroundToShow[2]->ActiveSelf());
    // The backdrop already shown does not restart its music.
    bg->ShowBackground(2);
    EXPECT_EQ(Plays("world2a"), first);
    // Out of range shows world 0.
    bg->ShowBackground(n + 3);
    EXPECT_EQ(bg->showingBG, 0);
    EXPECT_TRUE(bg->BackgroundToShow[0]->ActiveSelf());
    bg->ShowBackground(-1);
    EXPECT_EQ(bg->showingBG, 0);
    // Adverts silence both tracks and give them back their mix.
    bg->MuteAudioWhenPlayAds(true);
    EXPECT_EQ(bg->mainBG->volume, 0.0f);
    bg->MuteAudioWhenPlayAds(false);
    EXPECT_FLOAT_EQ(bg->mainBG->volume, 0.4f);
    EXPECT_FLOAT_EQ(bg->subBG->volume, 0.3f);
    // Music off stops both, on starts them again.
    PlayerData::SetMusic(0);
    EXPECT_FALSE(bg->mainBG->IsPlaying());
    PlayerData::SetMusic(1);
    EXPECT_GT(Plays("world0a"), 0);

    // A second copy brought by a later scene removes itself.
    W().LoadScene(kTwoPlayersScene);
    Step(2);
    EXPECT_EQ(AnimatedBackgroundController::instance, bg);
    EXPECT_EQ(W().FindObjectsOfType<AnimatedBackgroundController>().size(), 1u);
}

TEST_F(MatchTest, MusicStillBeingMadeStartsBothLayersTogetherWhenReady) {
    // The worker has not finished: the source answers nothing yet, and the frame never waits.
    static bool ready = false;
    ready = false;
    BackdropOf(W()).musicClip = [](int world, bool second) -> nk::ClipRef {
        if (!ready) return nullptr;
        return MakeClip("late" + std::to_string(world) + (second ? "b" : "a"));
    };
    PlayerData::SetMusic(1);
    Duel();
    auto* bg = AnimatedBackgroundController::instance;
    ASSERT_NE(bg, nullptr);
    bg->ShowBackground(1);
    Step(3);
    EXPECT_FALSE(bg->mainBG->IsPlaying());
    EXPECT_EQ(Plays("late1a"), 0);
    ready = true;
    Step(1);
    EXPECT_EQ(Plays("late1a"), 1);
    EXPECT_EQ(Plays("late1b"), 1);
    EXPECT_TRUE(bg->mainBG->IsPlaying() && bg->subBG->IsPlaying());
    Step(3);
    EXPECT_EQ(Plays("late1a"), 1);  // started once, then left to loop
    BackdropOf(W()).musicClip = nullptr;
}

TEST_F(MatchTest, KillingHeadshotJoltsTheCameraTowardsTheAttacker) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    nk::Object& cam = nk::Camera::Main(W())->GetObject();
    ASSERT_TRUE(FightOf(W()).shakeCamera);
    FightOf(W()).shakeCamera({-30, 40});
    nk::Tween* t = AnimatedBackgroundController::instance->camToShake.get();
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->toVec.x, -0.072f, 1e-4f);
    EXPECT_NEAR(t->toVec.y, 0.096f, 1e-4f);
    Step(3);
    EXPECT_LT(cam.LocalPosition().x, 0);
    // And back where it stood.
    Seconds(0.5f);
    EXPECT_NEAR(cam.LocalPosition().x, 0, 1e-4f);
    EXPECT_NEAR(cam.LocalPosition().y, 0, 1e-4f);
}

TEST_F(MatchTest, MusicBoxPlaysItsClipsInTurn) {
    PlayerData::SetMusic(1);
    nk::Object* o = W().Create("MusicBox");
    o->Add<nk::AudioSource>();
    auto* box = o->Add<MusicBox>();
    box->clips = {MakeClip("m0"), MakeClip("m1"), MakeClip("m2")};
    Step(1);
    const int first = box->currentIndex;
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 3);
    EXPECT_FLOAT_EQ(box->musicSource->volume, 0.35f);
    box->PlayMusic(2);
    EXPECT_EQ(box->currentIndex, 2);
    EXPECT_EQ(box->musicSource->clip->name, "m2");
    // When a clip ends the next one plays, wrapping around.
    box->musicSource->Stop();
    Step(1);
    EXPECT_EQ(box->currentIndex, 0);
    EXPECT_EQ(box->musicSource->clip->name, "m0");
    PlayerData::SetMusic(0);
    EXPECT_FALSE(box->musicSource->IsPlaying());
    Step(3);
    EXPECT_EQ(box->currentIndex, 0);  // music off: no next clip
}

// An advert over a match silences the backdrop's music through the advertising object, and the
// reward runs with the music back at its mix.
TEST_F(MatchTest, AnAdvertMutesTheBackdropsMusicUntilItCloses) {
    BackdropOf(W()).musicClip = [](int world, bool second) {
        return MakeClip("world" + std::to_string(world) + (second ? "b" : "a"));
    };
    Duel();
    BackdropOf(W()).musicClip = nullptr;
    auto* bg = AnimatedBackgroundController::instance;
    ASSERT_NE(bg, nullptr);
    GOAD* ads = MakeAdvertising(W(), AdsMode::Instant);
    ASSERT_NE(ads, nullptr);
    W().Step(1.0f / 60.0f);
    float mainAtReward = -1, subAtReward = -1;
    ASSERT_TRUE(ads->ShowRewarded(
        [&] {
            mainAtReward = bg->mainBG->volume;
            subAtReward = bg->subBG->volume;
        },
        nullptr));
    EXPECT_EQ(bg->mainBG->volume, 0.0f);
    EXPECT_EQ(bg->subBG->volume, 0.0f);
    for (int i = 0; i < 3; ++i) W().Step(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(mainAtReward, 0.4f);
    EXPECT_FLOAT_EQ(subAtReward, 0.3f);
}
