#pragma once
// The dotted guide line of one arrow: dots placed along the first instants of the predicted
// flight. The bow asks for it through GuideLineDrawer's Draw and Hide.
#include <vector>

#include "combat/guide_line_drawer.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"

namespace nk {
class World;
}

namespace nockout {

class GuideLineDots : public GuideLineDrawer {
public:
    static constexpr int kDotCount = 20;
    // Seconds of flight between two dots.
    static constexpr float kDotStep = 0.02f;

    std::vector<nk::Handle<nk::Transform>> dots;

    // Places `length` dots along the path of an arrow leaving `start` along `dir` at
    // maxVelocity × multiplier. Dots past `length` keep their state.
    void ShowShootLine(nk::Vec2 dir, nk::Vec2 start, float maxVelocity, float multiplier, int length);
    // Hides dots 0 to 19, whatever the bow's aim range.
    void HideShootLine();

    void Draw(nk::Vec2 dir, nk::Vec2 start, float maxVelocity, float multiplier, int aimRange) override;
    void Hide() override;
    void Start() override;
};

// The guide-line template: a drawer with its 20 dots, made a child of `parent`.
GuideLineDots* MakeGuideLineDrawer(nk::World& world, nk::Object* parent);

}  // namespace nockout
