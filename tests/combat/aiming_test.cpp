// The drag surface and the ballistic formula on their own, without a battle.
#include <gtest/gtest.h>

#include <vector>

#include "combat/aiming/drag_screen.h"
#include "combat/aiming/guide_line_dots.h"
#include "combat/aiming/trajectory_predictor.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"

using namespace nockout;

namespace {

// Keeps what a surface reports, in order. The handlers capture this object's address, so it must
// stay in place while the surface can still raise events.
struct Recorder {
    std::vector<nk::Vec3> starts, moves;
    int ends = 0;
    void Attach(DragScreen& d) {
        d.onDragStart.Subscribe([this](nk::Vec3 v) { starts.push_back(v); });
        d.onDragging.Subscribe([this](nk::Vec3 v) { moves.push_back(v); });
        d.onDragEnd.Subscribe([this] { ++ends; });
    }
};

}  // namespace

TEST(DragScreen, OneFingerDrivesItAndOthersPassThrough) {
    nk::World w;
    w.GetInput().screenSize = {1000, 500};
    auto* left = w.Create("left")->Add<DragScreen>();
    // The area is given in fractions of the screen: on a width of 1000 this half covers x from 0
    // to 500, and the other begins at 500.
    left->SetArea(0, 0, 0.5f, 1);
    auto* right = w.Create("right")->Add<DragScreen>();
    right->SetArea(0.5f, 0, 1, 1);
    Recorder l, r;
    l.Attach(*left);
    r.Attach(*right);
    nk::Input& in = w.GetInput();

    in.Press(1, {100, 100});
    in.Move(1, {120, 130});
    in.Press(2, {200, 300});  // same half: not taken, its moves go nowhere
    in.Move(2, {260, 300});
    in.Press(3, {800, 100});  // other half: a drag of its own
    in.Move(3, {700, 150});
    w.Step(1 / 60.0f);
    EXPECT_EQ(l.starts, (std::vector<nk::Vec3>{{100, 100, 0}}));
    // Finger 2 moved to (260, 300) in the same half, yet one move is recorded: the surface follows
    // the finger that started the drag.
    EXPECT_EQ(l.moves, (std::vector<nk::Vec3>{{120, 130, 0}}));
    EXPECT_EQ(left->endDrag, (nk::Vec3{120, 130, 0}));
    EXPECT_EQ(r.starts, (std::vector<nk::Vec3>{{800, 100, 0}}));
    EXPECT_TRUE(left->dragging && right->dragging);

    // Lifting a finger that does not own the drag must not end it.
    in.Release(2, {260, 300});
    w.Step(1 / 60.0f);
    EXPECT_TRUE(left->dragging);
    EXPECT_EQ(l.ends, 0);
    in.Release(1, {120, 130});
    w.Step(1 / 60.0f);
    EXPECT_FALSE(left->dragging);
    EXPECT_EQ(l.ends, 1);
    // Free again: the next press starts a new drag.
    in.Press(4, {50, 50});
    w.Step(1 / 60.0f);
    EXPECT_EQ(l.starts.size(), 2u);
    EXPECT_EQ(left->DragPointer(), 4);
    // Switched off mid-drag, the surface forgets the finger.
    left->GetObject().SetActive(false);
    EXPECT_FALSE(left->dragging);
    in.Release(4, {50, 50});
    w.Step(1 / 60.0f);
    // Still 1 from the earlier release: neither switching the surface off nor lifting finger 4
    // afterwards raises a drag end.
    EXPECT_EQ(l.ends, 1);
}

TEST(TrajectoryPredictor, FallsWithTwoAndAHalfTimesGravity) {
    struct Case { float t; nk::Vec2 v, p0, g, expect; };
    const Case cases[] = {
        {0.0f, {30, 0}, {1, 2}, {0, -9.81f}, {1, 2}},
        {1.0f, {30, 0}, {0, 0}, {0, -10}, {30, -12.5f}},
        {0.5f, {10, 10}, {-5, 3}, {0, -2}, {0, 7.375f}},
    };
    for (const Case& c : cases) {
        const nk::Vec2 p = TrajectoryPredictor::CalculatePosition(c.t, c.v, c.p0, c.g);
        EXPECT_NEAR(p.x, c.expect.x, 1e-4f);
        EXPECT_NEAR(p.y, c.expect.y, 1e-4f);
    }
}

TEST(GuideLineDots, PlacesLengthDotsAndHidesTwenty) {
    nk::World w;
    // A gravity of -4 makes the falling term -5 t², which keeps the expected dots easy to work
    // out.
    w.GetPhysics().SetGravity({0, -4});
    GuideLineDots* g = MakeGuideLineDrawer(w, nullptr);
    ASSERT_EQ(g->dots.size(), 20u);
    w.Step(1 / 60.0f);
    for (auto& d : g->dots) EXPECT_FALSE(d->ActiveSelf());  // a new drawer starts hidden
    g->Draw({3, 4}, {1, 1}, 10, 0.5f, 5);
    EXPECT_TRUE(g->shown);
    for (int i = 0; i < 20; ++i) {
        const auto& dot = g->dots[static_cast<size_t>(i)];
        // Dots 5 to 19 are off because the drawer started hidden, not because Draw switches them
        // off; the shorter line further down shows the difference.
        EXPECT_EQ(dot->ActiveSelf(), i < 5) << i;
        if (i >= 5) continue;
        // Dots lie 0.02 s of flight apart. Dot 4 has t = 0.08, so it sits at x = 1 + 0.24 = 1.24
        // and y = 1 + 0.32 - 0.032 = 1.288.
        const float t = 0.02f * static_cast<float>(i);
        const nk::Vec2 v{3, 4};  // (0.6, 0.8) x 10 x 0.5
        EXPECT_NEAR(dot->Position().x, 1 + v.x * t, 1e-4f);
        EXPECT_NEAR(dot->Position().y, 1 + v.y * t + 0.5f * 2.5f * -4 * t * t, 1e-4f);
    }
    // A longer line later, then a shorter one: dots past the length keep their state.
    g->Draw({1, 0}, {0, 0}, 10, 1, 12);
    g->Draw({1, 0}, {0, 0}, 10, 1, 3);
    EXPECT_TRUE(g->dots[11]->ActiveSelf());
    // Dot 2 is at t = 0.04, and at a speed of 10 that is 0.4 along x.
    EXPECT_NEAR(g->dots[2]->Position().x, 0.4f, 1e-4f);
    g->Hide();
    for (auto& d : g->dots) EXPECT_FALSE(d->ActiveSelf());
    EXPECT_FALSE(g->shown);
}
