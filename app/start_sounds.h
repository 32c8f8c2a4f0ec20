#pragma once
// The game's sound effects at start-up: made on a worker thread while the window opens and the
// pictures are painted, or not at all when nothing can play them.
namespace nk {
class Engine;
class World;
}

namespace nockout {

// audible: whether the opened audio device plays anything. The making starts once the engine
// has shown its first frame. A silent device gives the world's fights no clips.
void StartSounds(bool audible, nk::Engine& engine, nk::World& world);

}  // namespace nockout
