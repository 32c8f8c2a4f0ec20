#pragma once
// Paints every picture of the game into the atlas (once, at start-up): the combat pictures for
// the catalogue's items, the backdrops of the campaign worlds, and the interface.
namespace nockout {

class ItemCatalogue;

// items may be null (the ids 0..19 of each kind are painted); worldCount backdrops are painted.
void RegisterGameArt(const ItemCatalogue* items, int worldCount);

}  // namespace nockout
