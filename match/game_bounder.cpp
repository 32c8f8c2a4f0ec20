/*
 * Fences in the visible area with four box colliders, created once on Awake as children of this
 * object. The view is measured at that moment, so a later camera move or zoom does not shift them.
 */
#include "match/game_bounder.h"

#include "combat/combat_hooks.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace nockout {

namespace {

// A wall is a box collider whose size is the object's scale, as the walls are laid out by scale.
nk::Transform* make_wall(nk::World& w, nk::Object* parent, const char* name, nk::Vec2 scale, nk::Vec2 pos) {
    nk::Object* o = w.Create(name, parent);
    o->SetPosition(pos);
    auto* c = o->Add<nk::BoxCollider>();
    c->SetSize(scale);
    return o;
}

}  // namespace

void GameBounder::Awake() {
    nk::World& w = GetWorld();
    nk::Object& self = GetObject();
    // Without a main camera cameraPos keeps its zero default and the walls surround the origin.
    if (auto* cam = nk::Camera::Main(w)) {
        const nk::Vec2 c = cam->GetObject().Position();
        cameraPos = {c.x, c.y, -10};
    }
    // These are half extents, hence the doubled lengths below. Offsetting each centre by half the
    // depth puts the inner face on the edge: with H 32 and depth 4 the top wall is centred at 34
    // and covers 32 to 36.
    screenSize = GetScreenWorldSize(w);
    const float W = screenSize.x, H = screenSize.y;
    const nk::Vec2 cam{cameraPos.x, cameraPos.y};
    const nk::Vec2 side{colDepth, 2 * H};
    const nk::Vec2 lid{2 * W, colDepth};
    topCollider = make_wall(w, &self, "topCollider", lid, cam + nk::Vec2{0, H + lid.y / 2});
    bottomCollider = make_wall(w, &self, "bottomCollider", lid, cam - nk::Vec2{0, H + lid.y / 2});
    rightCollider = make_wall(w, &self, "rightCollider", side, cam + nk::Vec2{W + side.x / 2, 0});
    leftCollider = make_wall(w, &self, "leftCollider", side, cam - nk::Vec2{W + side.x / 2, 0});
}

}  // namespace nockout
