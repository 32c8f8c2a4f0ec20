// An online duel is the same simulation on both devices whatever each played before it: a duel
// opened afresh in a world that has played another duel, for hours, at odd frame lengths,
// or was left paused, gives the same hash every second as the same duel in a world just made.
#include <gtest/gtest.h>

#include <vector>

#include "match/match_fixture.h"
#include "replay/match_hash.h"
#include "replay/match_tape.h"

using namespace nockout;
using namespace nockout::testing;

namespace {

class FreshDuelTest : public MatchTest {
protected:
    static MatchLaunch Launch(uint64_t seed) {
        MatchLaunch l;
        l.seed = seed;
        l.autoplay = true;
        l.matches = 1;
        l.screen = "ingame";
        l.left = {8, 3, 9, 3, 10, 3};
        l.right = {11, 3, 10, 3, 9, 3};
        return l;
    }
    void Open(const MatchLaunch& launch) {
        W().RegisterScene(kTwoPlayersScene, [launch](nk::World& w) { BuildTwoPlayersScene(w, launch); });
        W().LoadSceneAfresh(kTwoPlayersScene);
    }
    // The duel's hash each second until its results.
    std::vector<uint32_t> Hashes() {
        std::vector<uint32_t> out;
        for (int frame = 1; frame <= 60 * 70; ++frame) {
            W().Step(kFrame);
            TwoPlayersMode* m = FindDuel(W());
            if (!m) break;
            if (frame % 60 == 0) out.push_back(MatchStateHash(W(), *m));
            if (m->GameState() == Gameplay_State::PostGame) break;
        }
        return out;
    }
    // Plays part of another duel, then `more` frames of `length` seconds.
    void Before(float seconds, int more, float length) {
        Open(Launch(1234));
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) W().Step(kFrame);
        for (int i = 0; i < more; ++i) W().Step(length + 0.004f * static_cast<float>(i % 7));
    }
};

TEST_F(FreshDuelTest, ADuelOpenedAfreshPlaysAsInAWorldJustMade) {
    Open(Launch(5));
    const std::vector<uint32_t> fresh = Hashes();
    ASSERT_GE(fresh.size(), 59u);
    ASSERT_EQ(FindDuel(W())->GameState(), Gameplay_State::PostGame);
    ASSERT_GT(FindDuel(W())->leftKill + FindDuel(W())->rightKill, 0);  // the duel saw fighting

    // What the world did before: part of another duel, then frames of odd lengths, then the
    // clock moved on (a long session, without stepping through every frame of it) or paused.
    struct History {
        const char* name;
        float seconds;
        int more;
        float length;
        double later;
        bool paused;
    };
    const History histories[] = {
        {"another duel half played", 30, 0, 0, 0, false},
        {"nearly three hours in menus at odd frame lengths", 20, 200, 0.0173f, 9876.5, false},
        {"left paused mid-step", 10, 3, 0.009f, 0, true},

    };
    for (const History& h : histories) {
        SCOPED_TRACE(h.name);
        world_ = std::make_unique<nk::World>();
        W().GetInput().screenSize = {1920, 1080};
        nk::rng().Seed(99);
        Before(h.seconds, h.more, h.length);
        W().Time().time += h.later;
        if (h.paused) W().Time().timeScale = 0;
        Open(Launch(5));
        const std::vector<uint32_t> later = Hashes();
        ASSERT_EQ(later.size(), fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i) ASSERT_EQ(later[i], fresh[i]) << "second " << i + 1;
    }
}

}  // namespace
