#pragma once
// The jewel a fighter wears: an item with stats and effects and nothing else.
#include "data/equipment.h"
#include "platform/core/behaviour.h"

namespace nockout {

class Jewel : public nk::Behaviour, public Equipment {};

}  // namespace nockout
