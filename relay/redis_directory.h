#pragma once
// The room directory several relays share: code -> public address of the relay holding it, kept
// in Redis with an expiry so that a relay that dies does not hold its codes for ever.
#include <memory>
#include <string>

#include "relay/relay_core.h"

namespace relay {

// "redis://host:port" (or "host:port"); null with `error` set when it cannot be reached.
[[nodiscard]] std::unique_ptr<RoomDirectory> ConnectRedisDirectory(const std::string& url,
                                                                   const std::string& publicUrl,
                                                                   std::string& error);

}  // namespace relay
