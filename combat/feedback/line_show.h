#pragma once
// Draws a line through the world positions of a set of objects, updated every frame.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"

namespace nockout {

class LineShow : public nk::Behaviour {
public:
    std::vector<nk::Handle<nk::Transform>> tfToShow;
    nk::Handle<nk::LineRenderer> lr;

    void Awake() override;  // lr = the line renderer of its own object when not set
    void Start() override;  // one point per entry
    void Update() override;
};

}  // namespace nockout
