#pragma once
// A headless battlefield for the fight's tests: a world stepped at 60 steps a second, a settings
// store in memory, named clips for the sound table, the pieces every battle scene holds (game
// tables, a camera with a 16:9 view 20 units high, the floating texts and the particles), and
// fighters built from the real templates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/arrow.h"
#include "combat/bow.h"
#include "combat/combat_fx.h"
#include "combat/combat_hooks.h"
#include "combat/feedback/floating_text_controller.h"
#include "combat/feedback/particles_controller.h"
#include "combat/guide_line_drawer.h"
#include "combat/jewel.h"
#include "combat/stickman.h"
#include "combat/stickman_ai.h"
#include "combat/stickman_part.h"
#include "combat/stickman_template.h"
#include "data/game_data.h"
#include "data/game_utils.h"
#include "platform/audio/audio.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/store/settings_store.h"

namespace combat_test {

using nockout::Equipment_Effect;
using nockout::Equipment_Effect_Type;
using E = Equipment_Effect_Type;

struct Shown {
    std::string text;
    nk::Color color;
};

// What a fighter is made of: its outfit's effects and the bow's shape.
struct Loadout {
    std::vector<Equipment_Effect> effects;  // on the outfit
    int baseDamage = 50;                    // of the bow
    int numArrow = 1;
    int repeatArrow = 1;
    float bowMaxVelocity = 60;
    bool computer = false;
    float size = 1;  // the fighter's build size
};

class CombatScene : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60.0f;

    CombatScene() {
        nk::set_store(store_.get());
        nk::set_audio(audio_.get());
        nk::rng().Seed(12345);
        world.Time().fixedDeltaTime = kStep;
        nockout::GameData::instance = &tables_;
        world.GetInput().screenSize = {1920, 1080};
        world.Create("Main Camera")->Add<nk::Camera>()->size = 10;
        world.Create("FloatingTexts")->Add<nockout::FloatingTextController>();
        world.Create("Particles")->Add<nockout::ParticlesController>();
        nockout::FightOf(world).effectClip = [](int i) {
            auto c = std::make_shared<nk::AudioClip>();
            c->name = "clip" + std::to_string(i);
            c->samples.assign(10, 0.0f);
            return nk::ClipRef(c);
        };
        textSub_ = nockout::fx::OnText.Subscribe(
            [this](const std::string& t, nk::Color c, nk::Vec2) { texts.push_back({t, c}); });
    }
    ~CombatScene() override {
        nockout::fx::OnText.Unsubscribe(textSub_);
        nk::set_audio(nullptr);
        nk::set_store(nullptr);
        if (nockout::GameData::instance == &tables_) nockout::GameData::instance = nullptr;
    }

    // A fighter standing with its feet at `at`: blue faces right, red faces left.
    nockout::Stickman* Spawn(bool blue, nk::Vec2 at, const Loadout& l = {}) {
        nockout::OutfitTemplate outfit;
        outfit.equipment.ID = 0;
        outfit.equipment.eEffects = l.effects;
        nockout::Stickman* s = nockout::BuildStickman(world, outfit, blue, nullptr, l.size);
        s->GetObject().SetPosition(at);
        s->SetSide(blue ? nockout::Player_Side::Left : nockout::Player_Side::Right);
        if (l.computer) s->GetObject().Get<nockout::StickmanAI>()->SetEnabled(true);
        nockout::BowTemplateData bow;
        bow.equipment.ID = 1;
        bow.equipment.baseDamage = l.baseDamage;
        bow.numArrow = l.numArrow;
        bow.repeatArrow = l.repeatArrow;
        bow.bowMaxVelocity = l.bowMaxVelocity;
        nockout::ArmStickman(*s, bow, nullptr);
        nockout::Bow* b = s->holdingWeapon.get();
        for (int i = 0; i < l.numArrow; ++i) {
            auto* d = world.Create("GuideLine", &s->GetObject())->Add<nockout::GuideLineDrawer>();
            b->drawer.emplace_back(d);
        }
        return s;
    }

    void Run(float seconds) {
        const int steps = static_cast<int>(seconds / kStep + 0.5f);
        for (int i = 0; i < steps; ++i) world.Step(kStep);
    }

    // The zone of a fighter by piece name.
    static nockout::StickmanPart* Zone(nockout::Stickman* s, const std::string& name) {
        nk::Object* o = s->GetObject().Find(name);
        return o ? o->Get<nockout::StickmanPart>() : nullptr;
    }

    // An arrow hit of `damage` on a zone, as a stuck arrow hands it over.
    static void Hit(nockout::Stickman* victim, const std::string& zone, float damage, nockout::Stickman* by,
                    bool fromSkill = false) {
        nockout::StickmanPart* p = Zone(victim, zone);
        ASSERT_NE(p, nullptr) << zone;
        p->TakeDamage(damage, {1, 0}, by, fromSkill);
    }

    [[nodiscard]] std::vector<std::string> TextsOnly() const {
        std::vector<std::string> out;
        for (auto& t : texts) out.push_back(t.text);
        return out;
    }
    [[nodiscard]] int Played(const std::string& clip) const {
        int n = 0;
        for (auto& h : audio_->History()) n += h == clip ? 1 : 0;
        return n;
    }
    [[nodiscard]] std::vector<nockout::Arrow*> Arrows() { return world.FindObjectsOfType<nockout::Arrow>(); }

    std::unique_ptr<nk::SettingsStore> store_ = nk::make_memory_store();
    std::unique_ptr<nk::AudioDevice> audio_ = nk::make_null_audio();
    nockout::GameData tables_;
    nk::World world;
    std::vector<Shown> texts;

private:
    nk::Subscription textSub_ = 0;
};

}  // namespace combat_test
