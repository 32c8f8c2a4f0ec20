/*
 * Drives one world: it owns the object tree, advances the clock, runs the behaviour hooks in
 * attach order and swaps scenes. Frame does the fixed steps and the update phases; EndFrame,
 * called after it, frees what was marked and moves a pending scene load on. Marking and freeing
 * are kept apart, so a hook can ask for an object's destruction while the behaviours are being
 * walked. The behaviour lists hold handles that turn empty when a life flag is cleared, which lets
 * passes skip dead entries and leaves their removal to later sweeps.
 */
#include "platform/core/world.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/store/settings_store.h"

namespace nk {

World::World() : scheduler_(*this) {
    physics_ = std::make_unique<Physics>(*this);
    input_ = std::make_unique<Input>();
}

// Done in the body because members declared after roots_, such as registry_, are destroyed before
// it, and a detaching component may still need them.
World::~World() {
    // Tear everything down with the usual hooks so components release what they hold.
    destroying_ = true;
    while (!roots_.empty()) DestroyImmediate(roots_.back().get());
}

Object* World::Create(std::string name, Object* parent) {
    auto o = std::make_unique<Object>(*this, std::move(name));
    Object* raw = o.get();
    if (parent) {
        raw->parent_ = parent;
        raw->active_in_hierarchy_ = parent->active_in_hierarchy_;
        parent->children_.push_back(std::move(o));
    } else {
        roots_.push_back(std::move(o));
    }
    return raw;
}

void World::OnRootAdded(std::unique_ptr<Object> o) { roots_.push_back(std::move(o)); }

std::unique_ptr<Object> World::TakeRoot(Object* o) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [o](auto& r) { return r.get() == o; });
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

Object* World::FindByName(const std::string& name) const {
    for (auto& r : roots_) {
        if (r->name == name && !r->PendingDestroy()) return r.get();
        if (auto* f = r->Find(name)) return f;
    }
    return nullptr;
}

void World::OnComponentAttached(Component* c) {
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        // Start waits for run_starts, so whoever adds the behaviour can still set its fields
        // first.
        behaviours_.emplace_back(b);
        pendingStarts_.emplace_back(b);
    }
}

void World::MarkComponentRemoved(Component* c) {
    if (c->removed_) return;
    bool wasActive = c->IsActiveAndEnabled();
    c->removed_ = true;
    if (wasActive) c->OnActivityChanged(false);
    removedComponents_.emplace_back(c);
}

void World::MarkDestroy(Object* o, float delay) {
    if (!o || o->pending_destroy_) return;
    if (delay > 0) {
        // The deadline is in game time: at time 10 a delay of 2 is due at 12, and the wait stands
        // still at time scale 0. Until then the object is not marked.
        delayedDestroys_.push_back({clock_.time + delay, Handle<Object>(o)});
        return;
    }
    o->pending_destroy_ = true;
    destroyQueue_.emplace_back(o);
}

bool World::ClaimSingleton(std::type_index key, Component* c) {
    auto it = singletons_.find(key);
    if (it != singletons_.end() && it->second && it->second.get() != c) return false;
    singletons_[key] = Handle<Component>(c);
    return true;
}

template <class F>
void World::guard_store(F&& f) {
    try {
        f();
    } catch (const StoreError& e) {
        report_store_failure(e);
    }
}

template <class F>
void World::for_each_behaviour(F&& f) {
    // Behaviours attached during the pass wait for the next one; destroyed ones are skipped.
    size_t n = behaviours_.size();
    // Indexed because a hook that attaches a behaviour may make the vector reallocate, which would
    // invalidate iterators.
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i].get();
        if (!b || !b->started_ || !b->IsActiveAndEnabled()) continue;
        guard_store([&] { f(*b); });
    }
}

void World::run_starts() {
    // Start runs once, before the first update of an active, enabled behaviour; ones that are
    // inactive keep waiting, in their places. A pass that would start nothing is not made, so
    // the hidden screens' waiting behaviours cost one look each, not a new list twice a frame.
    auto startable = [](const Handle<Behaviour>& h) { return h && !h->started_ && h->IsActiveAndEnabled(); };
    // A Start may attach behaviours that have a Start of their own; four passes bound such a
    // chain, and the rest wait for the next call.
    for (size_t pass = 0; pass < 4 && !pendingStarts_.empty(); ++pass) {
        if (std::none_of(pendingStarts_.begin(), pendingStarts_.end(), startable)) break;
        std::swap(startPass_, pendingStarts_);
        pendingStarts_.clear();
        for (auto& h : startPass_) {
            Behaviour* b = h.get();
            if (!b || b->started_) continue;
            if (!b->IsActiveAndEnabled()) {
                pendingStarts_.push_back(std::move(h));
                continue;
            }
            // Set before the call, so a Start cut short by a StoreError is not run again.
            b->started_ = true;
            guard_store([&] { b->Start(); });
        }
        startPass_.clear();
        // Keep only inactive ones for later; new ones added by Start run in the next pass.
    }
    // Gone behaviours are skipped by every pass and swept out where objects are destroyed.
}

void World::fixed_step() {
    run_starts();
    clock_.inFixedStep = true;
    float savedDelta = clock_.deltaTime;
    // FixedUpdate code that reads deltaTime gets the step length. Game time itself is not advanced
    // here, so the steps of one frame share the same time.
    clock_.deltaTime = clock_.fixedDeltaTime;
    for_each_behaviour([](Behaviour& b) { b.FixedUpdate(); });
    physics_->Step(clock_.fixedDeltaTime);
    clock_.stepCount++;
    guard_store([&] { physics_->DeliverContacts(); });
    scheduler_.RunPhysicsStep();
    clock_.deltaTime = savedDelta;
    clock_.inFixedStep = false;
}

void World::Frame(float realDelta) {
    input_->BeginFrame();
    float dt = std::clamp(realDelta, 0.0f, clock_.maxFrameTime);
    clock_.unscaledDeltaTime = dt;
    clock_.realTime += dt;
    float scaled = dt * clock_.timeScale;
    clock_.accumulator += scaled;

    int steps = 0;
    // The tolerance lets a step run when rounding left the accumulator a hair short: 0.01999995
    // counts as a step of 0.02, and the tiny negative rest is set to 0 below.
    while (clock_.fixedDeltaTime > 0 && clock_.accumulator >= clock_.fixedDeltaTime - 1e-7 &&
           steps < clock_.maxStepsPerFrame) {
        fixed_step();
        clock_.accumulator -= clock_.fixedDeltaTime;
        steps++;
    }
    // With steps of 0.02 and a cap of 5, 0.15 leaves 0.05 after five steps, which is dropped; a
    // rest of 0.01 would be kept.
    if (steps == clock_.maxStepsPerFrame && clock_.accumulator > clock_.fixedDeltaTime)
        clock_.accumulator = 0;  // too far behind: drop the rest rather than spiral
    if (clock_.accumulator < 0) clock_.accumulator = 0;

    clock_.time += scaled;
    clock_.deltaTime = scaled;
    clock_.frameCount++;

    run_starts();
    guard_store([&] { input_->Dispatch(); });
    for_each_behaviour([](Behaviour& b) { b.Update(); });
    scheduler_.RunFrame();
    for_each_behaviour([](Behaviour& b) { b.LateUpdate(); });

    for (auto& [when, h] : delayedDestroys_)
        if (h && when <= clock_.time) MarkDestroy(h.get(), 0);
    std::erase_if(delayedDestroys_, [](auto& d) { return !d.second || d.second->pending_destroy_; });
}

void World::EndFrame() {
    scheduler_.RunEndOfFrame();
    flush_destroys();
    advance_scene_load();
}

void World::flush_destroys() {
    // Destroying may queue more (a behaviour's OnDestroy destroys another object): loop until quiet.
    for (int guard = 0; guard < 16 && (!destroyQueue_.empty() || !removedComponents_.empty()); ++guard) {
        // The queue is taken out whole, so hooks that mark more objects fill a fresh one for the
        // next round; what is left after 16 rounds waits for the next frame.
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& h : queue)
            if (Object* o = h.get()) destroy_now(o);
        auto removed = std::move(removedComponents_);
        removedComponents_.clear();
        for (auto& h : removed) {
            Component* c = h.get();
            if (!c) continue;
            Object& o = c->GetObject();
            if (!c->detached_) {
                c->detached_ = true;
                c->OnDetach();
            }
            c->life_->alive = false;
            std::erase_if(o.components_, [c](auto& p) { return p.get() == c; });
        }
    }
    std::erase_if(behaviours_, [](auto& h) { return !h; });
    std::erase_if(pendingStarts_, [](auto& h) { return !h || h->started_; });
}

void World::DestroyImmediate(Object* o) {
    if (!o) return;
    o->pending_destroy_ = true;
    destroy_now(o);
}

void World::destroy_now(Object* o) {
    // Children go first, so a parent's OnDestroy still sees a consistent tree above it.
    std::vector<Object*> order;
    // Parents enter the order before their children, so the reverse walk takes children first: A
    // with children B and C, and D under C, is listed A, C, D, B and torn down B, D, C, A.
    std::vector<Object*> stack{o};
    while (!stack.empty()) {
        Object* cur = stack.back();
        stack.pop_back();
        order.push_back(cur);
        cur->pending_destroy_ = true;
        for (auto& ch : cur->children_) stack.push_back(ch.get());
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Object* cur = *it;
        // A component removed earlier this frame still gets its OnDetach here, exactly once.
        for (size_t i = 0; i < cur->components_.size(); ++i) {
            Component* c = cur->components_[i].get();
            c->removed_ = true;
            if (c->detached_) continue;
            c->detached_ = true;
            c->OnDetach();
        }
        // Cleared only after the OnDetach calls of this object, so its components can still reach
        // each other through handles in that hook.
        for (auto& c : cur->components_) c->life_->alive = false;
        cur->life_->alive = false;
    }
    // Free the subtree by releasing its owner.
    if (Object* p = o->parent_) {
        std::erase_if(p->children_, [o](auto& c) { return c.get() == o; });
    } else {
        std::erase_if(roots_, [o](auto& r) { return r.get() == o; });
    }
}

void World::RestartClock() {
    // A destruction due at 103 when the clock reads 100 becomes due at 3, still three seconds
    // away. realTime and the frame and step counts run on.
    const double was = clock_.time;
    scheduler_.MoveGameTimeBack(was);
    for (auto& d : delayedDestroys_) d.first -= was;
    clock_.time = 0;
    clock_.accumulator = 0;
}

void World::RegisterScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

std::shared_ptr<SceneLoad> World::LoadSceneAsync(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    load->name = name;
    if (!HasScene(name)) {
        log_error("no scene named \"" + name + "\"");
        // Marked as done, so a caller waiting on the record does not wait forever.
        load->done = true;
        load->progress = 1;
        return load;
    }
    pendingLoad_ = load;
    return load;
}

void World::advance_scene_load() {
    if (!pendingLoad_) return;
    // Spread over frames so a loading panel can show progress: prepare, build, activate.
    auto load = pendingLoad_;
    switch (load->stage++) {
        case 0: load->progress = 0.3f; break;
        case 1: load->progress = 0.6f; break;
        default:
            // Cleared before the scene is replaced, so a load requested by the scene builder
            // survives.
            pendingLoad_.reset();
            replace_scene(load->name);
            load->progress = 1.0f;
            load->done = true;
            break;
    }
}

void World::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        log_error("no scene named \"" + name + "\"");
        return;
    }
    replace_scene(name);
}

void World::LoadSceneAfresh(const std::string& name) {
    if (!HasScene(name)) {
        log_error("no scene named \"" + name + "\"");
        return;
    }
    // The order matters: the old objects go first, since a body they hold would keep the physics
    // world from being renewed, and the clock and input are reset before the builder runs.
    clear_scene();
    if (!physics_->Renew()) log_warning("a kept object holds a body: the new scene shares the physics world");
    clock_.timeScale = 1;
    RestartClock();
    input_->Forget();
    build_scene(name);
}

void World::clear_scene() {
    // Collected first because DestroyImmediate erases from roots_ while it works.
    std::vector<Object*> doomed;
    for (auto& r : roots_)
        if (!r->persistent_) doomed.push_back(r.get());
    for (Object* o : doomed) DestroyImmediate(o);
    std::erase_if(delayedDestroys_, [](auto& d) { return !d.second; });
    std::erase_if(behaviours_, [](auto& h) { return !h; });
}

void World::replace_scene(const std::string& name) {
    clear_scene();
    build_scene(name);
}

void World::build_scene(const std::string& name) {
    // Callers have checked the name already; for an unknown one scenes_[name] would insert an
    // empty builder, and calling that throws.
    currentScene_ = name;
    auto builder = scenes_[name];  // a copy: the builder may register scenes
    builder(*this);
}

}  // namespace nk
