#pragma once
// Walks its object round a loop of world points at a steady speed (menu and backdrop figures).
#include <vector>

#include "platform/core/behaviour.h"

namespace nockout {

class DemoMove : public nk::Behaviour {
public:
    std::vector<nk::Vec2> positions = std::vector<nk::Vec2>(4);
    int currentPosID = 0;
    nk::Vec2 targetPos{};
    bool moving = false;
    float speed = 1;

    static constexpr float kArriveDistance = 0.1f;

    void Start() override;
    void FixedUpdate() override;
};

}  // namespace nockout
