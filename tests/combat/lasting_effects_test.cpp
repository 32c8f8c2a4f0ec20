// Freezing, burning and poison: the effects that outlast the hit that caused them.
#include <gtest/gtest.h>

#include "combat/damage_over_time.h"
#include "combat/feedback/particles_controller.h"
#include "combat_scene.h"

namespace combat_test {
namespace {

using LastingEffects = CombatScene;

TEST_F(LastingEffects, BurnAndPoisonTickTwentyTimesAfterResistances) {
    struct Case {
        Equipment_Effect attack;
        std::vector<Equipment_Effect> victim;
        float perTick;      // health lost per tick
        const char* shown;  // the number of each tick
        nk::Color colour;
    };
    // The effect's 20 % of a 100 hit is 20 a second, dealt in five ticks of 4. Resistance of 25
    // leaves 3 and resistance of 50 leaves 2. Fire shows the reduced amount, poison the full one.
    const Case cases[] = {
        {{E::Burn, 20}, {}, 4, "4", nockout::fx::kFireColor},
        {{E::Burn, 20}, {{E::Resist_Fire, 50}}, 2, "2", nockout::fx::kFireColor},
        {{E::Burn, 20}, {{E::Resist_Fire, 25}}, 3, "3", nockout::fx::kFireColor},
        {{E::Poison, 20}, {}, 4, "4", nk::kGreen},
        {{E::Poison, 20}, {{E::Resist_Poison, 50}}, 2, "4", nk::kGreen},
        {{E::Poison, 20}, {{E::Resist_Poison, 25}}, 3, "4", nk::kGreen},
    };
    for (const Case& c : cases) {
        Loadout a, v;
        a.effects = {c.attack};
        v.effects = c.victim;
        auto* red = Spawn(false, {8, 0}, a);
        auto* blue = Spawn(true, {-8, 0}, v);
        // The hit and twenty ticks take up to 180, so the usual 100 health would not last to the
        // end.
        blue->PlayerMaxHealth = blue->PlayerCurrentHealth = 1000;
        Zone(blue, "Chest")->partDamageMultiplier = 1;
        Hit(blue, "Chest", 100, red);  // the burn is a share of the damage as carried
        ASSERT_FLOAT_EQ(blue->PlayerCurrentHealth, 900);
        // Drops the number of the hit itself, leaving only those of the ticks.
        texts.clear();

        auto dots = world.FindObjectsOfType<nockout::DamageOverTime>();
        ASSERT_EQ(dots.size(), 1u);
        // A handle can be tested after its object has gone, which the checks below rely on; a raw
        // pointer would not tell.
        nk::Handle<nockout::DamageOverTime> dot(dots[0]);
        EXPECT_EQ(dot->GetObject().Parent(), blue->GroundTF());  // it follows the platform
        Run(2.0f);
        ASSERT_TRUE(dot) << "the effect ended early";
        // Half the ticks are due after two seconds; one either way is allowed for where the steps
        // fall.
        EXPECT_NEAR(dot->ticks, 10, 1);
        Run(2.1f);
        ASSERT_TRUE(dot) << "the effect ended early";
        EXPECT_EQ(dot->ticks, 20);
        // Exactly twenty ticks count: at 4 each, 900 falls to 820, and the attacker's credit grows
        // by the same 80 on top of the hit.
        EXPECT_FLOAT_EQ(blue->PlayerCurrentHealth, 900 - 20 * c.perTick);
        EXPECT_FLOAT_EQ(red->damage_dealt, 100 + 20 * c.perTick);
        ASSERT_EQ(texts.size(), 20u);
        for (auto& t : texts) {
            EXPECT_EQ(t.text, c.shown);
            EXPECT_EQ(t.color, c.colour);
        }
        Run(0.5f);
        ASSERT_TRUE(dot) << "the effect ended early";
        EXPECT_EQ(dot->ticks, 20);  // no twenty-first tick
        Run(0.6f);
        EXPECT_FALSE(dot) << "the effect goes a second after its last tick";
        red->GetObject().Destroy();
        blue->GetObject().Destroy();
        world.Step(kStep);
    }
}

TEST_F(LastingEffects, BurnThatKillsCreditsAKillButNoHeadshot) {
    Loadout a;
    a.effects = {{E::Burn, 100}};
    auto* red = Spawn(false, {8, 0}, a);
    auto* blue = Spawn(true, {-8, 0});
    int deaths = 0;
    // Starts as true so that only the death event itself can make it false.
    bool headshot = true;
    nockout::Stickman* killer = nullptr;
    blue->OnDie.Subscribe([&](nockout::Stickman*, nockout::Stickman* k, bool h) {
        deaths++;
        killer = k;
        headshot = h;
    });
    // The burn comes from the 30 carried, not from the 75 the head zone made of it: 100 % of 30 a
    // second is 6 a tick.
    Hit(blue, "Head", 30, red, /*fromSkill=*/true);  // 75 off a head, burning 30 a second
    ASSERT_TRUE(blue->IsAlive());
    // Long enough for all twenty ticks, so those after the death get their chance to do harm.
    Run(4.5f);
    EXPECT_FALSE(blue->IsAlive());
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(killer, red);
    // The first hit was both a headshot and a skill's, but the burn made the kill, so neither
    // count goes up.
    EXPECT_FALSE(headshot);
    EXPECT_EQ(red->kills, 1);
    EXPECT_EQ(red->headshots, 0);
    EXPECT_EQ(red->skill_kill, 0);
    // 25 left takes five ticks of 6; the ticks after death change nothing.
    EXPECT_FLOAT_EQ(blue->PlayerCurrentHealth, 25 - 5 * 6);
    // The fifth tick is credited in full although only 1 health was left: 75 + 5 × 6 = 105.
    EXPECT_FLOAT_EQ(red->damage_dealt, 75 + 30);
}

TEST_F(LastingEffects, FreezeStopsAimingAndShootingForThreeSeconds) {
    struct Case {
        std::vector<Equipment_Effect> victim;
        bool freezes;
    };
    // The second row runs the same sure freeze against immunity, so both kinds of fighter go
    // through the same steps.
    const Case cases[] = {{{}, true}, {{{E::Cant_Be_Frozen, 0}}, false}};
    for (const Case& c : cases) {
        Loadout a, v;
        a.effects = {{E::Freeze, 100}};
        v.effects = c.victim;
        auto* red = Spawn(false, {8, 0}, a);
        auto* blue = Spawn(true, {-8, 0}, v);
        Hit(blue, "Chest", 1, red);
        EXPECT_EQ(blue->isFreeze, c.freezes);
        blue->Aim({1, 0.2f}, 1);
        EXPECT_EQ(blue->aimingYa, !c.freezes) << "a frozen fighter does not draw";
        blue->Attack(1);
        EXPECT_EQ(blue->arrows, c.freezes ? 0 : 1);
        // The two waits fall on either side of three seconds: still frozen at 2.9, free at 3.1.
        Run(2.9f);
        EXPECT_EQ(blue->isFreeze, c.freezes);
        Run(0.2f);
        EXPECT_FALSE(blue->isFreeze);
        blue->Attack(1);
        // The shot refused while frozen is not made up for later: the thawed fighter has shot
        // once, the immune one twice.
        EXPECT_EQ(blue->arrows, c.freezes ? 1 : 2);
        red->GetObject().Destroy();
        blue->GetObject().Destroy();
        Run(0.5f);
    }
}

TEST_F(LastingEffects, AFreezeThawsEvenWhenItsAttackerIsGone) {
    Loadout a;
    a.effects = {{E::Freeze, 100}};
    auto* red = Spawn(false, {8, 0}, a);
    auto* blue = Spawn(true, {-8, 0});
    Hit(blue, "Chest", 1, red);
    ASSERT_TRUE(blue->isFreeze);
    // The attacker goes while the freeze is running, so the thaw must not depend on it.
    red->GetObject().Destroy();
    Run(3.1f);
    EXPECT_FALSE(blue->isFreeze);
}

TEST_F(LastingEffects, ParticleTemplatesCarryTheShieldAndTheTicking) {
    // With the real particles object in the scene the effects come from its templates.
    world.Create("Particles")->Add<nockout::ParticlesController>();
    Loadout a;
    a.effects = {{E::Poison, 50}};
    auto* red = Spawn(false, {8, 0}, a);
    auto* blue = Spawn(true, {-8, 0});
    Hit(blue, "Chest", 10, red);
    auto dots = world.FindObjectsOfType<nockout::DamageOverTime>();
    ASSERT_EQ(dots.size(), 1u);
    // The same number stands for poison in TakeDamageFromOtherResources, so the template decides
    // which resistance and colour its ticks get.
    EXPECT_EQ(dots[0]->type, 2);
    EXPECT_EQ(dots[0]->GetObject().name, "Poison_Toxic");

    // The shield has a mana price, so the fighter is given plenty before raising it.
    red->PlayerCurrentMana = 100;
    red->ShieldUp();
    int shields = 0;
    // Looks through the fighter's whole tree, since the shield's collider hangs below the fighter;
    // exactly one must carry the tag.
    for (auto* col : red->GetObject().GetAllInChildren<nk::Collider>())
        shields += col->Tag() == "Shield" ? 1 : 0;
    EXPECT_EQ(shields, 1);
}

}  // namespace
}  // namespace combat_test
