#pragma once
// The game's sound effects at start-up: made on a worker thread while the window opens and the
// pictures are painted, or not at all when nothing can play them.
namespace nockout {

// audible: whether the opened audio device plays anything.
void StartSounds(bool audible);

}  // namespace nockout
