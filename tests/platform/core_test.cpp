/*
 * Checks how a world of objects behaves over time: parent and child poses, activation, delayed
 * destruction, coroutine routines, events, tweens, scene loads and the clock. Time moves only when
 * a test calls Step, Frame or EndFrame, so results follow from the number of frames and not from
 * the speed of the machine. A usual test builds a small object tree, attaches a Behaviour that
 * logs or owns a routine, steps a counted number of frames, then compares a log, a counter or a
 * pose. State lives in a local World or Event, so tests share nothing but the helper types and
 * routines. Those helpers write through raw pointers to the test's locals, which must therefore
 * outlive whatever still writes to them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

using namespace nk;

namespace {

// Game time adds up in these float steps, so thirty of them are only about half a second. Tests
// step a little past a deadline or allow a tolerance.
constexpr float kFrame = 1.0f / 60.0f;

void ExpectNear(Vec2 a, Vec2 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

// Records what the world calls, and runs a routine given to it.
class Probe : public Behaviour {
public:
    // Set this after Add and before the first Step: the hooks below write through it with no null
    // check.
    std::vector<std::string>* log = nullptr;
    void Start() override { log->push_back("start"); }
    void Update() override { log->push_back("update"); }
    void OnDestroy() override { log->push_back("destroy"); }
};

// Adds nothing to Behaviour; it only gives a test a component that can own routines.
class Runner : public Behaviour {};

}  // namespace

TEST(Transform, MirroredParentMapsChildPositionsAndKeepsRotationSum) {
    World w;
    Object* body = w.Create("body");
    body->SetPosition({10, 0});
    body->SetLocalScale({-1, 1});
    Object* hand = w.Create("hand", body);
    hand->SetLocalPosition({2, 1});
    hand->SetLocalRotation(30);

    // The parent's scale of -1 turns local x 2 into -2, so x is 10 - 2 = 8, while y stays 1.
    ExpectNear(hand->Position(), {8, 1});
    EXPECT_FLOAT_EQ(hand->Rotation(), 30);
    // The mirrored hand is seen turned the other way.
    EXPECT_NEAR(hand->VisualAngle(), -30, 1e-3);
    // Writing the world pose back gives the same local pose.
    hand->SetPosition(hand->Position());
    // Position and rotation go back through the mirrored parent, so this fails if the setters do
    // not exactly invert what the getters apply.
    hand->SetRotation(hand->Rotation());
    ExpectNear(hand->LocalPosition(), {2, 1});
    EXPECT_NEAR(hand->LocalRotation(), 30, 1e-4);
    // A visual pose round-trips under the mirror.
    hand->SetWorldPose({7, 3}, 45);
    // The angle given to SetWorldPose is the one seen, so it comes back from VisualAngle as 45 and
    // not as -45, mirror or no mirror.
    ExpectNear(hand->Position(), {7, 3});
    EXPECT_NEAR(hand->VisualAngle(), 45, 1e-3);
}

TEST(Transform, ReparentingKeepsWorldPose) {
    World w;
    Object* a = w.Create("a");
    a->SetPosition({3, 4});
    a->SetLocalRotation(90);
    Object* child = w.Create("child", a);
    child->SetLocalPosition({1, 0});
    // The parent's quarter turn carries local (1, 0) to (0, 1), and adding (3, 4) gives (3, 5).
    ExpectNear(child->Position(), {3, 5});

    Object* b = w.Create("b");
    b->SetPosition({-2, 0});
    b->SetLocalScale({2, 2});
    // By default SetParent rewrites the local pose to hold the world pose. Under b the local
    // position has to become ((3 + 2) / 2, 5 / 2) = (2.5, 2.5).
    child->SetParent(b);
    ExpectNear(child->Position(), {3, 5});
    EXPECT_NEAR(child->Rotation(), 90, 1e-4);
    child->SetParent(nullptr);
    ExpectNear(child->Position(), {3, 5});
    // A null parent makes the child a root object; the world still holds it and finds it by name.
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_EQ(w.FindByName("child"), child);
}

// World matrices are kept between changes: a move anywhere up the chain reaches the leaf, and
// the pose version tells a moved subtree from an untouched one.
TEST(Transform, KeptWorldMatricesFollowEveryChangeUpTheChain) {
    World w;
    Object* root = w.Create("root");
    Object* arm = w.Create("arm", root);
    Object* hand = w.Create("hand", arm);
    Object* other = w.Create("other", root);
    arm->SetLocalPosition({1, 0});
    hand->SetLocalPosition({1, 0});
    EXPECT_NEAR(hand->Position().x, 2, 1e-5f);
    // Taken after the first read, so the matrices behind the hand have been worked out once and a
    // later difference can only come from a change.
    const uint32_t handSeen = hand->PoseVersion(), otherSeen = other->PoseVersion();
    EXPECT_NEAR(hand->Position().x, 2, 1e-5f);
    EXPECT_EQ(hand->PoseVersion(), handSeen);  // reading moves nothing

    // The arm stays at (1, 0) and its turn swings the hand's offset from (1, 0) to (0, 1), which
    // puts the hand at (1, 1). The other branch hangs off the root and must keep its version.
    arm->SetLocalRotation(90);
    EXPECT_NEAR(hand->Position().x, 1, 1e-5f);
    EXPECT_NEAR(hand->Position().y, 1, 1e-5f);
    EXPECT_NE(hand->PoseVersion(), handSeen);
    EXPECT_EQ(other->PoseVersion(), otherSeen);

    root->SetLocalScale({-1, 1});  // a mirror at the top flips the whole figure
    root->SetLocalPosition({5, 0});
    // The hand was at x 1 under the root; mirrored and moved it is at 5 - 1 = 4.
    EXPECT_NEAR(hand->Position().x, 4, 1e-5f);
    EXPECT_NE(other->PoseVersion(), otherSeen);

    // Passing false keeps the local pose instead of the world pose. Local (1, 0) under other,
    // which sits at the root's origin, gives 5 - 1 = 4 again.
    hand->SetParent(other, false);  // a new parent means a new chain
    EXPECT_NEAR(hand->Position().x, 4, 1e-5f);
    hand->SetWorldPose({7, 3}, 30);
    EXPECT_NEAR(hand->Position().x, 7, 1e-5f);
    EXPECT_NEAR(hand->VisualAngle(), 30, 1e-3f);
}

TEST(Objects, ActiveInHierarchyFollowsAncestors) {
    World w;
    Object* root = w.Create("root");
    Object* mid = w.Create("mid", root);
    Object* leaf = w.Create("leaf", mid);
    root->SetActive(false);
    // An ancestor being off leaves the leaf's own flag alone, so switching the root on again needs
    // no restoring of flags below it.
    EXPECT_TRUE(leaf->ActiveSelf());
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    root->SetActive(true);
    mid->SetActive(false);
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    // The path is relative to the root and leaves out its name. An inactive object on the way does
    // not stop the search.
    EXPECT_EQ(root->Find("mid/leaf"), leaf);
}

TEST(Objects, DestroyAfterDelayEmptiesHandlesAndRunsHooks) {
    World w;
    std::vector<std::string> log;
    Object* o = w.Create("o");
    auto* p = o->Add<Probe>();
    p->log = &log;
    Handle<Object> ho(o);
    Handle<Probe> hp(p);
    o->Destroy(0.5f);
    // 29 frames are about 0.483 s, one frame short of the 0.5 s delay.
    for (int i = 0; i < 29; ++i) w.Step(kFrame);
    EXPECT_TRUE(ho);
    // Paused time does not bring the destruction closer.
    w.Time().timeScale = 0;
    for (int i = 0; i < 100; ++i) w.Step(kFrame);
    EXPECT_TRUE(ho);
    w.Time().timeScale = 1;
    // This brings the unpaused total to 32 frames, about 0.533 s. The spare frames absorb float
    // rounding around the thirtieth.
    for (int i = 0; i < 3; ++i) w.Step(kFrame);
    EXPECT_FALSE(ho);
    // The handle to the component must empty along with the one to its object, or code holding it
    // would reach freed memory.
    EXPECT_FALSE(hp);
    EXPECT_EQ(log.front(), "start");
    EXPECT_EQ(log.back(), "destroy");
}

TEST(Objects, DestroyIsDeferredToTheEndOfTheFrame) {
    World w;
    Object* o = w.Create("o");
    Handle<Object> h(o);
    o->Destroy();
    EXPECT_TRUE(h);  // still there for the rest of this frame
    EXPECT_TRUE(o->PendingDestroy());
    // The frame is run in its two halves, so that the handle can be checked after the updates and
    // before the pending destruction is carried out.
    w.Frame(kFrame);
    EXPECT_TRUE(h);
    w.EndFrame();
    EXPECT_FALSE(h);
}

TEST(Objects, KeptObjectsSurviveSceneLoads) {
    World w;
    int built = 0;
    w.RegisterScene("a", [&](World& ww) { ww.Create("scene-thing"); built++; });
    w.LoadScene("a");
    Object* keep = w.Create("keep");
    keep->DontDestroyOnLoad();
    // Points at the object from the first load. The second load makes another of the same name, so
    // the handle tells replaced from kept, which a search by name cannot.
    Handle<Object> thing(w.FindByName("scene-thing"));
    auto load = w.LoadSceneAsync("a");
    std::vector<float> progress;
    while (!load->done) {
        w.Step(kFrame);
        progress.push_back(load->progress);
    }
    // At least two readings means the load spreads over more than one frame instead of finishing
    // in the first Step.
    EXPECT_GE(progress.size(), 2u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_FALSE(thing);
    EXPECT_NE(w.FindByName("keep"), nullptr);
    EXPECT_NE(w.FindByName("scene-thing"), nullptr);
    // One build for LoadScene and one for the async load; a third would mean the scene function
    // ran twice for one load.
    EXPECT_EQ(built, 2);
}

namespace {
// The second wait starts when the first resumes, not when it was due, so any lateness adds up.
// With 0.5 s the entries come near 0.5 and 1.0.
Routine Timed(std::vector<double>* at, World* w, double seconds) {
    co_await wait(seconds);
    at->push_back(w->Time().time);
    co_await wait(seconds);
    at->push_back(w->Time().time);
}
// Never ends by itself: it counts physics steps until its owner stops it, is deactivated or goes
// away.
Routine Steps(int* count) {
    for (;;) {
        co_await next_physics_step();
        (*count)++;
    }
}
Routine Inner(std::vector<int>* order) {
    order->push_back(2);
    co_await next_frame();
    order->push_back(3);
}
// Awaiting Inner suspends this routine until Inner has finished, so the numbers come out as 1, 2,
// 3, 4 across the two.
Routine Outer(std::vector<int>* order) {
    order->push_back(1);
    co_await Inner(order);
    order->push_back(4);
}
}  // namespace

TEST(Routines, GameTimeWaitsStandStillWhilePaused) {
    World w;
    auto* r = w.Create("r")->Add<Runner>();
    std::vector<double> at;
    r->StartRoutine(Timed(&at, &w, 0.5));
    for (int i = 0; i < 20; ++i) w.Step(kFrame);
    w.Time().timeScale = 0;
    for (int i = 0; i < 200; ++i) w.Step(kFrame);
    EXPECT_TRUE(at.empty());
    w.Time().timeScale = 1;
    // 20 + 15 unpaused frames are about 0.583 s, past the first deadline and short of the second.
    // Had the 200 paused frames counted, both entries would already be there.
    for (int i = 0; i < 15; ++i) w.Step(kFrame);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_NEAR(at[0], 0.5, kFrame + 1e-6);
    for (int i = 0; i < 40; ++i) w.Step(kFrame);
    ASSERT_EQ(at.size(), 2u);
    // Each of the two waits may end up to a frame late, hence twice the tolerance.
    EXPECT_NEAR(at[1], 1.0, 2 * kFrame + 1e-6);
}

TEST(Routines, PhysicsStepWaitsFollowTheStepLength) {
    World w;
    auto* r = w.Create("r")->Add<Runner>();
    int steps = 0;
    r->StartRoutine(Steps(&steps));
    for (int i = 0; i < 60; ++i) w.Step(kFrame);
    EXPECT_EQ(steps, 60);
    // Slow motion: half speed and a step of 1/120 s still gives one step per frame.
    w.Time().timeScale = 0.5f;
    // At half speed a 1/60 s frame adds 1/120 s of game time, exactly one step of this length.
    // Changing the scale alone would leave about one step every second frame.
    w.Time().fixedDeltaTime = 1.0f / 120.0f;
    for (int i = 0; i < 60; ++i) w.Step(kFrame);
    EXPECT_NEAR(steps, 120, 1);
}

TEST(Routines, NestedRoutinesRunInOrderAndDieWithTheirObject) {
    World w;
    Object* o = w.Create("o");
    auto* r = o->Add<Runner>();
    std::vector<int> order;
    r->StartRoutine(Outer(&order));
    // StartRoutine runs the body at once up to its first real wait, so 1 and 2 are there before
    // any Step.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    w.Step(kFrame);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));

    int steps = 0;
    RoutineId id = r->StartRoutine(Steps(&steps));
    w.Step(kFrame);
    EXPECT_TRUE(r->IsRoutineRunning(id));
    o->SetActive(false);
    EXPECT_FALSE(r->IsRoutineRunning(id));
    // Deactivating ends the routine for good; switching the object on again does not revive it, so
    // the count stays at 1.
    o->SetActive(true);
    w.Step(kFrame);
    EXPECT_EQ(steps, 1);
    // A routine does not start on an inactive object.
    o->SetActive(false);
    // An id of 0 means that nothing was started, and the count below shows that no stopped or
    // refused routine is still held.
    EXPECT_EQ(r->StartRoutine(Steps(&steps)), 0u);
    EXPECT_EQ(w.Routines().Count(), 0u);
}

namespace {
// The co_return makes this a coroutine although it never waits, which covers awaiting a routine
// that is already finished.
Routine Instant(int* count) {
    (*count)++;
    co_return;
}
// The name is taken by value so that the coroutine frame holds its own copy; a reference to the
// caller's temporary would dangle after the first wait.
Routine Deepest(std::vector<std::string>* log, std::string name) {
    log->push_back(name + " deepest");
    co_await next_frame();
    log->push_back(name + " deepest again");
}
Routine Middle(std::vector<std::string>* log, std::string name) {
    int n = 0;
    co_await Instant(&n);  // ends without waiting: the middle goes straight on
    log->push_back(name + " middle " + std::to_string(n));
    co_await Deepest(log, name);
    log->push_back(name + " middle done");
}
// Stacks three levels of awaiting, then waits for a later point in the same frame, so the log
// shows both the hand-back order and the frame's phases.
Routine Top(std::vector<std::string>* log, std::string name) {
    co_await Middle(log, name);
    log->push_back(name + " top done");
    co_await end_of_frame();
    log->push_back(name + " end of frame");
}
Routine ManyInstants(int* count, int times) {
    for (int i = 0; i < times; ++i) co_await Instant(count);
}
}  // namespace

TEST(Routines, AwaitedRoutinesHandBackInStartOrderAndKeepTheStackFlat) {
    World w;
    auto* r = w.Create("r")->Add<Runner>();
    std::vector<std::string> log;
    r->StartRoutine(Top(&log, "a"));
    r->StartRoutine(Top(&log, "b"));
    EXPECT_EQ(log, (std::vector<std::string>{"a middle 1", "a deepest", "b middle 1", "b deepest"}));
    // One Step resumes a's whole chain up to its end-of-frame wait, then b's, and only then runs
    // both end-of-frame parts.
    w.Step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"a middle 1", "a deepest", "b middle 1", "b deepest",
                                             "a deepest again", "a middle done", "a top done",
                                             "b deepest again", "b middle done", "b top done",
                                             "a end of frame", "b end of frame"}));
    EXPECT_EQ(w.Routines().Count(), 0u);
    // Each awaited routine that ends at once hands control back through the scheduler, never a
    // call deeper: a long loop of them must not grow the stack.
    int count = 0;
    // All million rounds run inside StartRoutine, since nothing in them waits for a frame.
    r->StartRoutine(ManyInstants(&count, 1000000));
    EXPECT_EQ(count, 1000000);
    EXPECT_EQ(w.Routines().Count(), 0u);
}

namespace {
// Stops its own owner's routines while it is running, when freeing the coroutine frame at once
// would destroy the locals still in use.
Routine StopSelf(Runner* self, int* after) {
    co_await next_frame();
    self->StopAllRoutines();
    (*after)++;  // still runs: the frame is destroyed only when it next suspends
    co_await next_frame();
    (*after)++;
}
}  // namespace

TEST(Routines, ARoutineMayStopItself) {
    World w;
    auto* r = w.Create("r")->Add<Runner>();
    int after = 0;
    r->StartRoutine(StopSelf(r, &after));
    // More frames than the routine has waits, so a second increment would show if it were resumed
    // after the stop.
    for (int i = 0; i < 5; ++i) w.Step(kFrame);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(w.Routines().Count(), 0u);
}

TEST(Events, HandlersMayUnsubscribeAndSubscribeWhileRunning) {
    Event<int> e;
    std::vector<std::string> calls;
    Subscription second = 0;
    e.Subscribe([&](int v) {
        calls.push_back("a" + std::to_string(v));
        // Runs on the second Invoke too, when that id is already gone, so unsubscribing twice must
        // do no harm.
        e.Unsubscribe(second);  // removes a later handler before it runs
        e.Subscribe([&](int x) { calls.push_back("late" + std::to_string(x)); });
    });
    second = e.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    e.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
    calls.clear();
    e.Invoke(2);
    // A handler added during a call waits for the next one. The second Invoke adds another late
    // handler, but only the one from the first runs, giving a single late2.
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "late2"}));
}

TEST(Events, AHandlerMayDestroyTheEventsOwner) {
    auto owner = std::make_unique<Event<>>();
    int after = 0;
    // Destroys the event in the middle of its own Invoke. The second handler still runs, so Invoke
    // must not touch the event's members after calling a handler.
    owner->Subscribe([&] { owner.reset(); });
    owner->Subscribe([&] { after++; });
    owner->Invoke();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(after, 1);
}

TEST(Tweens, PingPongBouncesAndOnceFinishes) {
    World w;
    Object* o = w.Create("o");
    Tween* t = TweenPosition(*o, {0, 0}, {10, 0}, 1.0f, TweenStyle::PingPong);
    struct Case { int frames; float x; };
    // 60 frames a second, one second a leg: 0.5 s out, 1.5 s back to half, 2 s home.
    const Case cases[] = {{30, 5}, {60, 10}, {90, 5}, {120, 0}, {150, 5}};
    int done = 0;
    for (const Case& c : cases) {
        // The frame counts are totals from the start and not gaps, so the cases have to stay in
        // rising order.
        while (done < c.frames) { w.Step(kFrame); done++; }
        EXPECT_NEAR(o->LocalPosition().x, c.x, 0.05f) << "after " << c.frames << " frames";
    }
    (void)t;

    Object* p = w.Create("p");
    // Half a second is 30 frames, so the 60 stepped below also show that a finished tween holds
    // its end value and reports only once.
    Tween* once = TweenRotation(*p, 0, 90, 0.5f);
    int finished = 0;
    once->onFinished = [&] { finished++; };
    for (int i = 0; i < 60; ++i) w.Step(kFrame);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(p->LocalRotation(), 90);
    // Plays the finished tween from 90 back to 0, and arriving there calls onFinished a second
    // time.
    once->PlayReverse();
    for (int i = 0; i < 60; ++i) w.Step(kFrame);
    EXPECT_FLOAT_EQ(p->LocalRotation(), 0);
    EXPECT_EQ(finished, 2);
}

TEST(Clock, CatchUpIsCappedAndLongFramesAreClamped) {
    World w;
    auto* r = w.Create("r")->Add<Runner>();
    int steps = 0;
    r->StartRoutine(Steps(&steps));
    w.Step(5.0f);  // a hitch of five seconds
    EXPECT_LE(steps, w.Time().maxStepsPerFrame);
    // The clock starts at 0, so after one clamped frame it reads exactly the longest frame
    // allowed; the rest of the five seconds is dropped, not caught up later.
    EXPECT_NEAR(w.Time().time, w.Time().maxFrameTime, 1e-6);
}

TEST(Transform, LeavingAMirroredFigureKeepsTheLook) {
    World w;
    Object* body = w.Create("body");
    body->SetPosition({4, 1});
    body->SetLocalScale({-1, 1});
    Object* arrow = w.Create("arrow", body);
    arrow->SetLocalPosition({1, 0});
    arrow->SetLocalRotation(10);
    Affine before = arrow->WorldMatrix();
    float look = arrow->VisualAngle();

    // With the mirrored parent gone, the arrow has to carry the flip in its own local pose, as
    // rotation and position alone cannot mirror it.
    arrow->SetParent(nullptr);
    Affine after = arrow->WorldMatrix();
    EXPECT_NEAR(arrow->VisualAngle(), look, 1e-3);
    for (auto [x, y] : {std::pair{1.0f, 0.0f}, {0.0f, 1.0f}, {2.0f, -1.0f}}) {
        ExpectNear(after.Apply({x, y}), before.Apply({x, y}));
    }
    // And back into a mirrored figure again.
    arrow->SetParent(body);
    ExpectNear(arrow->LocalPosition(), {1, 0});
    EXPECT_NEAR(arrow->LocalRotation(), 10, 1e-3);
    // The flip taken on when leaving must cancel out on return; a scale of -1 here would mean it
    // had been applied twice.
    EXPECT_NEAR(arrow->LocalScale().x, 1, 1e-4);
}

TEST(Objects, AComponentRemovedThenDestroyedWithItsObjectIsDetachedOnce) {
    // Both ways of destroying the object are tried, as each meets a component whose removal was
    // already asked for.
    for (bool immediate : {false, true}) {
        World w;
        std::vector<std::string> log;
        Object* o = w.Create("o");
        auto* p = o->Add<Probe>();
        p->log = &log;
        // Lets Start run first, so the component is in full use when it is removed.
        w.Step(kFrame);
        o->RemoveComponent(p);
        if (immediate) w.DestroyImmediate(o);
        else o->Destroy();
        w.Step(kFrame);
        EXPECT_EQ(std::count(log.begin(), log.end(), "destroy"), 1) << (immediate ? "immediate" : "deferred");
    }
}

namespace {
// Enters itself in the world's registry on attach and leaves on detach. The type key must be the
// same in both calls and match the type asked for in Registered.
class Listed : public Component {
protected:
    void OnAttach() override { GetWorld().Register(typeid(Listed), this); }
    void OnDetach() override { GetWorld().Unregister(typeid(Listed), this); }
};
}  // namespace

TEST(Objects, RegisteredComponentsSkipInactiveObjectsAndLeaveWhenDestroyed) {
    World w;
    Object* a = w.Create("a");
    Object* b = w.Create("b", a);
    Object* c = w.Create("c");
    Listed* la = a->Add<Listed>();
    Listed* lb = b->Add<Listed>();
    Listed* lc = c->Add<Listed>();
    EXPECT_EQ(w.Registered<Listed>(), (std::vector<Listed*>{la, lb, lc}));
    a->SetActive(false);
    // Switching off a hides b as well, being its child, and leaves c. Once a is on again both are
    // listed without registering anew.
    EXPECT_EQ(w.Registered<Listed>(), (std::vector<Listed*>{lc}));
    a->SetActive(true);
    b->Destroy();
    c->RemoveComponent(lc);
    // One frame carries out both the destruction of b and the removal from c, whose object itself
    // lives on.
    w.Step(kFrame);
    EXPECT_EQ(w.Registered<Listed>(), (std::vector<Listed*>{la}));
}

namespace {
// Holds the pointer it is given, and hears when it is taken away.
struct HeldPointer : PointerReceiver {
    bool cancelled = false;
    // Returning true claims the pointer, which makes this receiver the one to be told when the
    // pointer is taken away.
    bool OnPointerPress(int, Vec2) override { return true; }
    void OnPointerCancel(int) override { cancelled = true; }
};
}  // namespace

TEST(Scenes, AFreshSceneRestartsTheClockKeepsWhatWaitsAndForgetsHeldPointers) {
    World w;
    int built = 0;
    w.RegisterScene("a", [&](World&) { built++; });
    Object* keep = w.Create("keep");
    keep->DontDestroyOnLoad();
    std::vector<double> at;
    keep->Add<Runner>()->StartRoutine(Timed(&at, &w, 2.0));
    Object* later = w.Create("later");
    later->DontDestroyOnLoad();
    Handle<Object> goes(later);
    later->Destroy(3.0f);
    HeldPointer held;
    w.GetInput().AddReceiver(&held);
    // These 89 frames and the one after the presses make 90, or 1.5 s. That leaves 0.5 s of the
    // routine's wait and 1.5 s of the delayed destruction.
    for (int i = 0; i < 89; ++i) w.Step(kFrame);
    w.GetInput().Press(0, {10, 10});
    w.GetInput().KeyPress(Key::Space);
    w.Step(kFrame);
    w.Time().timeScale = 0.5f;
    ASSERT_TRUE(w.GetInput().IsPointerDown(0));
    const double ran = w.Time().time;  // 1.5 s

    // Builds the scene before returning, unlike the async load, so the checks below need no Step
    // first.
    w.LoadSceneAfresh("a");
    EXPECT_EQ(built, 1);
    EXPECT_EQ(w.Time().time, 0.0);
    EXPECT_EQ(w.Time().accumulator, 0.0);
    EXPECT_EQ(w.Time().timeScale, 1.0f);
    EXPECT_FALSE(w.GetInput().IsPointerDown(0));
    EXPECT_TRUE(held.cancelled);
    w.Step(kFrame);
    // The key went down before the load, and the new scene must not see it as its own input.
    EXPECT_FALSE(w.GetInput().KeyDown(Key::Space));
    // What waited keeps what it had left: the wait of 2 s half a second on, the destruction 1.5 s.
    for (int i = 0; i < 40; ++i) w.Step(kFrame);
    // 41 frames on the new clock are about 0.683 s: past the 0.5 s left of the first wait, and
    // short of the 1.5 s left for the destruction.
    ASSERT_EQ(at.size(), 1u);
    EXPECT_NEAR(at[0], 2.0 - ran, kFrame + 1e-6);
    EXPECT_TRUE(goes);
    for (int i = 0; i < 60; ++i) w.Step(kFrame);
    // 101 frames are about 1.683 s, now past the 1.5 s that were left.
    EXPECT_FALSE(goes);
    // The receiver is declared after the world and dies before it, so it is taken out while both
    // still exist.
    w.GetInput().RemoveReceiver(&held);
}
