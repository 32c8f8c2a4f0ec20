#pragma once
// Invisible walls just outside the four screen edges, each spanning its whole edge.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

namespace nockout {

class GameBounder : public nk::Behaviour {
public:
    float colDepth = 4.0f;
    float zPosition = 0.0f;
    nk::Vec2 screenSize{};
    nk::Handle<nk::Transform> topCollider, bottomCollider, leftCollider, rightCollider;
    nk::Vec3 cameraPos{};

    void Awake() override;
};

}  // namespace nockout
