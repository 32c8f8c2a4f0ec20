// The fighter as a whole: its body, facing, death into a ragdoll, skills and refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/stickman_anim.h"
#include "combat_scene.h"

namespace combat_test {
namespace {

using Fighter = CombatScene;

// Walks over the built fighter and checks the structure the other tests rely on: kinematic parts
// while alive, one head, weaker limbs, arms without active colliders, and a platform that is an
// object of its own.
TEST_F(Fighter, TheTemplateIsAStickFigureOfHitZonesOnAPlatform) {
    auto* s = Spawn(true, {0, 0});
    nk::Object& root = s->GetObject();
    EXPECT_EQ(s->parts.size(), 16u);
    // Start far outside the figure, so the first corner replaces both. The corners of the 16 zones
    // together then give the height.
    float top = -1e9f, bottom = 1e9f;
    int heads = 0;
    for (auto& p : s->parts) {
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->Rig2D->IsKinematic()) << p->GetObject().name;
        EXPECT_EQ(p->MainStick(), s);
        for (nk::Vec2 c : p->Col2D->WorldCorners()) {
            top = std::max(top, c.y);
            bottom = std::min(bottom, c.y);
        }
        // Hits on the head count at least double, while those on the limbs checked below count
        // less than once.
        if (p->head) {
            heads++;
            EXPECT_GE(p->partDamageMultiplier, 2.0f);
            ASSERT_NE(p->GetObject().Get<nk::HingeJoint>(), nullptr) << "a head can be torn off";
        }
    }
    EXPECT_EQ(heads, 1);
    EXPECT_GT(top - bottom, 4.0f);
    EXPECT_LT(top - bottom, 5.0f);
    for (const char* limb : {"LeftArm", "RightHand", "LeftKnee", "RightFoot"})
        EXPECT_LT(Zone(s, limb)->partDamageMultiplier, 1.0f) << limb;
    // Arms are not hit zones while alive.
    for (const char* arm : {"RightArm", "RightHand", "LeftArm", "LeftHand"})
        EXPECT_FALSE(Zone(s, arm)->Col2D->Enabled()) << arm;
    EXPECT_TRUE(Zone(s, "Chest")->Col2D->Enabled());

    ASSERT_NE(s->RightHolder(), nullptr);
    EXPECT_TRUE(s->RightHolder()->IsChildOf(&root));
    for (auto* j : {s->RightKnee.get(), s->LeftKnee.get(), s->RightHand.get(), s->LeftHand.get(),
                    s->RightLeg.get(), s->LeftLeg.get(), s->RightArm.get(), s->LeftArm.get()})
        ASSERT_NE(j, nullptr);
    // The AI component is present on a person's fighter too, so having it does not mean that the
    // computer is playing; IsComputer tells.
    ASSERT_NE(root.Get<nockout::StickmanAI>(), nullptr);
    EXPECT_FALSE(s->IsComputer());

    // The platform is detached, sized, and follows the fighter without turning.
    nk::Object* platform = s->GroundTF();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->Parent(), nullptr);
    EXPECT_EQ(platform->Get<nk::Collider>()->Size(), (nk::Vec2{6.15f, 2.140777f}));
    // The collider's centre is 0.3296118 above the platform's origin and half its height is
    // 1.0703885, so the origin lies about 1.40 below the feet for the top edge to be at 0.
    EXPECT_NEAR(platform->Position().y + 0.3296118f + 2.140777f / 2, 0, 1e-4) << "the feet stand on it";
    root.SetPosition({5, 2});
    root.SetLocalRotation(30);
    Run(2 * kStep);
    // The same 1.40 as a distance after the move. A distance is used because the tilt of 30
    // degrees may swing the spot round the fighter, while the platform itself must stay level.
    EXPECT_NEAR((s->groundPos() - nk::Vec2{5, 2}).Length() - 1.40f, 0, 0.05f);
    EXPECT_FLOAT_EQ(platform->Rotation(), 0);
    EXPECT_GE(Zone(s, "RightArm")->sprites[0]->sortingOrder, 200);
    ASSERT_TRUE(s->aSourcePlayer);
    EXPECT_FLOAT_EQ(s->aSourcePlayer->volume, 0.5f);
}

// Changing sides mirrors the figure through its x scale, and the joint limits have to be mirrored
// with it: a range from a to b becomes -b to -a, as with the right leg's 0..90 turning into
// -90..0. Limits left unmirrored would let knees and elbows bend the wrong way.
TEST_F(Fighter, FacingFlipsTheFigureAndSetsJointLimits) {
    struct Limits {
        nk::HingeJoint* joint;
        float left[2], right[2];
    };
    auto* s = Spawn(true, {0, 0});
    const Limits table[] = {
        {s->RightLeg.get(), {0, 90}, {-90, 0}},  {s->LeftLeg.get(), {-90, 0}, {0, 90}},
        {s->RightKnee.get(), {0, 90}, {-90, 0}}, {s->LeftKnee.get(), {0, 90}, {-90, 0}},
        {s->RightHand.get(), {-60, 0}, {0, 60}}, {s->LeftHand.get(), {-60, 0}, {0, 60}},
    };
    for (auto side : {nockout::Player_Side::Right, nockout::Player_Side::Left}) {
        s->SetSide(side);
        const bool right = side == nockout::Player_Side::Right;
        // Player_Side::Right gives -1, the same value as aiming towards negative x below. The enum
        // names where a fighter stands, not the direction it faces.
        EXPECT_FLOAT_EQ(s->Side(), right ? -1 : 1);
        EXPECT_FLOAT_EQ(s->GetObject().LocalScale().x, right ? -1 : 1);
        for (const Limits& l : table) {
            const float* want = right ? l.right : l.left;
            EXPECT_FLOAT_EQ(l.joint->LowerLimit(), want[0]) << l.joint->GetObject().name;
            EXPECT_FLOAT_EQ(l.joint->UpperLimit(), want[1]) << l.joint->GetObject().name;
        }
    }
    // A person's aim faces the shot.
    s->Aim({-1, 0.2f}, 0.5f);
    EXPECT_FLOAT_EQ(s->Side(), -1);
    s->Aim({1, 0.2f}, 0.5f);
    EXPECT_FLOAT_EQ(s->Side(), 1);
}

// Follows one kill from the hit to the ragdoll: the events are raised once, physics takes over the
// body and the bow, the platform goes after a delay, and later hits change nothing.
TEST_F(Fighter, DeathTurnsTheBodyIntoARagdollAndDropsTheBow) {
    auto* blue = Spawn(true, {-8, 0});
    auto* red = Spawn(false, {8, 0});
    // Holds the victim, the killer and whether the head was hit, in the order OnDie passes them.
    std::vector<std::tuple<nockout::Stickman*, nockout::Stickman*, bool>> died;
    red->OnDie.Subscribe([&](nockout::Stickman* v, nockout::Stickman* k, bool h) { died.emplace_back(v, k, h); });
    std::vector<float> ratios;
    red->OnHealthChange.Subscribe([&](float r) { ratios.push_back(r); });
    Hit(red, "Chest", 100, blue);
    ASSERT_EQ(died.size(), 1u);
    EXPECT_EQ(died[0], std::make_tuple(red, blue, false));
    // A fighter starts with 100 health, so -0.25 means that 125 was taken off for a hit of 100.
    // Listeners must expect ratios below zero.
    EXPECT_EQ(ratios, std::vector<float>{-0.25f}) << "health is not clamped on a killing blow";
    EXPECT_EQ(Played("clip13"), 1);
    // Both properties change for the arms, whose colliders are off while the fighter lives.
    for (auto& p : red->parts) {
        EXPECT_FALSE(p->Rig2D->IsKinematic()) << p->GetObject().name;
        EXPECT_TRUE(p->Col2D->Enabled()) << p->GetObject().name;
    }
    nockout::Bow* bow = red->holdingWeapon.get();
    EXPECT_FALSE(bow->body->IsKinematic());
    EXPECT_TRUE(bow->collider->Enabled());
    // The animator is switched off, so that it and the physics do not both move the body.
    EXPECT_TRUE(red->anima->isDie);
    EXPECT_FALSE(red->anima->Enabled());

    const float hipsY = Zone(red, "Hips")->GetObject().Position().y;
    // A handle, because the platform is destroyed during the test. The checks at 2.4 s and 2.6 s
    // enclose its delay of 2.5 s.
    nk::Handle<nk::Object> platform(red->GroundTF());
    Run(2.4f);
    EXPECT_TRUE(platform);
    EXPECT_LT(Zone(red, "Hips")->GetObject().Position().y, hipsY - 0.5f) << "the body collapses";
    // The joints hold the body together.
    EXPECT_LT(nk::Vec2::Distance(Zone(red, "Head")->GetObject().Position(), red->chest->Position()), 1.5f);
    Run(0.2f);
    EXPECT_FALSE(platform) << "the platform goes 2.5 s after death";

    // Dead: every later hit is ignored and no second OnDie comes.
    const float health = red->PlayerCurrentHealth;
    // Damage to the body no longer counts, so the health stays at its negative value and the
    // killer's tally stays at one.
    Hit(red, "Head", 100, blue);
    EXPECT_FLOAT_EQ(red->PlayerCurrentHealth, health);
    EXPECT_EQ(died.size(), 1u);
    EXPECT_EQ(blue->kills, 1);
}

// Each round seeds the generator with its own number, so the mix of torn and kept heads is the
// same on every run. The limits at the end are loose: of 24 kills between 3 and 11 may tear the
// head off, where one in three would be 8.
TEST_F(Fighter, AHeadKillTearsTheHeadOffAboutOneTimeInThree) {
    int torn = 0, kept = 0;
    int shakes = 0;
    // Called once per head kill whether or not the head comes off, hence 24 calls in all. The
    // victim stands at x = 8 and the attacker at -8, so the push has a negative x.
    nockout::FightOf(world).shakeCamera = [&](nk::Vec2 v) {
        shakes++;
        EXPECT_LT(v.x, 0) << "from the victim towards the attacker";
    };
    for (int seed = 1; seed <= 24; ++seed) {
        nk::rng().Seed(static_cast<uint64_t>(seed));
        auto* blue = Spawn(true, {-8, 0});
        auto* red = Spawn(false, {8, 0});
        nockout::StickmanPart* head = Zone(red, "Head");
        nk::HingeJoint* neck = head->GetObject().Get<nk::HingeJoint>();
        Hit(red, "Head", 100, blue);
        ASSERT_FALSE(red->IsAlive());
        EXPECT_EQ(blue->headshots, 1);
        Run(1.0f);
        // After a second of falling, 1.5 units tell the cases apart: an unbroken neck keeps the
        // head nearer to the chest than that.
        const float apart = nk::Vec2::Distance(head->GetObject().Position(), red->chest->Position());
        if (neck->Broken()) {
            torn++;
            EXPECT_GT(apart, 1.5f) << "a torn head flies off, seed " << seed;
        } else {
            kept++;
            EXPECT_LT(apart, 1.5f) << "seed " << seed;
        }
        // Clears fighters and stray arrows and gives the removal a few steps, so nothing left over
        // can disturb the next round.
        blue->GetObject().Destroy();
        red->GetObject().Destroy();
        for (auto* a : Arrows()) a->GetObject().Destroy();
        Run(3 * kStep);
    }
    EXPECT_EQ(shakes, 24);
    EXPECT_GT(torn, 2);
    EXPECT_GT(kept, torn);
}

// Puts a fighter into one blocking state at a time and then tries to aim and shoot. A refusal has
// to leave no trace: no aiming flag, no turn, no counted shot and no arrow.
TEST_F(Fighter, AimAndShotRequestsAreRefusedWhileUnableToShoot) {
    struct Case {
        const char* state;
        // A lambda without captures converts to a plain function pointer, so the table needs no
        // wrapper type.
        void (*set)(nockout::Stickman*);
    };
    const Case cases[] = {
        {"frozen", [](nockout::Stickman* s) { s->isFreeze = true; }},
        {"shifting", [](nockout::Stickman* s) { s->shifting = true; }},
        {"releasing", [](nockout::Stickman* s) { s->shootingarrow = true; }},
        {"dead", [](nockout::Stickman* s) { s->TakeDamageFromOtherResources(500, nullptr, 0); }},
    };
    for (const Case& c : cases) {
        auto* s = Spawn(true, {0, 0});
        c.set(s);
        // Both forms of Aim are tried, by direction and by angle. The direction points to negative
        // x, so an accepted aim would show as Side turning to -1.
        s->Aim({-1, 0}, 1);
        s->Aim(20.0f, 0);
        s->Attack(1);
        EXPECT_FALSE(s->aimingYa) << c.state;
        EXPECT_EQ(s->arrows, 0) << c.state;
        EXPECT_FLOAT_EQ(s->Side(), 1) << c.state;
        EXPECT_TRUE(Arrows().empty()) << c.state;
        s->GetObject().Destroy();
        world.Step(kStep);
    }
    // A computer aim pulls the string over eight frames.
    auto* ai = Spawn(false, {0, 0});
    nockout::Bow* bow = ai->holdingWeapon.get();
    ai->Aim(10.0f, 0);
    EXPECT_TRUE(ai->aimingYa);
    Run(10 * kStep);
    // Ten steps are two more than the pull takes, so the string has been drawn by now.
    EXPECT_GT(bow->stringMidPos->LocalPosition().y, 0.1f);
}

// Goes through payment in order: a skill at exactly its price, four refused for lack of mana, a
// free refill, and finally a dead fighter that can neither pay nor recover.
TEST_F(Fighter, SkillsCostTheirPriceAndDoNothingWithoutIt) {
    auto* s = Spawn(true, {-8, 0});
    s->healthManaCost = 30;
    s->arrowRainManaCost = 40;
    std::vector<std::string> order;
    s->OnHealthChange.Subscribe([&](float) { order.push_back("health"); });
    s->OnManaChange.Subscribe([&](float) { order.push_back("mana"); });

    s->PlayerCurrentMana = 30;  // exactly the price is enough
    s->HealUp();                // at full health it still costs
    // The comparison must admit equality: 30 mana against a price of 30 leaves 0. That empty pool
    // is what makes the next four calls fail, and the shield and the shift keep their default
    // prices there.
    EXPECT_FLOAT_EQ(s->PlayerCurrentMana, 0);
    EXPECT_EQ(s->skill_use, 1);
    // Health is reported before mana, and the health event comes even though the fighter was
    // already full.
    EXPECT_EQ(order, (std::vector<std::string>{"health", "mana"}));
    EXPECT_EQ(Played("clip8"), 1);
    s->HealUp();
    s->ShieldUp();
    s->ArrowShower();
    s->Flash();
    EXPECT_EQ(s->skill_use, 1) << "too little mana: nothing happens";
    EXPECT_FALSE(s->raining);
    EXPECT_FALSE(s->shifting);

    s->ManaUp();
    EXPECT_FLOAT_EQ(s->PlayerCurrentMana, s->PlayerMaxMana);
    EXPECT_EQ(s->skill_use, 1) << "the potion is free";

    // The fallen stay fallen: neither a heal nor the life steal of a late arrow raises them.
    s->TakeDamageFromOtherResources(110, nullptr, 0);
    ASSERT_FALSE(s->IsAlive());
    s->HealUp();
    EXPECT_FALSE(s->IsAlive());
    // Being dead is checked before payment, so the refilled mana is still complete.
    EXPECT_FLOAT_EQ(s->PlayerCurrentMana, s->PlayerMaxMana) << "and it costs nothing";
    s->playerEquipmentEffects = {{E::Life_Steal, 100}};
    auto* red = Spawn(false, {8, 0});
    Hit(red, "Chest", 50, s);
    // Shows that the hit really landed; without damage done there would be no life steal to
    // refuse, and the next check would prove nothing.
    EXPECT_LT(red->PlayerCurrentHealth, 100);
    EXPECT_FALSE(s->IsAlive());
}

TEST_F(Fighter, EachSkillTakesItsOwnPrice) {
    // Four different prices, so a skill charged another's price shows in the mana left.
    struct Case {
        // What remains from 100 after the skill's own price: 100 - 30 = 70 for the heal, 100 - 20
        // = 80 for the shield, 100 - 40 = 60 for the rain and 100 - 15 = 85 for the shift.
        const char* skill;
        void (nockout::Stickman::*use)();
        float manaLeft;
    };
    const Case cases[] = {{"heal", &nockout::Stickman::HealUp, 70},
                          {"shield", &nockout::Stickman::ShieldUp, 80},
                          {"arrow rain", &nockout::Stickman::ArrowShower, 60},
                          {"phase shift", &nockout::Stickman::Flash, 85}};
    for (const Case& c : cases) {
        auto* s = Spawn(true, {-8, 0});
        s->healthManaCost = 30;
        s->shieldManaCost = 20;
        s->arrowRainManaCost = 40;
        s->flashManaCost = 15;
        // The maximum is set along with the current mana, so the pool starts full at 100.
        s->PlayerMaxMana = s->PlayerCurrentMana = 100;
        (s->*c.use)();
        EXPECT_FLOAT_EQ(s->PlayerCurrentMana, c.manaLeft) << c.skill;
        EXPECT_EQ(s->skill_use, 1) << c.skill;
        // Long enough for the rain and the phase shift to finish before the fighter is destroyed.
        Run(3.0f);
        s->GetObject().Destroy();
        for (auto* a : Arrows()) a->GetObject().Destroy();
        Run(0.1f);
    }
}

// The rain is paid for once and then launches over many frames, so a second call during it must
// neither cost mana nor add arrows: 50 - 20 leaves 30.
TEST_F(Fighter, ArrowRainSendsTwentyFiveSkillArrowsFromBeyondItsOwnEdge) {
    auto* blue = Spawn(true, {-8, 0});
    auto* red = Spawn(false, {8, 0});
    blue->PlayerCurrentMana = 50;
    blue->arrowRainManaCost = 20;
    blue->ArrowShower();
    blue->ArrowShower();  // ignored while raining
    EXPECT_TRUE(blue->raining);
    EXPECT_FLOAT_EQ(blue->PlayerCurrentMana, 30);
    EXPECT_EQ(blue->skill_use, 1);
    int seen = 0;
    // Used as half the extent of the view, with its middle at 0. The launch point at -1.25 times
    // that width is therefore a quarter beyond the left edge.
    const nk::Vec2 half = nockout::GetScreenWorldSize(world);
    // 0.02 s apart: one arrow every other frame at 60 frames a second.
    for (int i = 0; i < 60; ++i) {
        for (auto* a : Arrows()) {
            // The arrows are looked at before the world is stepped, so a new one still has no
            // flight time. A step later it has some and is skipped.
            if (a->aliveTime > 0) continue;  // count each once, at launch
            seen++;
            EXPECT_TRUE(a->fromSkill);
            EXPECT_NEAR(a->GetObject().Position().x, -1.25f * half.x, 1e-3);
            const nk::Vec2 v = a->body->Velocity().Normalized();
            EXPECT_NEAR(v.y / v.x, 0.5f, 1e-3);
        }
        world.Step(kStep);
    }
    // At one arrow every other frame, 25 arrows take about 50 frames; the 60 passes leave room for
    // the rain to end.
    EXPECT_EQ(seen, 25);
    EXPECT_FALSE(blue->raining);
    EXPECT_EQ(blue->arrows, 0) << "the rain is not a shot";
    (void)red;
}

// The shift hides the body, moves the fighter to a place asked from the fight, and then shows it
// again. In between it can neither be hit nor shoot.
TEST_F(Fighter, PhaseShiftHidesTheFighterAndBringsItBackElsewhere) {
    auto* blue = Spawn(true, {-8, 0});
    auto* red = Spawn(false, {8, 0});
    bool askedLeft = false;
    // Stands in for the fight's choice of place with a fixed answer, and notes which half was
    // asked for and with what box.
    nockout::FightOf(world).getSpawnPosition = [&](bool left, nk::Vec2 box) {
        askedLeft = left;
        EXPECT_EQ(box, (nk::Vec2{40, 10}));
        return nk::Vec2{-14, 3};
    };
    blue->Flash();
    EXPECT_TRUE(blue->shifting);
    EXPECT_TRUE(askedLeft);
    EXPECT_FLOAT_EQ(blue->PlayerCurrentMana, 50 - 25);
    EXPECT_EQ(Played("clip2"), 1);
    EXPECT_FALSE(Zone(blue, "Chest")->GetObject().ActiveInHierarchy());
    // Fired at a hidden fighter, so full health afterwards shows that the hit was dropped, not
    // merely weakened.
    Hit(blue, "Chest", 50, red);
    EXPECT_FLOAT_EQ(blue->PlayerCurrentHealth, 100) << "hits are ignored while shifting";
    blue->Attack(1);
    EXPECT_EQ(blue->arrows, 0);
    Run(1.0f);
    // The move has happened by 1.0 s, and by 1.2 s the fighter is visible and free to act.
    EXPECT_EQ(blue->GetObject().Position(), (nk::Vec2{-14, 3}));
    Run(0.2f);
    EXPECT_FALSE(blue->shifting);
    EXPECT_EQ(Played("clip3"), 1);
    EXPECT_TRUE(Zone(blue, "Chest")->GetObject().ActiveInHierarchy());
    // The arm colliders are off on a freshly built fighter, so the state from before the shift is
    // not what comes back.
    EXPECT_TRUE(Zone(blue, "RightArm")->Col2D->Enabled()) << "every collider comes back, the arms' too";
    EXPECT_NEAR(blue->groundPos().x, -14, 0.05f);
    Hit(blue, "Chest", 10, red);
    EXPECT_LT(blue->PlayerCurrentHealth, 100);
}

// Turns a complete fighter into a picture: its sprites move to a top layer, its colliders are
// switched off and its platform is hidden.
TEST_F(Fighter, DisplayOnlyFiguresDrawOnTopWithoutPhysics) {
    auto* s = Spawn(true, {0, 0});
    const int chestOrder = Zone(s, "Chest")->sprites[0]->sortingOrder;
    s->SetDummyMode();
    for (auto* sp : s->GetObject().GetAllInChildren<nk::Sprite>()) {
        EXPECT_EQ(sp->sortingLayer, "UpOfUp");
        EXPECT_EQ(sp->GetObject().layer, 10);
    }
    // The order is raised by 50 rather than set to one value, so the chest's place is kept
    // relative to its old order.
    EXPECT_EQ(Zone(s, "Chest")->sprites[0]->sortingOrder, chestOrder + 50);
    for (auto* c : s->GetObject().GetAllInChildren<nk::Collider>()) EXPECT_FALSE(c->Enabled());
    // The platform is not a child of the fighter, so the loops over the children do not reach it
    // and it has to be switched off separately.
    EXPECT_FALSE(s->GroundTF()->ActiveSelf());
    EXPECT_FLOAT_EQ(s->holdingWeapon->bowString->startWidth, 0.010000001f);
    EXPECT_EQ(s->holdingWeapon->bowString->sortingLayer, "UpOfUp");
    s->PlayShowAudio();
    EXPECT_EQ(Played("clip5"), 1);
}

// A bow with the default ID gets a picture and a string colour by team, while one with ID 3 keeps
// a black string on either side.
TEST_F(Fighter, TheDefaultBowTakesItsHoldersTeamColours) {
    nockout::OutfitTemplate outfit;
    nockout::BowTemplateData plain, fancy;
    fancy.equipment.ID = 3;
    // The templates are shared by both rounds, so colours set for one team must not leak through
    // them into the other.
    for (bool blue : {true, false}) {
        auto* s = nockout::BuildStickman(world, outfit, blue);
        nockout::ArmStickman(*s, plain, nullptr);
        nockout::Bow* b = s->holdingWeapon.get();
        EXPECT_EQ(b->bowSprite->picture, blue ? "bow0_blue" : "bow0_red");
        EXPECT_EQ(b->bowString->startColor, blue ? nockout::GameUtils::BlueTeam : nockout::GameUtils::RedTeam);
        auto* t = nockout::BuildStickman(world, outfit, blue);
        nockout::ArmStickman(*t, fancy, nullptr);
        EXPECT_EQ(t->holdingWeapon->bowString->startColor, nk::kBlack);
        EXPECT_EQ(t->HoldingWeaponID(), 3);
    }
}

}  // namespace
}  // namespace combat_test
