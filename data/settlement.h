#pragma once
// A settlement: what the player pays and what it buys, written in one store transaction.
#include <functional>

namespace nockout {

// Runs `fn` as one settlement: everything it writes is kept together, or none of it. `fn`
// returns false when it cannot be paid (too few coins): then nothing at all is kept. A write that
// fails is told to the player (the save-failure notice) and the inventory is read back from the
// store, so nothing half-kept stays in memory. True when the settlement was kept.
bool Settle(const std::function<bool()>& fn);

}  // namespace nockout
