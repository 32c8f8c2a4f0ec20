#pragma once
// Lays out the active children of its object in cells, row by row (or column by column).
#include "platform/core/behaviour.h"

namespace nk {

class Grid : public Behaviour {
public:
    enum class Arrangement { Horizontal, Vertical };
    Arrangement arrangement = Arrangement::Horizontal;
    Vec2 cellSize{200, 200};
    int maxPerLine = 0;        // cells before wrapping to the next line; 0 keeps one line
    bool hideInactive = true;  // inactive children take no cell
    bool centered = false;     // centre the block of cells on the object; otherwise start at it
    bool centerLastLine = false;  // with centered: a shorter last line stands in the middle too

    // Places the children now; call after showing, hiding or adding children.
    void Reposition();
    void Start() override { Reposition(); }
    // Index in layout order of a child (−1 when it takes no cell).
    [[nodiscard]] int CellIndexOf(const Object* child) const;
};

}  // namespace nk
