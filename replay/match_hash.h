#pragma once
// A hash of what a duel is at one moment: the clock, the scores, every fighter's position, health
// and mana, and every arrow in flight. Two runs of one recording agree on it to the last bit.
#include <cstdint>

namespace nk {
class World;
}

namespace nockout {

class TwoPlayersMode;

[[nodiscard]] uint32_t MatchStateHash(const nk::World& world, const TwoPlayersMode& mode);

}  // namespace nockout
