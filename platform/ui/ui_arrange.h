#pragma once
// A screen laid out twice: for a wide window, as it was drawn for the landscape phone, and for a
// window taller than wide, its rows and columns re-flowed so the text keeps the phone's size and
// the panels use the height. Each part has the place it takes in landscape (where it stood when
// added, or given) and the place it takes upright; the screen's fit takes the design area of the
// arrangement shown. On a window taller than the upright design the upright places may spread out
// from the middle, so the height goes to the screen rather than to empty bands above and below it.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/object.h"

namespace nk {

class UiSprite;

struct UiSpot {
    UiSpot() = default;
    UiSpot(Vec2 at_, std::optional<Vec2> side_ = std::nullopt, float scale_ = 1, std::optional<Vec2> size_ = std::nullopt)
        : at(at_), side(side_), scale(scale_), size(size_) {}
    Vec2 at;                    // the anchor's offset, or else the local position
    std::optional<Vec2> side;   // the anchor's side (left as it is when unset)
    std::optional<float> scale = 1;  // left as it is when unset
    std::optional<Vec2> size;   // the widget's size (left as it is when unset)
    // Spreading over a tall window moves the part as far as it moves a point at this height
    // (parts of one block given the block's edge keep their spacing; 0: it stays); its own height
    // when unset.
    std::optional<float> spreadFrom;
    // Upright, the widget's height grows as the places spread (a panel holding spread parts).
    bool stretches = false;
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
    // `o` keeps where it stands now (its place, scale and, when `upright` gives one, its size) for
    // landscape and takes `upright` on a tall window.
    void Add(Object* o, UiSpot upright);
    // The part's place on a tall window; on a wide one it keeps the place it has now (its scale
    // and size are left alone). A part that `spreads` moves out with the window's extra height;
    // an anchored one keeps its distance from its edge.
    void Place(Object* part, Vec2 tall, bool spreads = true);
    // Both places given (a part moved again while the screen is shown: a goal row, a button).
    void Place(Object* part, Vec2 wide, Vec2 tall, bool spreads = true);
    // The picture's size on a tall window; on a wide one the size it has now. A picture that
    // `stretches` grows in height as the places spread.
    void Size(UiSprite* picture, Vec2 tall, bool stretches = false);
    // `f` runs after the parts are placed, with the arrangement shown (true: upright): at each
    // turn, and upright when the window's shape changes how far the places spread; at once when
    // the screen is laid out already.
    void OnTurn(std::function<void(bool upright)> f);

    // Lays the parts out: `stretch` is how many times the window's height holds the upright
    // design's (spread as far as `spread` allows).
    void Apply(bool portrait, float stretch = 1);
    // Only the parts standing directly in one of these spread; a part inside one of them (a row's
    // picture) moves with what holds it. Unset: every part spreads.
    void SpreadOnlyIn(std::vector<const Object*> holders);
    // Whether `o` is one of the arranged parts.
    [[nodiscard]] bool Holds(const Object* o) const;
    // Where a part stands upright (its anchor's offset or its place), if it is one.
    [[nodiscard]] std::optional<Vec2> UprightAt(const Object* o) const;
    // True while the upright arrangement is shown.
    [[nodiscard]] bool Tall() const { return upright_; }
    // How far the upright places are spread now (1 on the upright design's own shape).
    [[nodiscard]] float Stretch() const { return stretch_; }
    // Where a part given these two places stands in the arrangement shown now.
    [[nodiscard]] Vec2 Where(Vec2 wide, Vec2 tall, bool spreads = true) const;

private:
    struct Part {
        Handle<Object> object;
        UiSpot landscape, portrait;
        bool moves = true;  // false: only its size is arranged
    };
    Part& PartOf(Object* o);
    void Put(const Part& p) const;
    std::vector<Part> parts_;
    std::vector<std::function<void(bool)>> onTurn_;
    std::vector<Handle<Object>> spreadIn_;
    bool applied_ = false;
    bool upright_ = false;
    float stretch_ = 1;
};

// Gives a fitted screen root (FitToWindow; fitted here when it is not) its upright arrangement:
// `design` the area it needs there; `also` runs after the parts have moved (for what the screen
// keeps in its own fields). Laid out at once and again at every turn; parts added afterwards take
// their place as they are added. Returns the arrangement (made when none is given).
std::shared_ptr<UiArrangement> ArrangeForPortrait(Object& root, Vec2 design, std::shared_ptr<UiArrangement> parts = {},
                                                  std::function<void(bool portrait)> also = {});
// The arrangement a screen root was given, or null.
[[nodiscard]] UiArrangement* ArrangementOf(const Object& root);

}  // namespace nk
