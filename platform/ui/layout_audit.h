#pragma once
// The layout audit: walks every widget the canvases of a world show and names each place where the
// screen is not finished — a text leaving the frame or the button it sits on, a text crossing
// another text, a button or a frame's border, a button crossing a frame's border or another
// button, a text, button or frame outside the window, a text too small to read.
//
// Drawing order decides what belongs together: a picture covering the whole window (a dimmer, a
// backdrop) starts a new layer, and only widgets of one layer are compared with each other. A text
// belongs to the top-most frame or button below it that holds its centre.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace nk {

class World;
class UiSprite;

// Where a frame picture's border ends, in the picture's own pixels from each of its edges (y down,
// as the picture is painted). Whatever lies inside those lines is the frame's room.
struct FrameEdges {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// A frame picture: its size in its own pixels and where its border ends.
struct FrameArt {
    Vec2 picture;
    FrameEdges edges;
};

struct LayoutRules {
    // The art of a picture that is drawn as a frame (a window, an inset, a ribbon, a button's
    // plate); nullopt for a picture that is no frame.
    std::function<std::optional<FrameArt>(const UiSprite&)> frame;
    float minTextShare = 1.0f / 60.0f;  // of the window's shorter side, in window pixels
    float slack = 2.0f;                 // virtual pixels of overlap forgiven (anti-aliased edges)
};

// One line per problem, in drawing order; empty when the screen is clean.
[[nodiscard]] std::vector<std::string> AuditLayout(World& world, const LayoutRules& rules);

// The room inside a sliced or stretched frame of `drawn` virtual pixels, from its picture's size,
// its slice share and the border in picture pixels: how far in the border ends on each side
// (left, top, right, bottom as in FrameEdges).
[[nodiscard]] FrameEdges DrawnFrameEdges(Vec2 picturePx, Vec2 drawn, bool sliced, float sliceBorder,
                                         const FrameEdges& edges);

}  // namespace nk
