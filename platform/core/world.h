#pragma once
// The world: every live object, the clock, the routine scheduler, physics, input and scenes.
//
// One frame (World::Frame), in order:
//   In:  the real seconds since the last frame (a fixed 1/60 in headless runs).
//   1. The frame time is clamped to maxFrameTime and scaled by timeScale into the accumulator.
//   2. While the accumulator holds a whole step (and at most maxStepsPerFrame times):
//        pending Starts; FixedUpdate of every live behaviour; physics step (kinematic bodies take
//        their transforms, the world steps, dynamic bodies write their transforms); contacts that
//        began are delivered (OnContactBegin) to the behaviours of both objects; routines waiting
//        for a physics step resume. The accumulator keeps what is left (dropped past the cap).
//   3. Game time advances; pending Starts; Update of every live behaviour; routines waiting for a
//      frame or a time resume; LateUpdate; objects whose delayed destruction is due are marked.
//   4. The frame is drawn by whoever drives the world (the engine), then routines waiting for the
//      end of the frame resume (EndFrame).
//   5. Objects marked for destruction are destroyed (OnDestroy, routines stopped, handles empty),
//      removed components go, and a pending scene load advances.
//   Out: updated transforms, events raised by behaviours, and drawing state for the renderer.
// Behaviours added during a pass start in the next pass; objects destroyed during a pass receive
// no more hooks or contacts from then on.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/clock.h"
#include "platform/core/object.h"
#include "platform/core/scheduler.h"

namespace nk {

class Physics;
class Input;

// A scene load in progress: progress runs from 0 to 1 over several frames.
struct SceneLoad {
    std::string name;
    float progress = 0;
    bool done = false;
    int stage = 0;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Objects ---
    Object* Create(std::string name, Object* parent = nullptr);
    [[nodiscard]] const std::vector<std::unique_ptr<Object>>& Roots() const noexcept { return roots_; }
    // The single component of a type among live, active objects (or nullptr).
    template <class T>
    [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& r : roots_)
            if (auto* t = r->GetInChildren<T>(includeInactive); t && !r->PendingDestroy()) return t;
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& r : roots_) r->GetAllInChildren(out, includeInactive);
        if (!includeInactive) std::erase_if(out, [](T* t) { return !t->GetObject().ActiveInHierarchy(); });
        return out;
    }
    [[nodiscard]] Object* FindByName(const std::string& name) const;

    // Systems that visit every component of one kind each frame (particles, drawing) keep them
    // here in attach order instead of walking the whole tree: the component registers itself
    // when attached and leaves when detached.
    void Register(std::type_index kind, Component* c) { registry_[kind].push_back(c); }
    void Unregister(std::type_index kind, Component* c) {
        auto it = registry_.find(kind);
        if (it != registry_.end()) std::erase(it->second, c);
    }
    // The registered components of a kind on objects active in the hierarchy, in attach order.
    template <class T>
    [[nodiscard]] std::vector<T*> Registered() const {
        std::vector<T*> out;
        auto it = registry_.find(std::type_index(typeid(T)));
        if (it == registry_.end()) return out;
        out.reserve(it->second.size());
        for (Component* c : it->second)
            if (c->GetObject().ActiveInHierarchy()) out.push_back(static_cast<T*>(c));
        return out;
    }
    // Destroys an object and its subtree right away (tools and scene loading; the game uses Destroy).
    void DestroyImmediate(Object* o);

    // --- Loop ---
    void Frame(float realDelta);  // steps 1-3 of the frame contract
    void EndFrame();              // steps 4-5, after drawing
    void Step(float realDelta) { Frame(realDelta); EndFrame(); }

    // Game time starts again from 0 with nothing left to simulate, as in a world just made;
    // waits and delayed destructions keep how long they have left.
    void RestartClock();
    [[nodiscard]] Clock& Time() noexcept { return clock_; }
    [[nodiscard]] const Clock& Time() const noexcept { return clock_; }
    [[nodiscard]] Scheduler& Routines() noexcept { return scheduler_; }
    [[nodiscard]] Physics& GetPhysics() noexcept { return *physics_; }
    [[nodiscard]] Input& GetInput() noexcept { return *input_; }

    // --- Scenes ---
    using SceneBuilder = std::function<void(World&)>;
    void RegisterScene(const std::string& name, SceneBuilder builder);
    [[nodiscard]] bool HasScene(const std::string& name) const { return scenes_.count(name) != 0; }
    // Starts loading a scene over the next frames; the returned record shows progress.
    std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);
    // Replaces the scene at once.
    void LoadScene(const std::string& name);
    // Replaces the scene at once as in a world just made, whatever this one did before: a new
    // physics world (when no kept object holds a body), game time from 0 at its normal pace with
    // nothing left to simulate, no finger or key held. The same scene opened so on two devices
    // and fed the same inputs runs the same.
    void LoadSceneAfresh(const std::string& name);
    [[nodiscard]] const std::string& CurrentScene() const noexcept { return currentScene_; }
    [[nodiscard]] const std::shared_ptr<SceneLoad>& PendingLoad() const noexcept { return pendingLoad_; }

    // What the game keeps with this world and hands to its objects through it, as a physics
    // world carries its listener: one object of each type, made empty on first use and kept
    // until the world goes. Two worlds (two duels on two threads) never share one.
    template <class T>
    [[nodiscard]] T& Context() {
        std::shared_ptr<void>& slot = contexts_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    // The same object, held weakly: it expires with the world, so what outlives the world (the
    // game's tables) can tell.
    template <class T>
    [[nodiscard]] std::weak_ptr<T> WeakContext() {
        (void)Context<T>();
        return std::static_pointer_cast<T>(contexts_[std::type_index(typeid(T))]);
    }

    // Singletons of the game register here so every later copy can tell it is one.
    // Returns false when another live instance of the key already exists.
    bool ClaimSingleton(std::type_index key, Component* c);

    // Internal: called by objects and components.
    void MarkDestroy(Object* o, float delay);
    void OnComponentAttached(Component* c);
    void MarkComponentRemoved(Component* c);
    void OnRootAdded(std::unique_ptr<Object> o);
    std::unique_ptr<Object> TakeRoot(Object* o);

private:
    template <class F>
    void for_each_behaviour(F&& f);
    // Runs a hook; a store write that failed inside it ends the hook, is reported to the player and
    // the frame goes on (what had been committed before stays).
    template <class F>
    static void guard_store(F&& f);
    void run_starts();
    void fixed_step();
    void flush_destroys();
    void destroy_now(Object* o);
    void advance_scene_load();
    void replace_scene(const std::string& name);
    void clear_scene();
    void build_scene(const std::string& name);

    Clock clock_;
    // Declared before the objects, so an object going with the world still finds its context.
    std::unordered_map<std::type_index, std::shared_ptr<void>> contexts_;
    Scheduler scheduler_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Input> input_;
    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<Handle<Behaviour>> behaviours_;     // update order: attach order
    std::vector<Handle<Behaviour>> pendingStarts_;
    std::vector<Handle<Behaviour>> startPass_;  // the list a start pass walks (kept for its capacity)
    std::vector<Handle<Object>> destroyQueue_;
    std::vector<std::pair<double, Handle<Object>>> delayedDestroys_;
    std::vector<Handle<Component>> removedComponents_;
    std::map<std::string, SceneBuilder> scenes_;
    std::string currentScene_;
    std::shared_ptr<SceneLoad> pendingLoad_;
    std::unordered_map<std::type_index, Handle<Component>> singletons_;
    std::unordered_map<std::type_index, std::vector<Component*>> registry_;
    bool destroying_ = false;
};

}  // namespace nk
