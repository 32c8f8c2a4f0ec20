// Bows and arrows in a running scene: launch, flight, contact with zones, ground and shields.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/feedback/particles_controller.h"
#include "combat_scene.h"
#include "data/player_data.h"
#include "platform/physics/physics.h"

namespace combat_test {
namespace {

// Adds ballistic aiming to the scene: AngleTo solves for the launch angle, ShootAt feeds it back
// into the fighter's pose until bow and target line up, and RunUntilLanded steps the world until
// the arrow has hit something or is gone.
class BowAndArrow : public CombatScene {
protected:
    // The low ballistic angle from p to t at speed v under the arrows' gravity (degrees).
    [[nodiscard]] float AngleTo(nk::Vec2 p, nk::Vec2 t, float v) {
        // World gravity points down, so the sign is turned to give a positive pull; arrows fall at
        // 2.5 times the world's rate. If the arrows' own gravity factor changes, this one must
        // change with it or the aimed shots miss.
        const float g = -world.GetPhysics().Gravity().y * 2.5f;
        const float dx = std::fabs(t.x - p.x), dy = t.y - p.y;
        // The minus sign before this root, below, picks the flatter of the two possible arcs. For
        // instance, g 25, v 60, dx 16 and dy 0 give a root of about 3577.7, then atan2(22.3, 400),
        // about 3.2 degrees. A target beyond reach makes the radicand negative and the angle NaN,
        // so callers must stay within range.
        const float root = std::sqrt(v * v * v * v - g * (g * dx * dx + 2 * dy * v * v));
        return std::atan2(v * v - root, g * dx) * nk::kRad2Deg;
    }
    // Aims the shooter's bow so its first arrow reaches the point, and shoots at full draw.
    void ShootAt(nockout::Stickman* s, nk::Vec2 target) {
        nockout::Bow* bow = s->holdingWeapon.get();
        // AngleTo works on the absolute distance, so the direction to the left or right is kept
        // here and put back on the cosine.
        const float side = target.x > s->GetObject().Position().x ? 1.0f : -1.0f;
        nk::Vec2 dir{side, 0};
        // The launch point moves with the bow, so the right angle depends on a point that itself
        // depends on the angle. Each pass aims, reads the point the pose gives and solves again,
        // which closes in on a steady answer.
        for (int pass = 0; pass < 3; ++pass) {
            s->Aim(dir, 1.0f);
            // The pose needs a few steps to follow the aim; reading the launch point at once would
            // measure the previous pose.
            Run(3 * kStep);
            const nk::Vec2 p = bow->GetCurrenShootPositions()[0];
            const float a = AngleTo(p, target, bow->bowMaxVelocity) * nk::kDeg2Rad;
            dir = {side * std::cos(a), std::sin(a)};
        }
        // The loop ends with a newly solved direction that has not been applied yet, so it is
        // aimed once more and given time to settle before the release.
        s->Aim(dir, 1.0f);
        Run(3 * kStep);
        s->Attack(1.0f);
    }
    // Runs until the arrow stops flying (or is gone), at most `seconds`.
    void RunUntilLanded(const nk::Handle<nockout::Arrow>& a, float seconds = 2.0f) {
        // The handle is tested before it is read, because a blocked or removed arrow turns it
        // false. Two seconds allow about 120 steps, after which the caller's own checks decide.
        for (int i = 0; i < static_cast<int>(seconds / kStep) && a && a->flying; ++i) world.Step(kStep);
    }
};

TEST_F(BowAndArrow, AnAimedArrowFliesTurningWithItsVelocitySticksAndDealsTheZoneDamage) {
    auto* blue = Spawn(true, {-8, 0});
    auto* red = Spawn(false, {8, 0});
    ShootAt(blue, red->chest->Position() + nk::Vec2{0, 0.35f});
    nockout::Bow* bow = blue->holdingWeapon.get();
    ASSERT_EQ(bow->lastVolley.size(), 1u);
    // A handle, not a raw pointer, because the test outlives the arrow and asks at the end whether
    // it is gone.
    nk::Handle<nockout::Arrow> arrow = bow->lastVolley[0];
    EXPECT_EQ(blue->arrows, 1);
    EXPECT_EQ(Played("clip1"), 1);
    EXPECT_EQ(Played("clip9"), 1) << "one draw sound per draw";

    // Six steps at 60 units a second cover roughly 6 of the 16 units between the fighters, so the
    // arrow is still in the air for the rotation check.
    Run(0.1f);
    ASSERT_TRUE(arrow && arrow->flying);
    const nk::Vec2 v = arrow->body->Velocity();
    EXPECT_NEAR(arrow->GetObject().Rotation(), v.AngleDeg(), 1.0f);

    RunUntilLanded(arrow);
    ASSERT_TRUE(arrow);
    EXPECT_FALSE(arrow->flying);
    // Landing hangs the arrow under the object it struck, so its parent tells which zone was hit.
    // The test accepts any zone of red and takes the expected damage and sound from that zone.
    nockout::StickmanPart* zone = arrow->GetObject().Parent()->Get<nockout::StickmanPart>();
    ASSERT_NE(zone, nullptr) << "stuck in " << arrow->GetObject().Parent()->name;
    EXPECT_EQ(zone->MainStick(), red);
    EXPECT_TRUE(arrow->body->IsKinematic());
    EXPECT_FALSE(arrow->collider->Enabled());
    // The bow's base damage of 50 is scaled by the struck zone's multiplier, and the shooter is
    // credited with the same amount the victim loses.
    EXPECT_FLOAT_EQ(100 - red->PlayerCurrentHealth, 50 * zone->partDamageMultiplier);
    EXPECT_FLOAT_EQ(blue->damage_dealt, 50 * zone->partDamageMultiplier);
    EXPECT_EQ(Played(zone->head ? "clip10" : "clip11"), 1);

    // The stuck arrow rides with the zone and goes 5 s later.
    Run(4.8f);
    EXPECT_TRUE(arrow);
    // Together the two waits come to 5.1 s after the landing, just past the arrow's 5 s, while the
    // check before it sits at 4.8 s.
    Run(0.3f);
    EXPECT_FALSE(arrow);
}

TEST_F(BowAndArrow, TheBowPointsWhereTheFighterAims) {
    struct Case {
        float side;
        float degrees;  // above the horizon
    };
    const Case cases[] = {{1, 0}, {1, 25}, {1, -15}, {-1, 0}, {-1, 25}, {-1, -15}};
    for (const Case& c : cases) {
        auto* s = Spawn(true, {0, 0});
        const float a = c.degrees * nk::kDeg2Rad;
        s->Aim({c.side * std::cos(a), std::sin(a)}, 1);
        Run(3 * kStep);
        nockout::Bow* bow = s->holdingWeapon.get();
        // The line from the bow's centre to its launch point is the direction a shot would take,
        // so this measures the real pose and not the requested aim.
        const nk::Vec2 dir = bow->GetCurrenShootPositions()[0] - bow->GetBowPositionWhenShoot();
        EXPECT_GT(dir.x * c.side, 0) << c.side << " " << c.degrees;
        // Dropping the sign of x folds left-facing aims onto the right: at side -1 and 25 degrees
        // the raw angle would be 155, while the elevation is still 25.
        EXPECT_NEAR(std::atan2(dir.y, std::fabs(dir.x)) * nk::kRad2Deg, c.degrees, 1.0f) << c.side << " " << c.degrees;
        // The bow is held out in front of the chest.
        EXPECT_GT((bow->GetBowPositionWhenShoot().x - s->chest->Position().x) * c.side, 0.5f);
        // Every case stands at the origin, so the old fighter has to leave before the next one is
        // spawned there.
        s->GetObject().Destroy();
        world.Step(kStep);
    }
}

TEST_F(BowAndArrow, AStuckArrowKeepsItsSizeAndDirectionInMirroredAndScaledBodies) {
    struct Case {
        bool blueTarget;  // blue faces right, red is mirrored
        float scale;      // of the target's figure and platform
        const char* into;
    };
    const Case cases[] = {{false, 1, "Chest"}, {true, 1, "Chest"}, {false, 1.5f, "Chest"}, {false, 2, "Ground"}};
    for (const Case& c : cases) {
        auto* shooter = Spawn(!c.blueTarget, {-30, 30});
        auto* target = Spawn(c.blueTarget, {0, 0});
        nk::Object& root = target->GetObject();
        // Multiplying the existing x scale keeps its sign, so a mirrored figure stays mirrored;
        // assigning the plain scale would turn it around and lose the case being tested.
        root.SetLocalScale({root.LocalScale().x * c.scale, c.scale});
        target->GroundTF()->SetLocalScale({c.scale, c.scale});
        Run(2 * kStep);
        nk::Object* into = std::string(c.into) == "Ground" ? target->GroundTF() : target->chest.get();
        const nk::Vec2 aim = into->Position() + (std::string(c.into) == "Ground" ? nk::Vec2{0, 0.5f} : nk::Vec2{0, 0.3f});
        nockout::Arrow* a = nockout::BuildArrow(world);
        // A size other than 1 shows both kinds of mistake: one that resets the arrow's scale on
        // sticking and one that lets the parent's scale leak in.
        a->GetObject().SetLocalScale({1.2f, 1.2f});
        a->Shoot(aim - nk::Vec2{1.5f, 0.3f}, {1.5f, 0.3f}, 8, 1, 1, nk::kWhite, shooter);
        nk::Handle<nockout::Arrow> h(a);
        float flew = 0;
        for (int i = 0; i < 30 && h && h->flying; ++i) {
            // Taken before each step, so after the loop it holds the last angle seen in flight,
            // not the one the arrow has once stuck.
            flew = h->GetObject().VisualAngle();
            world.Step(kStep);
        }
        ASSERT_TRUE(h && !h->flying) << c.into << " " << c.scale;
        const nk::Affine m = h->GetObject().WorldMatrix();
        // The matrix's first column is where the arrow's own x axis ends up in the world: its
        // length is the world scale along the shaft and its angle the visible direction. A
        // negative determinant would mean a mirrored arrow.
        const nk::Vec2 xAxis{m.a, m.b};
        EXPECT_NEAR(xAxis.Length(), 1.2f, 1e-3) << c.into << " " << c.scale;
        EXPECT_GT(m.Det(), 0) << "not mirrored";
        // Within the turn of the last step; a mirrored parent would show it reversed.
        EXPECT_NEAR(xAxis.AngleDeg(), flew, 8.0f) << c.into << " " << c.scale;
        shooter->GetObject().Destroy();
        target->GetObject().Destroy();
        h->GetObject().Destroy();
        world.Step(kStep);
    }
}

TEST_F(BowAndArrow, TheDrawSetsTheSpeedButNotTheDamage) {
    const float draws[] = {1.0f, 0.5f, 0.3f};
    for (float m : draws) {
        auto* blue = Spawn(true, {-8, 0});
        blue->Aim({1, 0.1f}, m);
        Run(2 * kStep);
        blue->Attack(m);
        // No step runs between the release and these checks, so gravity has not yet changed the
        // launch speed.
        nockout::Arrow* a = blue->holdingWeapon->lastVolley.at(0).get();
        ASSERT_NE(a, nullptr);
        // The draw scales the bow's 60 units a second, giving 30 at half draw and 18 at 0.3, while
        // the damage below stays at 50 for all three.
        EXPECT_NEAR(a->body->Velocity().Length(), 60 * m, 1e-3) << m;
        EXPECT_FLOAT_EQ(a->damage, 50) << m;
        EXPECT_EQ(a->shooter.get(), blue);
        EXPECT_EQ(a->trail->startColor.a, 0.85f);
        EXPECT_EQ(a->trail->endColor.a, 0.2f);
        EXPECT_EQ(a->trail->startColor.b, nockout::GameUtils::BlueTeam.b);
        blue->GetObject().Destroy();
        for (auto* x : Arrows()) x->GetObject().Destroy();
        world.Step(kStep);
    }
}

TEST_F(BowAndArrow, AVolleyReleasesOneArrowPerLaunchPointAlongItsOwnLine) {
    Loadout l;
    l.numArrow = 3;
    auto* blue = Spawn(true, {-8, 0}, l);
    nockout::Bow* bow = blue->holdingWeapon.get();
    blue->Aim({1, 0.3f}, 1);
    Run(2 * kStep);
    for (auto& d : bow->drawer) EXPECT_TRUE(d->shown);
    // Launch points and centre are read before the attack, so the expected lines come from the
    // pose the volley leaves from.
    const auto spos = bow->GetCurrenShootPositions();
    const nk::Vec2 centre = bow->GetBowPositionWhenShoot();
    blue->Attack(1);
    ASSERT_EQ(bow->lastVolley.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Each arrow flies along the line from the bow's centre through its own launch point, so
        // the three directions spread while the speed stays the same.
        const nk::Vec2 want = (spos[i] - centre).Normalized() * 60;
        const nk::Vec2 got = bow->lastVolley[i]->body->Velocity();
        EXPECT_NEAR(got.x, want.x, 1e-3) << i;
        EXPECT_NEAR(got.y, want.y, 1e-3) << i;
        EXPECT_FALSE(bow->drawer[i]->shown) << i;
        EXPECT_FALSE(bow->fakeArrow[i]->ActiveSelf()) << i;
    }
    // The counter goes up once per volley, not per arrow: three arrows released together count as
    // one here, while three repeat volleys count as three.
    EXPECT_EQ(blue->arrows, 1);
    // The resting arrows come back once the pose is at rest again.
    Run(0.2f);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(bow->fakeArrow[i]->ActiveSelf()) << i;
}

TEST_F(BowAndArrow, RepeatVolleysLeaveAtATenthOfASecondEachAimedLower) {
    // The lowering is a length of the bow: a fighter built larger fans its volleys out alike.
    std::vector<float> lowering[2];
    int run = 0;
    for (float size : {1.0f, 2.5f}) {
        Loadout l;
        l.repeatArrow = 3;
        l.size = size;
        auto* blue = Spawn(true, {-8, 0}, l);
        nockout::Bow* bow = blue->holdingWeapon.get();
        blue->Aim({1, 0.2f}, 1);
        Run(2 * kStep);
        const nk::Vec2 spos = bow->GetCurrenShootPositions()[0];
        const nk::Vec2 centre = bow->GetBowPositionWhenShoot();
        const double t0 = world.Time().time;
        blue->Attack(1);
        // The captured points are used even when the fighter moves meanwhile.
        blue->GetObject().SetPosition({-6, 0});

        // The first volley leaves inside Attack itself, so it is recorded at time zero; the later
        // ones are caught in the loop below.
        std::vector<std::pair<double, nk::Vec2>> volleys{{0.0, bow->lastVolley.at(0)->body->Velocity()}};
        nockout::Arrow* last = bow->lastVolley.at(0).get();
        // Half a second is well beyond the 0.2 s three volleys need, so a fourth one would also be
        // noticed by the count.
        for (int i = 0; i < 30; ++i) {
            world.Step(kStep);
            // Each release replaces lastVolley, so a different first arrow marks a new volley.
            if (!bow->lastVolley.empty() && bow->lastVolley[0].get() != last) {
                last = bow->lastVolley[0].get();
                volleys.push_back({world.Time().time - t0, last->body->Velocity()});
                // The fighter has been moved 2 units to the right, so a launch taken from its
                // current pose would show up clearly in x.
                EXPECT_NEAR(last->GetObject().Position().x, spos.x, 1e-4);
            }
        }
        ASSERT_EQ(volleys.size(), 3u);
        EXPECT_EQ(blue->arrows, 3);
        for (size_t i = 0; i < 3; ++i) {
            // Releases can only be seen at whole steps, so a volley may be noticed up to one step
            // away from its exact tenth.
            EXPECT_NEAR(volleys[i].first, 0.1 * static_cast<double>(i), kStep + 1e-6) << i;
            // Volley i aims at a point lowered by 0.12 times the size times i: at size 2.5 the
            // third is 0.6 lower. The distance from centre to launch point grows with the size
            // too, so the resulting angle should not depend on it.
            const nk::Vec2 want =
                ((spos - centre) - nk::Vec2{0, 0.12f * size * static_cast<float>(i)}).Normalized() * 60;
            EXPECT_NEAR(volleys[i].second.x, want.x, 1e-3) << i << " size " << size;
            EXPECT_NEAR(volleys[i].second.y, want.y, 1e-3) << i << " size " << size;
            // Stored as degrees below the first volley, so a lower shot gives a positive number
            // and entry 0 is zero.
            lowering[run].push_back(volleys[0].second.AngleDeg() - volleys[i].second.AngleDeg());
        }
        blue->GetObject().Destroy();
        for (auto* a : Arrows()) a->GetObject().Destroy();
        Run(2 * kStep);
        ++run;
    }
    for (size_t i = 1; i < 3; ++i) {
        // The second volley must lie more than 5 degrees below the first and the third more than
        // 10; the next check then compares the two sizes with each other.
        EXPECT_GT(lowering[0][i], 5.0f * static_cast<float>(i)) << "each volley is clearly lower";
        EXPECT_NEAR(lowering[0][i], lowering[1][i], 0.5f) << i;
    }
}

TEST_F(BowAndArrow, ATornHeadFliesTheWayTheArrowFlew) {
    // A falling arrow into a head, from either side: the blue victim faces right, the red one
    // is mirrored. Seeds are tried until the head comes off.
    for (bool victimBlue : {false, true}) {
        bool torn = false;
        for (int seed = 1; seed <= 40 && !torn; ++seed) {
            auto* shooter = Spawn(!victimBlue, {victimBlue ? 30.0f : -30.0f, 30});
            auto* victim = Spawn(victimBlue, {0, 0});
            // With 1 health left a single hit is deadly, which the test needs because it looks at
            // the head of a killed victim.
            victim->PlayerCurrentHealth = 1;
            nk::Object& head = Zone(victim, "Head")->GetObject();
            nk::HingeJoint* neck = head.Get<nk::HingeJoint>();
            // The slope of -0.36 points the flight about 20 degrees below the horizon, so the torn
            // head has both a sideways and a downward direction to be compared with.
            const nk::Vec2 dir{victimBlue ? -1.0f : 1.0f, -0.36f};
            nockout::Arrow* a = nockout::BuildArrow(world);
            // Seeding right before the shot makes every attempt repeatable by its number, whatever
            // the building of the fighters has drawn.
            nk::rng().Seed(static_cast<uint64_t>(seed));
            // The start is moved back along the flight direction from a point 0.4 above the head's
            // position, so the arrow comes in along the same line for either victim.
            a->Shoot(head.Position() + nk::Vec2{0, 0.4f} - dir * 0.9f, dir, 20, 1, 10, nk::kWhite, shooter);
            nk::Handle<nockout::Arrow> h(a);
            for (int i = 0; i < 10 && h && h->flying; ++i) world.Step(kStep);
            ASSERT_FALSE(victim->IsAlive()) << "seed " << seed;
            // The broken neck joint is the sign that the head came off; an attempt that merely
            // kills is cleared away and the next seed is tried.
            if (neck->Broken()) {
                torn = true;
                const nk::Vec2 from = head.Position();
                Run(3 * kStep);
                const nk::Vec2 moved = head.Position() - from;
                // A positive product means the head moved to the same side as the arrow, which
                // lets one check serve both directions.
                EXPECT_GT(moved.x * dir.x, 0) << "victim blue " << victimBlue;
                EXPECT_LT(moved.y, 0) << "downwards like the arrow, victim blue " << victimBlue;
            }
            shooter->GetObject().Destroy();
            victim->GetObject().Destroy();
            for (auto* x : Arrows()) x->GetObject().Destroy();
            Run(2 * kStep);
        }
        EXPECT_TRUE(torn) << "victim blue " << victimBlue;
    }
}

TEST_F(BowAndArrow, ArrowsPassTeammatesAndHitTheEnemyBehind) {
    // Also when the shooter is removed while its arrow flies: the team is the one it shot for.
    for (bool shooterGone : {false, true}) {
        auto* blue = Spawn(true, {-8, 0});
        auto* mate = Spawn(true, {0, 0});
        auto* red = Spawn(false, {8, 0});
        // Straight through the teammate's chest height.
        ShootAt(blue, red->chest->Position() + nk::Vec2{0, 0.35f});
        // The handle is taken before the shooter may be destroyed, since the bow that lists the
        // arrow belongs to that shooter.
        nk::Handle<nockout::Arrow> arrow = blue->holdingWeapon->lastVolley.at(0);
        if (shooterGone) blue->GetObject().Destroy();
        RunUntilLanded(arrow);
        ASSERT_TRUE(arrow);
        EXPECT_FLOAT_EQ(mate->PlayerCurrentHealth, 100) << "shooter gone " << shooterGone;
        EXPECT_LT(red->PlayerCurrentHealth, 100) << "shooter gone " << shooterGone;
        for (auto* o : {&mate->GetObject(), &red->GetObject()}) o->Destroy();
        // In the other case blue is already destroyed and the pointer must not be used again.
        if (!shooterGone) blue->GetObject().Destroy();
        for (auto* a : Arrows()) a->GetObject().Destroy();
        Run(2 * kStep);
    }
}

TEST_F(BowAndArrow, AShieldStopsOneArrowShotTowardsItsHalf) {
    // The scene's particles holder gives the shield its collider.
    {
        auto* blue = Spawn(true, {-8, 0});
        auto* red = Spawn(false, {8, 0});
        // Forgets texts shown while the fighters were set up, so the later comparison sees just
        // what the shield and the shot produce.
        texts.clear();
        red->ShieldUp();
        const nk::Vec2 target = red->chest->Position() + nk::Vec2{0, 0.35f};
        ShootAt(blue, target);
        nk::Handle<nockout::Arrow> first = blue->holdingWeapon->lastVolley.at(0);
        RunUntilLanded(first);
        EXPECT_FALSE(first) << "a blocked arrow is gone at once";
        EXPECT_FLOAT_EQ(red->PlayerCurrentHealth, 100);
        // Comparing the whole list also proves that no damage number was shown for the blocked
        // arrow.
        EXPECT_EQ(TextsOnly(), std::vector<std::string>{"Blocked"});
        Run(0.2f);
        ShootAt(blue, target);
        nk::Handle<nockout::Arrow> second = blue->holdingWeapon->lastVolley.at(0);
        RunUntilLanded(second);
        ASSERT_TRUE(second);
        EXPECT_LT(red->PlayerCurrentHealth, 100) << "the shield is gone";
        blue->GetObject().Destroy();
        red->GetObject().Destroy();
    }
    EXPECT_EQ(Played("clip6"), 1);
}

TEST_F(BowAndArrow, AShieldIsJudgedByTheShootersFacingNotItsTeam) {
    struct Case {
        float shooterSide;
        float shieldX;
        bool blocked;
    };
    // What counts is the facing at the release: turning, or being removed, afterwards changes nothing.
    enum class After { Nothing, Turns, Removed };
    // A shield blocks when it lies on the half of the field the shooter faces: facing right, x 3
    // and 0 block and x -3 does not; facing left, -3 blocks and 3 does not. The shooter is blue
    // and the arrow flies right in all of them, so neither team nor flight direction can explain
    // the result.
    const Case cases[] = {{1, 3, true}, {1, 0, true}, {1, -3, false}, {-1, -3, true}, {-1, 3, false}};
    for (After after : {After::Nothing, After::Turns, After::Removed})
    for (const Case& c : cases) {
        auto* shooter = Spawn(true, {-15, 20});
        // As in Spawn, Left is the side whose fighter faces right.
        shooter->SetSide(c.shooterSide > 0 ? nockout::Player_Side::Left : nockout::Player_Side::Right);
        nk::Object* shield = world.Create("Shield");
        shield->SetPosition({c.shieldX, 0});
        nk::Object* wall = world.Create("Wall", shield);
        auto* col = wall->Add<nk::Collider>();
        col->SetTrigger(true);
        col->SetTag("Shield");
        col->SetSize({0.5f, 4});
        nockout::Arrow* a = nockout::BuildArrow(world);
        a->Shoot({c.shieldX - 0.8f, 0}, {1, 0}, 10, 1, 10, nk::kWhite, shooter);
        nk::Handle<nockout::Arrow> h(a);
        // The tagged collider sits on a child, while this handle watches the parent: a block must
        // remove the whole shield, not just the piece that was touched.
        nk::Handle<nk::Object> hs(shield);
        nk::Handle<nockout::Stickman> hshooter(shooter);
        if (after == After::Turns)
            shooter->SetSide(c.shooterSide > 0 ? nockout::Player_Side::Right : nockout::Player_Side::Left);
        // Both changes come after Shoot, so an arrow that looked up its shooter on contact would
        // fail these cases.
        if (after == After::Removed) shooter->GetObject().Destroy();
        Run(0.2f);
        const int how = static_cast<int>(after);
        EXPECT_EQ(!h, c.blocked) << c.shooterSide << " " << c.shieldX << " after " << how;
        EXPECT_EQ(!hs, c.blocked) << c.shooterSide << " " << c.shieldX << " after " << how;
        // Which objects are left differs from case to case, so each is destroyed only if its
        // handle still holds.
        if (h) h->GetObject().Destroy();
        if (hs) hs->Destroy();
        if (hshooter) hshooter->GetObject().Destroy();
        world.Step(kStep);
    }
}

TEST_F(BowAndArrow, GroundStopsArrowsAndTheFieldEdgeRemovesThem) {
    nk::Object* ground = world.Create("Floor");
    ground->SetPosition({0, -5});
    auto* gcol = ground->Add<nk::Collider>();
    gcol->SetSize({10, 1});
    ground->tag = "Ground";
    auto* shooter = Spawn(true, {-40, 40});

    // Three arrows share one run: one into the floor, one out through the side and one straight
    // up.
    nockout::Arrow* down = nockout::BuildArrow(world);
    down->Shoot({0, -3}, {0.2f, -1}, 20, 1, 10, nk::kWhite, shooter);
    nk::Handle<nockout::Arrow> hd(down);
    nockout::Arrow* away = nockout::BuildArrow(world);
    away->Shoot({0, 3}, {1, 0}, 60, 1, 10, nk::kWhite, shooter);
    nk::Handle<nockout::Arrow> ha(away);
    nockout::Arrow* up = nockout::BuildArrow(world);
    up->Shoot({2, 3}, {0, 1}, 60, 1, 10, nk::kWhite, shooter);
    nk::Handle<nockout::Arrow> hu(up);

    Run(0.5f);
    ASSERT_TRUE(hd);
    EXPECT_FALSE(hd->flying);
    EXPECT_EQ(hd->GetObject().Parent(), ground);
    EXPECT_EQ(Played("clip12"), 1);
    EXPECT_TRUE(ha) << "outside the field but younger than a second";
    // Now 1.1 s after the release, past the first second in which an arrow outside the field is
    // kept.
    Run(0.6f);
    EXPECT_FALSE(ha);
    EXPECT_TRUE(hu) << "no upper bound: it falls back";
    // This brings the total to 5.1 s, so the arrow that stuck in the floor soon after its release
    // has outlived its 5 s.
    Run(4.0f);
    EXPECT_FALSE(hd);
}

TEST_F(BowAndArrow, ADeadBodyStillTakesArrowsButNoDamage) {
    auto* blue = Spawn(true, {-20, 0});
    auto* red = Spawn(false, {8, 0});
    // 150 is more than the full 100 health, so red is dead before any arrow is shot.
    red->TakeDamageFromOtherResources(150, blue, 0);
    ASSERT_FALSE(red->IsAlive());
    // Read after the death, so the check asks that the value stays put, whatever it is; an arrow
    // carrying 40 damage would visibly change it.
    const float health = red->PlayerCurrentHealth;
    nockout::StickmanPart* chest = Zone(red, "Chest");
    nockout::Arrow* a = nockout::BuildArrow(world);
    a->Shoot(chest->GetObject().Position() - nk::Vec2{0.9f, 0}, {1, 0}, 5, 1, 40, nk::kWhite, blue);
    nk::Handle<nockout::Arrow> h(a);
    Run(0.1f);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->flying);
    EXPECT_NE(h->GetObject().Parent()->Get<nockout::StickmanPart>(), nullptr);
    EXPECT_FLOAT_EQ(red->PlayerCurrentHealth, health);
    EXPECT_EQ(Played("clip11"), 1);
    EXPECT_NE(world.FindByName("Hit_Blood"), nullptr);
    // The arrow rides the falling body.
    const float y = h->GetObject().Position().y;
    // One second gives the body time to fall; an arrow left hanging in the air would keep its
    // height.
    Run(1.0f);
    EXPECT_LT(h->GetObject().Position().y, y - 0.3f);
}

TEST_F(BowAndArrow, OnlyTheArrowsSoundsFollowTheSoundSetting) {
    nockout::PlayerData::SetSound(0);
    auto* blue = Spawn(true, {-8, 0});
    blue->Aim({1, 0.1f}, 1);
    blue->Attack(1);
    EXPECT_EQ(Played("clip1"), 0) << "the release is the arrow's";
    EXPECT_EQ(Played("clip9"), 1) << "the draw is the fighter's";
    nockout::PlayerData::SetSound(1);
    Run(0.2f);
    blue->Aim({1, 0.1f}, 1);
    blue->Attack(1);
    // Still one in total: the muted shot added nothing and this one added its own.
    EXPECT_EQ(Played("clip1"), 1);
}

TEST_F(BowAndArrow, GuideLinesShowFromThreeTenthsOfADraw) {
    auto* blue = Spawn(true, {-8, 0});
    nockout::Bow* bow = blue->holdingWeapon.get();
    nockout::GuideLineDrawer* d = bow->drawer.at(0).get();
    blue->Aim({1, 0}, 0.29f);
    EXPECT_FALSE(d->shown);
    EXPECT_EQ(d->drawCount, 0);
    // The limit itself counts as drawn enough, while 0.29 just before it did not.
    blue->Aim({1, 0}, 0.3f);
    EXPECT_TRUE(d->shown);
    EXPECT_FLOAT_EQ(d->lastMultiplier, 0.3f);
    // The drawer receives the bow's full speed and the draw as separate values, so this stays 60
    // and not 18.
    EXPECT_FLOAT_EQ(d->lastVelocity, 60);
    EXPECT_EQ(d->lastAimRange, 5);
    const nk::Vec2 p = bow->GetCurrenShootPositions()[0];
    EXPECT_FLOAT_EQ(d->lastStart.x, p.x);
    EXPECT_NEAR((d->lastDir - (p - bow->GetBowPositionWhenShoot())).Length(), 0, 1e-5);
    blue->Aim({1, 0}, 0.1f);
    // Dropping back under the limit neither draws again nor hides the line, so the last aim stays
    // visible.
    EXPECT_EQ(d->drawCount, 1) << "a short pull keeps what the dots showed";
    EXPECT_TRUE(d->shown);
}

TEST_F(BowAndArrow, TheStringFollowsTheDrawingHandAcrossTheBowOnly) {
    auto* blue = Spawn(true, {-8, 0});
    nockout::Bow* bow = blue->holdingWeapon.get();
    Run(2 * kStep);
    const nk::Vec2 rest = bow->stringMidPos->LocalPosition();
    blue->Aim({1, 0.2f}, 1);
    Run(2 * kStep);
    blue->Aim({1, 0.2f}, 1);  // the hand has reached its pose
    // The string's middle moves only along the bow's local y axis, even though the aim is tilted;
    // any sideways part of the hand's position is left out.
    EXPECT_FLOAT_EQ(bow->stringMidPos->LocalPosition().x, 0);
    EXPECT_GT(bow->stringMidPos->LocalPosition().y, rest.y + 0.3f) << "pulled back";
    ASSERT_EQ(bow->bowString->points.size(), 3u);
    blue->Attack(1);
    // Checked without a step in between, so the attack itself has to put the string back to
    // exactly its resting place.
    EXPECT_EQ(bow->stringMidPos->LocalPosition(), rest) << "released by the shot";
}

}  // namespace
}  // namespace combat_test
