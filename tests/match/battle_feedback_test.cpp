// A real duel shows its hits: damage numbers rise and blood sprays, and the scene holds every
// piece the fight asks for (no warning about a missing one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "combat/feedback/floating_text.h"
#include "combat/feedback/floating_text_controller.h"
#include "combat/feedback/particles_controller.h"
#include "match/battle_scene.h"
#include "match_fixture.h"
#include "platform/render/components.h"
#include "platform/render/particles.h"

using namespace nockout;
using namespace nockout::testing;

namespace {

// An empty string needs its own check, because all_of is true for an empty range. "12" passes;
// "-12" and "1.5" do not. The unsigned char parameter keeps isdigit defined for bytes above 127.
bool IsNumber(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

TEST_F(MatchTest, AComputerDuelShowsDamageNumbersAndBlood) {
    MatchLaunch launch;
    launch.autoplay = true;
    TwoPlayersMode& m = Duel(launch);
    ASSERT_NE(FloatingTextController::instance.get(), nullptr);
    ASSERT_NE(ParticlesController::instance.get(), nullptr);

    int numbersSeen = 0, bloodSeen = 0;
    // At most 2400 steps, left as soon as both effects have been seen; they need not show in the
    // same frame.
    for (int frame = 0; frame < 40 * 60 && (numbersSeen == 0 || bloodSeen == 0); ++frame) {
        Step(1);
        for (auto* t : W().FindObjectsOfType<FloatingText>())
            if (t->text && IsNumber(t->text->text) && t->text->color.a > 0) ++numbersSeen;
        // A blood system that merely exists proves nothing: it counts only while it holds live
        // particles.
        for (auto* ps : W().FindObjectsOfType<nk::ParticleSystem>())
            if (ps->GetObject().name == "Hit_Blood" && !ps->Particles().empty()) ++bloodSeen;
    }
    EXPECT_EQ(m.GameState(), Gameplay_State::Ingame);
    EXPECT_GT(numbersSeen, 0) << "no damage number on screen";
    EXPECT_GT(bloodSeen, 0) << "no blood on screen";
    // rfind with position 0 can match only at the start of the line, so a line that merely
    // mentions a warning further on passes.
    for (const std::string& line : nk::take_log_lines()) EXPECT_NE(line.rfind("warning: ", 0), 0u) << line;
}

TEST_F(MatchTest, ABattleSceneWithoutItsFeedbackHoldersSaysSoOnce) {
    // A scene built by hand that forgot the texts and the particles: the fight still runs, and
    // the log names each missing piece once.
    W().RegisterScene("bare", [](nk::World& w) {
        BattleScene scene = SetUpBattleScene(w, *GameData::instance);
        // Both holders go before the mode is created, so the fight never has them to use.
        w.DestroyImmediate(&scene.texts->GetObject());
        w.DestroyImmediate(&scene.particles->GetObject());
        auto* mode = w.Create("TwoPlayersMode")->Add<TwoPlayersMode>();
        SetUpBattleController(*mode, *GameData::instance, scene);
        // No MatchLaunch asks for autoplay here, so both sides are handed to the computer
        // directly.
        mode->computerLeft = mode->computerRight = true;
    });
    W().LoadScene("bare");
    Step(1);
    auto* m = W().FindObjectOfType<TwoPlayersMode>();
    ASSERT_NE(m, nullptr);
    m->StartGame();
    Seconds(40);
    // Either side may score, so the sum is checked.
    EXPECT_GT(m->leftKill + m->rightKill, 0) << "the duel goes on without its feedback";
    int texts = 0, particles = 0;
    for (const std::string& line : nk::take_log_lines()) {
        if (line.find("warning: scene \"bare\" has no FloatingTextController") == 0) ++texts;
        if (line.find("warning: scene \"bare\" has no ParticlesController") == 0) ++particles;
    }
    // Zero would mean the loss went unreported, two or more that the warning repeats during the
    // fight.
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(particles, 1);
}
