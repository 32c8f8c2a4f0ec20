#pragma once
// The names of the scenes every layer may ask for: the boot scene opens them, the menus and the
// matches load them.

namespace nockout {

inline constexpr const char* kTwoPlayersScene = "gameplay-2players";

}  // namespace nockout
