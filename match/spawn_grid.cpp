/*
 * Works out where fighters may stand and picks a place for the next one. Awake measures the view
 * and then builds two mirrored lists of grid points, so the size has to be known before the build.
 * A request sorts the points of one half into a preferred and a fallback pool by their distance
 * from the fighters already there, then draws one at random and nudges it a little.
 */
#include "match/spawn_grid.h"

#include <algorithm>
#include <cmath>

#include "combat/combat_hooks.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"

namespace nockout {

void SpawnGrid::Awake() {
    ScreenSize = GetScreenWorldSize(GetWorld());
    if (const nk::Camera* cam = nk::Camera::Main(GetWorld())) ScreenSize.y = std::min(ScreenSize.y, cam->size);
    CreateSpawnPositions();
}

void SpawnGrid::CreateSpawnPositions() {
    const float g = gridSize;
    const float W = ScreenSize.x, H = ScreenSize.y;
    LeftSpawn.clear();
    RightSpawn.clear();
    // Both lists are already empty here, and leaving now keeps the divisions below from running
    // with a zero cell.
    if (g <= 0) {
        nk::log_error("spawn grid: the grid size must be above 0");
        return;
    }
    const int columns = static_cast<int>(W / g);
    const int rows = static_cast<int>(H / g);
    for (int i = 3; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            const float y = static_cast<float>(j) * g;
            const float x = static_cast<float>(i) * g;
            // The tallest row bounds the travel of moving fighters, added or not.
            if (y > bestY) bestY = y;
            if (x < W && y < H - 2 * g) {
                RightSpawn.push_back({x, y, 0});
                LeftSpawn.push_back({-x, y, 0});
                // The row at y = 0 is its own mirror image, so adding it twice would double its
                // chance in the random draw.
                if (j != 0) {
                    RightSpawn.push_back({x, -y, 0});
                    LeftSpawn.push_back({-x, -y, 0});
                }
            }
        }
    }
    gridCreated = true;
    if (LeftSpawn.empty())
        nk::log_error("spawn grid: the view (" + std::to_string(W) + " x " + std::to_string(H) +
                      " half size) is too small for a grid of " + std::to_string(g) + "; no spawn points");
}

nk::Vec3 SpawnGrid::GetNextSpawnPoint(const std::vector<nk::Vec3>& existPoints, bool left, nk::Vec2 boxed) const {
    const float g = gridSize;
    const std::vector<nk::Vec3>& candidates = left ? LeftSpawn : RightSpawn;
    std::vector<nk::Vec3> preferred, fallback;
    for (const nk::Vec3& p : candidates) {
        if ((boxed.x > 0 && std::fabs(p.x) > boxed.x) || (boxed.y > 0 && std::fabs(p.y) > boxed.y)) {
            fallback.push_back(p);
            continue;
        }
        bool notCrowded = true, clear = true;
        for (const nk::Vec3& e : existPoints) {
            const float d = nk::Vec2::Distance(p.xy(), e.xy());
            if (d < g) notCrowded = false;
            // With cells of 7 and a fighter at (21, 0), the point (28, 7) is about 9.9 away: not
            // crowded, yet under 14, so it is a fallback. (21, 14) is far enough but shares the
            // column, so it is a fallback as well.
            if (d < 2 * g || std::fabs(e.x - p.x) < g) clear = false;
            // Crowding is judged against every fighter: stopping at the first one that spoils
            // "clear" would let a fallback point sit right on a later fighter.
            if (!clear && !notCrowded) break;
        }
        if (clear) preferred.push_back(p);
        if (notCrowded) fallback.push_back(p);
    }
    const std::vector<nk::Vec3>& pool = preferred.empty() ? fallback : preferred;
    if (pool.empty()) {
        nk::log_error(std::string("spawn grid: no spawn point on the ") + (left ? "left" : "right") + " half");
        return {};
    }
    nk::Vec3 chosen = pool[static_cast<size_t>(nk::rng().Range(0, static_cast<int>(pool.size())))];
    // A cell of 7 gives up to 0.28 units either way, applied to a copy so the grid stays exact.
    const float jitter = g / 25.0f;
    chosen.x += nk::rng().Range(-jitter, jitter);
    chosen.y += nk::rng().Range(-jitter, jitter);
    return chosen;
}

}  // namespace nockout
