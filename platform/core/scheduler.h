#pragma once
// The routine scheduler of one world.
//
// In:    routines started by behaviours (StartRoutine), the clock, and the phase the world is in.
// State: one entry per outermost routine, in start order: its owner, the coroutine handle to
//        resume (the innermost awaiting routine), and what it waits for with the frame or step
//        number at which it suspended.
// Out:   resumptions, always in start order within a phase:
//        - PhysicsStep waits resume after the step that follows the one they suspended in;
//        - NextFrame and GameTime/RealTime waits resume in the frame phase, never in the same
//          frame they suspended in; a game-time wait of s seconds resumes in the first frame whose
//          game time has reached start + s (so it stands still at time scale 0);
//        - EndOfFrame waits resume at the end of the frame they suspended in.
//        A routine whose owner is destroyed, disabled or deactivated is destroyed with its frame;
//        a routine stopped while it runs is destroyed as soon as it suspends.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace nk {

class Behaviour;
class World;

struct RoutineEntry {
    RoutineId id = 0;
    Scheduler* scheduler = nullptr;
    Behaviour* owner = nullptr;
    Life ownerLife;
    Routine::Handle root;                 // the outermost coroutine, owned by the entry
    coro::coroutine_handle<> resumePoint;  // the innermost suspended coroutine
    coro::coroutine_handle<> next;         // the coroutine to run next while resuming (see resume)
    WaitKind kind = WaitKind::None;
    double wakeTime = 0;
    long suspendedFrame = 0;
    long suspendedStep = 0;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

class Scheduler {
public:
    explicit Scheduler(World& world) : world_(world) {}
    ~Scheduler();

    RoutineId Start(Behaviour& owner, Routine r);
    void Stop(RoutineId id);
    void StopAll(const Behaviour& owner);
    [[nodiscard]] bool IsRunning(RoutineId id) const;
    [[nodiscard]] size_t Count() const;

    // Game-time waits count from a clock moved back by `seconds` (the world restarted its clock).
    void MoveGameTimeBack(double seconds);

    // Phases, called by the world.
    void RunPhysicsStep();
    void RunFrame();
    void RunEndOfFrame();

    // Used by the awaiters.
    void Suspend(RoutineEntry& e, WaitKind kind, double seconds, coro::coroutine_handle<> at);
    void Finished(RoutineEntry& e);

private:
    void resume(RoutineEntry& e);
    void run_phase(bool (*ready)(const RoutineEntry&, const World&));
    void collect();

    World& world_;
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    RoutineId nextId_ = 0;
    int depth_ = 0;
};

}  // namespace nk
