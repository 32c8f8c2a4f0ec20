#pragma once
// A screen's second arrangement, for windows taller than wide: each part has the place it takes
// in landscape (where it stood when added) and the place it takes upright.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/object.h"

namespace nk {

struct UiSpot {
    UiSpot() = default;
    UiSpot(Vec2 at_, std::optional<Vec2> side_ = std::nullopt, float scale_ = 1, std::optional<Vec2> size_ = std::nullopt)
        : at(at_), side(side_), scale(scale_), size(size_) {}
    Vec2 at;                    // the anchor's offset, or else the local position
    std::optional<Vec2> side;   // the anchor's side (left as it is when unset)
    float scale = 1;
    std::optional<Vec2> size;   // the widget's size (left as it is when unset)
    // Spreading over a tall window moves the part as far as it moves a point at this height
    // (parts of one block given the block's edge keep their spacing); its own height when unset.
    std::optional<float> spreadFrom;
    [[nodiscard]] UiSpot SpreadFrom(float y) const {
        UiSpot s = *this;
        s.spreadFrom = y;
        return s;
    }
};

class UiArrangement {
public:
    // On a window taller than the upright design, the upright places spread out from the middle
    // with its height, up to this many times (1: they stay); an anchored part spreads only when
    // it is anchored to the middle row.
    float spread = 1;
    // `o` keeps where it stands now for landscape and takes `upright` on a tall window.
    void Add(Object* o, UiSpot upright);
    // `stretch`: how many times the window's height holds the upright design's.
    void Apply(bool portrait, float stretch = 1) const;

private:
    struct Part {
        Handle<Object> object;
        UiSpot landscape, portrait;
    };
    std::vector<Part> parts_;
};

// Gives a fitted screen root (FitToWindow) its upright arrangement: `design` the area it needs
// there; `also` runs after the parts have moved (for what the screen keeps in its own fields).
void ArrangeForPortrait(Object& root, Vec2 design, std::shared_ptr<UiArrangement> parts,
                        std::function<void(bool portrait)> also = {});

}  // namespace nk
