#include "combat/damage_over_time.h"

#include "combat/stickman.h"
#include "platform/core/object.h"

namespace nockout {

void DamageOverTime::Set(Stickman* a, Stickman* v, float dmg, int t, float d) {
    attacker = a;
    victim = v;
    damage = dmg;
    type = t;
    duration = d;
    aliveTime = 0;
    ticks = 0;
    StartRoutine(Tick());
}

nk::Routine DamageOverTime::Tick() {
    // Twenty steps of 0.2 reach 4 only after the twentieth, so a 4 s effect ticks exactly 20 times.
    while (aliveTime < duration) {
        co_await nk::wait(0.2);
        aliveTime += 0.2f;
        ticks++;
        // A dead victim ignores the tick by itself; a removed one is simply gone.
        if (Stickman* v = victim.get()) v->TakeDamageFromOtherResources(damage * 0.2f, attacker.get(), type);
    }
    co_await nk::wait(1.0);
    GetObject().Destroy();
}

}  // namespace nockout
