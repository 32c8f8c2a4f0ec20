#pragma once
// The battle backdrops: one per campaign world, each with its own palette and layers (sky with
// its sun or moon, distant shapes, nearer hills, a ground band) that drift at different speeds,
// and weather of its own (leaves, dust, snow, embers, fog, motes).
#include <vector>

#include "platform/core/behaviour.h"

namespace nockout {

// Pictures "bg<w>_sky", "bg<w>_sun", "bg<w>_far", "bg<w>_mid", "bg<w>_ground" for worlds 0..count-1.
void RegisterBackdropArt(int worldCount);

// Builds the backdrop of a world under parent: centred on the parent, covering a 16:9 view of
// the given height (world units) with a margin, drawn behind everything else.
nk::Object* BuildWorldBackdrop(nk::World& world, int worldId, nk::Object* parent, float viewHeight);

// Drifts the tiled layers of a backdrop and sways its sun; runs on real time so a paused match
// still breathes.
class BackdropDrift : public nk::Behaviour {
public:
    struct Layer {
        nk::Handle<nk::Component> sprite;  // an nk::Sprite drawn tiled
        float speed;                       // picture widths per second
    };
    std::vector<Layer> layers;
    nk::Handle<nk::Object> sun;
    void Update() override;

private:
    float t_ = 0;
};

}  // namespace nockout
