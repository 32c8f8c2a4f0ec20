/*
 * Hands out the links kept in the given world's own context.
 */
#include "progression/progression_links.h"

#include "platform/core/world.h"

namespace nockout {

ProgressionLinks& LinksOf(nk::World& world) { return world.Context<ProgressionLinks>(); }

}  // namespace nockout
