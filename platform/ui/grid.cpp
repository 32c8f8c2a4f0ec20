/*
 * Places the counted children at multiples of the cell size, with lines filled in child order.
 * Nothing is tracked between calls, so positions hold until the next one.
 */
#include "platform/ui/grid.h"

#include <algorithm>

namespace nk {

void Grid::Reposition() {
    std::vector<Object*> cells;
    for (auto& ch : GetObject().Children())
        if (!hideInactive || ch->ActiveSelf()) cells.push_back(ch.get());
    int n = static_cast<int>(cells.size());
    if (n == 0) return;
    int perLine = maxPerLine > 0 ? std::min(maxPerLine, n) : n;
    // Rounds up: 7 cells at 3 per line need 3 lines.
    int lines = (n + perLine - 1) / perLine;
    bool horizontal = arrangement == Arrangement::Horizontal;
    int cols = horizontal ? perLine : lines, rows = horizontal ? lines : perLine;
    Vec2 origin{};
    // The first cell's centre, with y pointing up: 3 columns of 200 start at x = -200.
    if (centered) origin = {-(cols - 1) * cellSize.x * 0.5f, (rows - 1) * cellSize.y * 0.5f};
    for (int i = 0; i < n; ++i) {
        int along = i % perLine, line = i / perLine;
        int col = horizontal ? along : line, row = horizontal ? line : along;
        Vec2 at{origin.x + col * cellSize.x, origin.y - row * cellSize.y};
        if (centered && centerLastLine && line == lines - 1) {
            // The cells missing from the last line leave half their room on each side.
            const float missing = static_cast<float>(lines * perLine - n) * 0.5f;
            // With 7 cells at 3 per line, missing is 1, so the lone last cell moves to the middle
            // column.
            if (horizontal) at.x += missing * cellSize.x;
            else at.y -= missing * cellSize.y;
        }
        cells[i]->SetLocalPosition(at);
    }
}

int Grid::CellIndexOf(const Object* child) const {
    int i = 0;
    for (auto& ch : GetObject().Children()) {
        // Must skip the same children as Reposition, or indices and places drift apart.
        if (hideInactive && !ch->ActiveSelf()) continue;
        if (ch.get() == child) return i;
        ++i;
    }
    return -1;
}

}  // namespace nk
