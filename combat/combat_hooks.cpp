#include "combat/combat_hooks.h"

#include "combat/scene_needs.h"
#include "data/sound/sound_bank.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"

namespace nockout {

FightContext& FightOf(nk::World& world) { return world.Context<FightContext>(); }

nk::ClipRef CombatClip(nk::World& world, int index) {
    const FightContext& f = FightOf(world);
    if (f.effectClip) return f.effectClip(index);
    return EffectClip(index);
}

nk::Vec2 GetScreenWorldSize(nk::World& world) {
    if (auto* cam = nk::Camera::Main(world)) {
        // The distance between the screen corners, halved, as the camera maps them.
        const nk::Vec2 screen = cam->ScreenSize();
        const nk::Vec2 o = cam->ScreenToWorld({0, 0});
        const nk::Vec2 w = cam->ScreenToWorld({screen.x, 0});
        const nk::Vec2 h = cam->ScreenToWorld({0, screen.y});
        return {nk::Vec2::Distance(o, w) * 0.5f, nk::Vec2::Distance(o, h) * 0.5f};
    }
    // Without a camera nothing is on screen: the field has no size, and the scene says so.
    WarnSceneLacks(world, "main camera", "the field has no size; arrows leave it at once and skills aim at its centre");
    return {0.0f, 0.0f};
}

}  // namespace nockout
