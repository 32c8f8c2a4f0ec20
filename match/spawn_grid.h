#pragma once
// The candidate spawn points of both halves of the battlefield: a grid that starts three cells
// from the centre line and keeps two cells from the top and bottom edges, and the choice of a
// point away from the fighters already standing on a half.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace nockout {

class SpawnGrid : public nk::Behaviour {
public:
    // Half the play area's width and height, in world units: the visible view, but never taller
    // than the camera's own height (a window narrower than the phone sees more sky and ground
    // above and below, where no fighter stands).
    nk::Vec2 ScreenSize{};
    std::vector<nk::Vec3> LeftSpawn;
    std::vector<nk::Vec3> RightSpawn;
    bool gridCreated = false;
    float gridSize = 7.0f;
    float bestY = 0.0f;

    // Measures the view and builds the grid.
    void Awake() override;
    // Builds both lists from ScreenSize and gridSize (once per grid; later calls rebuild).
    void CreateSpawnPositions();
    // A point of the half that is clear of existPoints if one is, else one that is not crowded.
    // A non-zero `boxed` keeps the preferred points within |x| <= boxed.x and |y| <= boxed.y.
    // Returns the origin (and logs) when the half has no candidate at all.
    [[nodiscard]] nk::Vec3 GetNextSpawnPoint(const std::vector<nk::Vec3>& existPoints, bool left, nk::Vec2 boxed) const;
};

}  // namespace nockout
