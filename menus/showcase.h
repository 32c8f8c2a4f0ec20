#pragma once
// A gallery of the presentation: every picture of the atlas with its name, every combat effect
// playing, every effect clip on a button, the world backdrops and a sample of every widget.
//
// Scenes: "showcase" (widgets, sounds, effects), "showcase_effects" (the combat effects, large),
// "showcase_sprites" (the atlas, page by page;
// "showcase_sprites_<n>" opens on page n), "showcase_world_<n>" (the backdrop of world n).
namespace nk {
class World;
}

namespace nockout {

void RegisterShowcaseScene(nk::World& world);

}  // namespace nockout
