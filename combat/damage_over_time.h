#pragma once
// Burning or poison on a fighter: a tick every 0.2 s for `duration` seconds, each a fifth of the
// damage per second, credited to the attacker. It lives on the effect object that follows the
// victim's platform and removes that object a second after the last tick.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

namespace nockout {

class Stickman;

class DamageOverTime : public nk::Behaviour {
public:
    nk::Handle<Stickman> attacker;
    nk::Handle<Stickman> victim;
    float damage = 0;     // per second
    float duration = 4;
    int type = 1;         // 1 fire, 2 poison
    float aliveTime = 0;
    int ticks = 0;        // ticks dealt so far

    void Set(Stickman* attacker, Stickman* victim, float damage, int type, float duration);

private:
    nk::Routine Tick();
};

}  // namespace nockout
