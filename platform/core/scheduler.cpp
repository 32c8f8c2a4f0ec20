#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/behaviour.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/store/settings_store.h"

namespace nk {

void Routine::hand_over(RoutineEntry* entry, coro::coroutine_handle<> next) noexcept {
    // A routine always runs under its entry; without one (never started by a scheduler) the
    // next coroutine simply runs inside this call.
    if (entry) entry->next = next;
    else next.resume();
}

void Routine::promise_type::FinalAwaiter::await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        hand_over(p.entry, p.continuation);  // back into the routine that awaited this one
        return;
    }
    if (p.entry) p.entry->scheduler->Finished(*p.entry);
}

void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const StoreError& e) {
        report_store_failure(e);  // the routine stops here: what it was saving is not half-kept
    } catch (const std::exception& e) {
        log_error(std::string("routine failed: ") + e.what());
    } catch (...) {
        log_error("routine failed with an unknown exception");
    }
}

void WaitAwaiter::await_suspend(coro::coroutine_handle<Routine::promise_type> h) noexcept {
    RoutineEntry* e = h.promise().entry;
    if (e) e->scheduler->Suspend(*e, kind, seconds, h);
}

Scheduler::~Scheduler() {
    for (auto& e : entries_)
        if (e->root) e->root.destroy();
}

RoutineId Scheduler::Start(Behaviour& owner, Routine r) {
    if (!r.valid()) return 0;
    auto e = std::make_unique<RoutineEntry>();
    e->id = ++nextId_;
    e->scheduler = this;
    e->owner = &owner;
    e->ownerLife = owner.life_token();
    e->root = r.release();
    e->root.promise().entry = e.get();
    e->resumePoint = e->root;
    RoutineEntry& ref = *e;
    RoutineId id = e->id;
    entries_.push_back(std::move(e));
    resume(ref);  // runs until its first wait
    collect();
    return id;
}

void Scheduler::MoveGameTimeBack(double seconds) {
    for (auto& e : entries_)
        if (e->kind == WaitKind::GameTime) e->wakeTime -= seconds;
}

void Scheduler::Suspend(RoutineEntry& e, WaitKind kind, double seconds, coro::coroutine_handle<> at) {
    const Clock& c = world_.Time();
    e.kind = kind;
    e.resumePoint = at;
    e.suspendedFrame = c.frameCount;
    e.suspendedStep = c.stepCount;
    if (kind == WaitKind::GameTime) e.wakeTime = c.time + seconds;
    if (kind == WaitKind::RealTime) e.wakeTime = c.realTime + seconds;
}

void Scheduler::Finished(RoutineEntry& e) { e.finished = true; }

void Scheduler::resume(RoutineEntry& e) {
    if (e.finished || e.stopRequested) return;
    e.running = true;
    e.kind = WaitKind::None;
    depth_++;
    // A routine that awaits another, or that ends inside one that awaited it, leaves the next
    // coroutine to run in `next` and returns here; running those in turn keeps the stack flat.
    e.next = e.resumePoint;
    while (e.next) std::exchange(e.next, {}).resume();
    depth_--;
    e.running = false;
}

void Scheduler::Stop(RoutineId id) {
    for (auto& e : entries_)
        if (e->id == id) e->stopRequested = true;
    collect();
}

void Scheduler::StopAll(const Behaviour& owner) {
    for (auto& e : entries_)
        if (e->owner == &owner) e->stopRequested = true;
    collect();
}

bool Scheduler::IsRunning(RoutineId id) const {
    for (auto& e : entries_)
        if (e->id == id) return !e->finished && !e->stopRequested;
    return false;
}

size_t Scheduler::Count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [](auto& e) { return !e->finished && !e->stopRequested; }));
}

void Scheduler::collect() {
    // Never destroy a frame that is executing: a routine may stop itself.
    if (depth_ > 0) return;
    for (auto& e : entries_) {
        bool ownerGone = !e->ownerLife || !e->ownerLife->alive;
        if ((e->finished || e->stopRequested || ownerGone) && !e->running && e->root) {
            auto h = std::exchange(e->root, {});
            h.destroy();
            e->finished = true;
        }
    }
    std::erase_if(entries_, [](auto& e) { return !e->root && !e->running; });
}

void Scheduler::run_phase(bool (*ready)(const RoutineEntry&, const World&)) {
    // Entries started during this pass have already run their first part; only visit those present now.
    size_t n = entries_.size();
    std::vector<RoutineEntry*> due;
    due.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry* e = entries_[i].get();
        if (e->finished || e->stopRequested || !e->ownerLife || !e->ownerLife->alive) continue;
        if (ready(*e, world_)) due.push_back(e);
    }
    for (RoutineEntry* e : due) {
        if (!e->ownerLife->alive) continue;
        resume(*e);
    }
    collect();
}

void Scheduler::RunPhysicsStep() {
    run_phase([](const RoutineEntry& e, const World& w) {
        return e.kind == WaitKind::PhysicsStep && w.Time().stepCount > e.suspendedStep;
    });
}

void Scheduler::RunFrame() {
    run_phase([](const RoutineEntry& e, const World& w) {
        const Clock& c = w.Time();
        if (c.frameCount <= e.suspendedFrame) return false;
        switch (e.kind) {
            case WaitKind::NextFrame: return true;
            case WaitKind::GameTime: return c.time >= e.wakeTime;
            case WaitKind::RealTime: return c.realTime >= e.wakeTime;
            default: return false;
        }
    });
}

void Scheduler::RunEndOfFrame() {
    run_phase([](const RoutineEntry& e, const World&) { return e.kind == WaitKind::EndOfFrame; });
}

}  // namespace nk
