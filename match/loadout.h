#pragma once
// Equipment ids and levels of a fighter.

namespace nockout {

struct Loadout {
    int outfit = 0, outfitLevel = 0, bow = 0, bowLevel = 0, jewel = 0, jewelLevel = 0;
    friend bool operator==(const Loadout&, const Loadout&) = default;
};

}  // namespace nockout
