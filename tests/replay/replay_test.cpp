// Recording a duel and playing it back: the file, an exact replay, and a changed input caught at
// the second it changes the duel.
#include <gtest/gtest.h>

#include <cmath>

#include "match/match_fixture.h"
#include "platform/core/compress.h"
#include "replay/match_tape.h"
#include "replay/replay_file.h"

using namespace nockout;
using namespace nockout::testing;

namespace {

// Two people shooting at each other: every shot is a press, a drag over a few frames and a
// release, each side on its half of a 1920x1080 screen, the drags varying shot by shot.
std::vector<std::vector<nk::PointerEvent>> ScriptedDuel(int frames) {
    std::vector<std::vector<nk::PointerEvent>> script(static_cast<size_t>(frames));
    auto at = [&](int f) -> std::vector<nk::PointerEvent>& { return script[static_cast<size_t>(f)]; };
    // The start button of the pre-game screen.
    at(3).push_back({0, nk::PointerPhase::Press, {960, 910}});
    at(4).push_back({0, nk::PointerPhase::Release, {960, 910}});
    for (int shot = 0; shot < 40; ++shot) {
        for (int side = 0; side < 2; ++side) {
            const int begin = 40 + shot * 83 + side * 37;
            if (begin + 30 >= frames) continue;
            const float dir = side == 0 ? -1.0f : 1.0f;
            const nk::Vec2 from{side == 0 ? 420.0f : 1500.0f, 560.0f};
            const float len = 120.0f + static_cast<float>((shot * 37) % 90);
            const float lift = 20.0f + static_cast<float>((shot * 53 + side * 17) % 70);
            const int pointer = side + 1;
            at(begin).push_back({pointer, nk::PointerPhase::Press, from});
            for (int i = 1; i <= 12; ++i) {
                const float t = static_cast<float>(i) / 12.0f;
                at(begin + i).push_back({pointer, nk::PointerPhase::Move, from + nk::Vec2{dir * len * t, lift * t}});
            }
            at(begin + 14).push_back({pointer, nk::PointerPhase::Release, from + nk::Vec2{dir * len, lift}});
        }
    }
    return script;
}

class ReplayTest : public MatchTest {
protected:
    MatchLaunch Launch() {
        MatchLaunch l;
        l.seed = 777;
        l.left = {8, 3, 9, 3, 10, 3};
        l.right = {11, 3, 10, 3, 9, 3};
        return l;
    }

    void BuildDuel() {
        const MatchLaunch launch = Launch();
        W().RegisterScene(kTwoPlayersScene, [launch](nk::World& w) { BuildTwoPlayersScene(w, launch); });
        W().LoadScene(kTwoPlayersScene);
    }

    ReplayFile Record() {
        BuildDuel();
        ReplayFile setup;
        setup.version = GameVersion();
        setup.seed = *Launch().seed;
        setup.screenWidth = 1920;
        setup.screenHeight = 1080;
        setup.left = Launch().left;
        setup.right = Launch().right;
        MatchRecorder rec(setup);
        const auto script = ScriptedDuel(5000);
        for (size_t f = 0; f < script.size() && !rec.Complete(); ++f) {
            for (const auto& e : script[f]) {
                if (e.phase == nk::PointerPhase::Press) W().GetInput().Press(e.pointer, e.screen);
                if (e.phase == nk::PointerPhase::Move) W().GetInput().Move(e.pointer, e.screen);
                if (e.phase == nk::PointerPhase::Release) W().GetInput().Release(e.pointer, e.screen);
            }
            W().Frame(rec.BeforeFrame(W(), kFrame));
            rec.AfterFrame(W());
            W().EndFrame();
        }
        return rec.File();
    }

    // Plays a recording back in a fresh world, after other draws from the random source.
    MatchPlayer Play(const ReplayFile& file) {
        world_.reset();
        AnimatedBackgroundController::instance = nullptr;
        ShopLink::Reset();
        world_ = std::make_unique<nk::World>();
        W().GetInput().screenSize = {1920, 1080};
        nk::rng().Seed(99);
        for (int i = 0; i < 1000; ++i) (void)nk::rng().Value();
        BuildDuel();
        MatchPlayer player(file);
        while (player.GetStatus() == MatchPlayer::Status::Playing) {
            W().GetInput().Press(0, {10, 10});  // live input is ignored
            W().Frame(player.BeforeFrame(W(), 0.05f));
            player.AfterFrame(W());
            W().EndFrame();
        }
        return player;
    }
};

}  // namespace

TEST(ReplayFile, RoundTripsAndRefusesOthers) {
    ReplayFile f;
    f.version = GameVersion();
    f.seed = 0xFEEDFACECAFEBEEFull;
    f.screenWidth = 1280;
    f.screenHeight = 720;
    f.computerRight = true;
    f.left = {1, 2, 3, 4, 5, 6};
    f.right = {19, 0, 18, 1, 17, 2};
    f.frameUnits = {4, 4, 4, 5, 3, 4, 4, 0, 60};
    f.events = {{0, ReplayEvent::Kind::Press, 1, 400, 500, 0},
                {2, ReplayEvent::Kind::Move, 1, 350, 530, 0},
                {2, ReplayEvent::Kind::Press, 2, 1500, 500, 0},
                {3, ReplayEvent::Kind::Key, 0, 0, 0, static_cast<int>(nk::Key::K)},
                {5, ReplayEvent::Kind::Release, 1, 340, 531, 0}};
    f.hashes = {1, 0xFFFFFFFFu, 12345};
    f.result = {true, 2, 1, 0, 3, 1, 0xABCDEF01u};
    std::string error;
    const std::string bytes = EncodeReplay(f);
    auto back = DecodeReplay(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, f);

    ReplayFile old = f;
    old.version = "0.0.1";
    EXPECT_FALSE(DecodeReplay(EncodeReplay(old), error));
    EXPECT_NE(error.find("version 0.0.1"), std::string::npos) << error;
    EXPECT_NE(error.find(GameVersion()), std::string::npos) << error;

    for (const std::string& bad : {std::string("PNG"), bytes.substr(0, bytes.size() - 3), bytes + "x"}) {
        error.clear();
        EXPECT_FALSE(DecodeReplay(bad, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ReplayFile, PointerStepsBeyondAnyPositionAreDamage) {
    // A damaged body (found by fuzzing) whose pointer steps add up past the range of a position.
    const std::string body("\x03\x80\x0a\x26\xd0\x05\x03\xa0\x06\x00\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x11\x04\x3d\x03\x00\x06\x7e\x19\xec\x7c\xd8\x65\xba\x70\x47\xd5\xd0\xd0\xae\xeb\x55\x51\x7e\x19\xec\x7c\xd8\x65\xba\x70\x47\xd5\xd0\xd0\xae\xeb\x55\x51\x2b\xbf", 61);
    const std::string version = GameVersion();
    std::string bytes = std::string("NKRP") + static_cast<char>(kReplayFormat) + static_cast<char>(version.size()) + version + nk::deflate_bytes(body);
    std::string error;
    EXPECT_FALSE(DecodeReplay(bytes, error));
    EXPECT_EQ(error, "the recording is damaged or cut short");
}

TEST_F(ReplayTest, ScriptedDuelReplaysToTheLastHash) {
    const ReplayFile file = Record();
    ASSERT_TRUE(file.result.finished);
    EXPECT_GE(file.hashes.size(), 60u);
    // The script fights: fighters fall on both sides, so the hashes follow a real duel.
    EXPECT_GT(file.result.leftKill + file.result.rightKill, 0);
    const size_t bytes = EncodeReplay(file).size();
    RecordProperty("recording_bytes", static_cast<int>(bytes));
    EXPECT_LT(bytes, 2048u) << "a minute of two people shooting";

    MatchPlayer p = Play(file);
    EXPECT_EQ(p.GetStatus(), MatchPlayer::Status::Finished) << p.Summary();
    EXPECT_EQ(p.SecondsChecked(), static_cast<int>(file.hashes.size()));
    EXPECT_NE(p.Summary().find("every hash equal"), std::string::npos);
}

TEST_F(ReplayTest, ChangedAimIsCaughtAtItsSecond) {
    ReplayFile file = Record();
    ASSERT_TRUE(file.result.finished);
    // A release in the middle of a second, well into the duel: the drag just before it aims
    // elsewhere, so the arrow it looses flies elsewhere from that frame on.
    size_t release = 0;
    for (size_t i = 0; i < file.events.size(); ++i) {
        const ReplayEvent& e = file.events[i];
        const uint32_t into = (e.frame + 1) % 60;
        if (e.kind == ReplayEvent::Kind::Release && e.pointer == 1 && e.frame > 1200 && into > 15 && into < 45) {
            release = i;
            break;
        }
    }
    ASSERT_GT(release, 0u);
    size_t move = release;
    while (move > 0 && !(file.events[move].kind == ReplayEvent::Kind::Move && file.events[move].pointer == 1)) --move;
    ASSERT_EQ(file.events[move].kind, ReplayEvent::Kind::Move);
    file.events[move].y += 45;
    const int second = static_cast<int>((file.events[release].frame + 1 + 59) / 60);

    MatchPlayer p = Play(file);
    EXPECT_EQ(p.GetStatus(), MatchPlayer::Status::Diverged);
    EXPECT_EQ(p.DivergedSecond(), second);
    EXPECT_EQ(p.Summary(), "replay: the duel differs from its recording at second " + std::to_string(second));
}
