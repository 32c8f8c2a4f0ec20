// The battle backdrop: one instance, scale by screen width, one world shown with its music, the
// headshot jolt of the camera, and the playlist player.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "match/art/backdrop_art.h"
#include "match/music_box.h"
#include "match/plain_backdrop.h"
#include "menus/art/game_art.h"
#include "platform/render/atlas.h"
#include "platform/render/renderer.h"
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

TEST_F(MatchTest, ABackdropFollowsTheWindowWhenItIsResized) {
    Duel();
    auto* bg = AnimatedBackgroundController::instance;
    ASSERT_NE(bg, nullptr);
    const nk::Vec2 sizes[] = {{1920, 1080}, {2340, 1080}, {1024, 768}, {3000, 1000}, {1920, 1080}};
    for (nk::Vec2 s : sizes) {
        W().GetInput().screenSize = s;
        Step(1);
        SCOPED_TRACE(::testing::Message() << s.x << "x" << s.y);
        EXPECT_FLOAT_EQ(bg->GetObject().LocalScale().x, AnimatedBackgroundController::ScaleForScreen(s));
        EXPECT_FLOAT_EQ(bg->GetObject().LocalScale().y, AnimatedBackgroundController::ScaleForScreen(s));
    }
}

// Each world's backdrop as the player sees it, in a real window on SDL's offscreen driver (in a
// child process: the GL driver's allocations and threads stay out of this one): drawn whole and
// drawn with the parts that nearer layers hide left out, at a wide phone, 16:9, a 4:3 tablet and
// a phone held upright. The two pictures match, no pixel of the window is left uncovered, and
// the layers shade each pixel about once instead of twice and more.
TEST(BackdropPicture, EveryWorldCoversTheWindowAndLooksTheSameWithItsHiddenPartsLeftOut) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1170, 540}, {960, 540}, {768, 576}, {540, 1170}};
    constexpr int kWorlds = 6;
    const std::string out = ::testing::TempDir() + "nk_backdrop_fill_" + std::to_string(::getpid()) + ".txt";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::ofstream lines(out);
        for (const Size& sz : sizes) {
            std::string error;
            nk::WindowConfig cfg;
            cfg.width = sz.w;
            cfg.height = sz.h;
            cfg.vsync = false;
            auto r = nk::make_sdl_renderer(cfg, error);
            if (!r) _exit(77);
            r->countFill = true;
            for (int world = 0; world < kWorlds; ++world) {
                nk::World w;
                w.GetInput().screenSize = {float(sz.w), float(sz.h)};
                auto* cam = w.Create("cam")->Add<nk::Camera>();
                cam->size = kBattleCameraSize;
                cam->background = nk::Color::Bytes(255, 0, 255);  // a colour no backdrop has
                nk::Object* root = w.Create("AnimatedBackground");
                const float k = AnimatedBackgroundController::ScaleForScreen({float(sz.w), float(sz.h)});
                root->SetLocalScale({k, k});
                nk::Object* bd = BuildWorldBackdrop(w, world, root, 2 * kBattleCameraSize);
                // The weather moves and is drawn over everything: it is no part of this picture.
                if (nk::Object* weather = bd->Find("Weather")) weather->SetActive(false);
                // The pictures are painted on the first draw's workers: drawn until they are in.
                for (int i = 0; i < 1000 && (i == 0 || r->StartupProgress() < 1.0f); ++i) {
                    r->Draw(w);
                    r->Present();
                    usleep(5000);
                }
                r->hideCoveredLayers = false;
                r->Draw(w);
                const std::vector<uint8_t> whole = r->FramePixels();
                const double wholeFill = r->LastFill();
                r->hideCoveredLayers = true;
                r->Draw(w);
                const std::vector<uint8_t> cut = r->FramePixels();
                const double cutFill = r->LastFill();
                if (whole.empty() || whole.size() != cut.size()) _exit(1);
                long differ = 0, uncovered = 0;
                for (size_t i = 0; i + 2 < cut.size(); i += 3) {
                    int d = 0;
                    for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(cut[i + c]) - int(whole[i + c])));
                    differ += d > 2;
                    uncovered += cut[i] == 255 && cut[i + 1] == 0 && cut[i + 2] == 255;
                }
                lines << sz.w << ' ' << sz.h << ' ' << world << ' ' << wholeFill << ' ' << cutFill << ' ' << differ << ' '
                      << uncovered << '\n';
            }
        }
        lines.close();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no display";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(out);
    int rows = 0;
    for (int w, h, world; in >> w >> h >> world;) {
        double wholeFill = 0, cutFill = 0;
        long differ = 0, uncovered = 0;
        in >> wholeFill >> cutFill >> differ >> uncovered;
        ++rows;
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " world " << world << ": fill " << wholeFill << " -> " << cutFill);
        std::printf("%dx%d world %d: fill %.3f -> %.3f, %ld differ, %ld uncovered\n", w, h, world, wholeFill, cutFill, differ, uncovered);
        EXPECT_EQ(uncovered, 0);
        EXPECT_LE(differ, long(w) * h / 2000);
        EXPECT_LE(cutFill, 1.4);
        EXPECT_LT(cutFill, wholeFill - 0.1);
    }
    EXPECT_EQ(rows, int(std::size(sizes)) * kWorlds);
    std::filesystem::remove(out);
}

// A busy duel in every world, at a wide phone and at 720p, in a real window (a child process, as
// above): drawn with the sky sampled from its picture and drawn from the colours of its rows, in
// the same frame. The two pictures are the same to a level or two, and the sky's share of the
// window is no longer sampled from a texture.
TEST_F(MatchTest, ABusyDuelLooksTheSameWithItsSkyDrawnFromTheColoursOfItsRows) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{2340, 1080}, {1280, 720}};
    constexpr int kWorlds = 6;
    const std::string out = ::testing::TempDir() + "nk_backdrop_rows_" + std::to_string(::getpid()) + ".txt";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::ofstream lines(out);
        // The game's pictures and its world backdrops, as the game starts them.
        RegisterGameArt(nullptr, kWorlds);
        BackdropOf(W()).backdropBuilder = [](nk::World& w, int id, nk::Object* parent) {
            return BuildWorldBackdrop(w, id, parent, 2 * kBattleCameraSize);
        };
        for (const Size& sz : sizes) {
            std::string error;
            nk::WindowConfig cfg;
            cfg.width = sz.w;
            cfg.height = sz.h;
            cfg.vsync = false;
            auto r = nk::make_sdl_renderer(cfg, error);
            if (!r) _exit(77);
            if (r->DrawableSize() != nk::Vec2{float(sz.w), float(sz.h)}) _exit(78);
            r->countFill = true;
            for (int world = 0; world < kWorlds; ++world) {
                W().GetInput().screenSize = {float(sz.w), float(sz.h)};
                MatchLaunch launch;
                launch.autoplay = true;
                launch.seed = 7;
                launch.world = world;
                launch.screen = "ingame";
                Duel(launch);
                // The pictures are painted on the first draws' workers; then arrows fly a while.
                for (int i = 0; i < 1000 && (i == 0 || r->StartupProgress() < 1.0f); ++i) {
                    r->Draw(W());
                    r->Present();
                    usleep(5000);
                }
                Seconds(4);
                r->bandedRows = false;
                r->Draw(W());
                const std::vector<uint8_t> sampled = r->FramePixels();
                const double sampledFill = r->LastSampledFill();
                r->bandedRows = true;
                r->Draw(W());
                const std::vector<uint8_t> banded = r->FramePixels();
                const double bandedFill = r->LastSampledFill(), fill = r->LastFill();
                if (sampled.empty() || sampled.size() != banded.size()) _exit(1);
                int most = 0;
                size_t at = 0;
                long over1 = 0;
                for (size_t i = 0; i < banded.size(); ++i) {
                    const int d = std::abs(int(banded[i]) - int(sampled[i]));
                    over1 += d > 1;
                    if (d > most) most = d, at = i / 3;
                }
                lines << sz.w << ' ' << sz.h << ' ' << world << ' ' << most << ' ' << at % size_t(sz.w) << ' '
                      << at / size_t(sz.w) << ' ' << over1 << ' ' << sampledFill << ' ' << bandedFill << ' ' << fill << '\n';
            }
        }
        lines.close();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no display";
    ASSERT_NE(WEXITSTATUS(status), 78) << "the window is not the size asked for";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(out);
    int rows = 0;
    for (int w, h, world; in >> w >> h >> world;) {
        int most = 0, x = 0, y = 0;
        long over1 = 0;
        double sampledFill = 0, bandedFill = 0, fill = 0;
        in >> most >> x >> y >> over1 >> sampledFill >> bandedFill >> fill;
        ++rows;
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " world " << world);
        std::printf("%dx%d world %d: largest difference %d at (%d,%d), %ld channels off by more than 1; sampled %.3f -> %.3f of %.3f\n",
                    w, h, world, most, x, y, over1, sampledFill, bandedFill, fill);
        EXPECT_LE(most, 2) << "at " << x << "," << y;
        EXPECT_LE(over1, long(w) * h / 10000);
        EXPECT_LT(bandedFill, sampledFill - 0.2);
        // The hills' bodies under their ridges are drawn from colours too: well under three
        // quarters of the window is sampled from textures.
        EXPECT_LE(bandedFill, 0.7);
    }
    EXPECT_EQ(rows, int(std::size(sizes)) * kWorlds);
    std::filesystem::remove(out);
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
