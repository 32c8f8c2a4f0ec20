#pragma once
// The executable's online duel: the session made from the command line (--relay or
// $NOCKOUT_RELAY, --online create|CODE, --autoplay, --matches, --seed, --record).
#include <memory>
#include <string>

#include "online/online_session.h"

namespace nockout {

struct Options;

// The relay a run uses: --relay, else $NOCKOUT_RELAY, else none.
[[nodiscard]] std::string RelayAddress(const std::string& given);
[[nodiscard]] std::unique_ptr<OnlineSession> MakeOnlineSession(const Options& opt);

}  // namespace nockout
