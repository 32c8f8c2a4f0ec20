/*
 * Folds a duel's state into 32 bits with FNV-1a, byte by byte, so the result depends on the order
 * in which values are fed as well as on the values.
 */
#include "replay/match_hash.h"

#include <cstring>

#include "combat/arrow.h"
#include "combat/stickman.h"
#include "match/two_players_mode.h"
#include "platform/core/world.h"

namespace nockout {

namespace {

struct Fnv {
    uint32_t h = 2166136261u;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
    }
    void i(int64_t v) { bytes(&v, sizeof v); }
    void f(float v) {
        if (v == 0) v = 0;  // -0 and +0 are the same state
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        bytes(&bits, sizeof bits);
    }
    void v(nk::Vec2 p) {
        f(p.x);
        f(p.y);
    }
};

}  // namespace

uint32_t MatchStateHash(const nk::World& world, const TwoPlayersMode& mode) {
    Fnv h;
    h.i(static_cast<int>(mode.GameState()));
    h.i(mode.playTime);
    for (int s : {mode.leftKill, mode.leftHeadshot, mode.rightKill, mode.rightHeadshot}) h.i(s);
    for (const auto& handle : mode.sticks) {
        const Stickman* s = handle.get();
        // An empty handle adds nothing to the hash, not even a marker for its place.
        if (!s) continue;
        h.v(s->GetObject().Position());
        if (const nk::Object* spine = s->spine.get()) h.v(spine->Position());
        h.f(s->PlayerCurrentHealth);
        h.f(s->PlayerCurrentMana);
        h.i(s->kills);
        h.i(s->arrows);
    }
    // Arrows are fed in the order the world returns them, so two runs match only if that order
    // matches too. Arrows not in flight are left out.
    for (const Arrow* a : world.FindObjectsOfType<Arrow>()) {
        if (!a->flying) continue;
        h.v(a->GetObject().Position());
        if (const nk::RigidBody* b = a->body.get()) h.v(b->Velocity());
    }
    return h.h;
}

}  // namespace nockout
