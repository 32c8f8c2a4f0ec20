// The item catalogue (content/items.json): outfits, bows and jewels with their effects.
#include <nlohmann/json.hpp>

#include "data/item_catalogue.h"
#include "fuzz_support.h"
#include "platform/content_files.h"

using namespace nockout;
using namespace nockout::fuzz;
using Json = nlohmann::json;

namespace {

// Builds the part that outfits, bows and jewels have in common. Effects are saved under their
// type's name, not its number, so the round trip also exercises the mapping between the two.
Json equipment(const Equipment& e) {
    Json effects = Json::array();
    for (const auto& fx : e.eEffects) effects.push_back({{"type", EffectTypeName(fx.eType)}, {"amount", fx.Effect_Amount}});
    return {{"id", e.ID},
            {"name", e.EquipmentName},
            {"rank", e.Rank},
            {"baseDamage", e.baseDamage},
            {"baseHealth", e.baseHealth},
            {"baseMana", e.baseMana},
            {"basePrice", e.basePrice},
            {"levelMultiple", e.levelMultiple},
            {"rankMultiple", e.rankMultiple},
            {"effects", effects}};
}

// The catalogue written back in its own format.
std::string save(const ItemCatalogue& c) {
    // The three kinds are gathered in separate arrays in the order the catalogue lists them, and
    // same relies on that order when it compares by position.
    Json outfits = Json::array(), bows = Json::array(), jewels = Json::array();
    for (const auto& o : c.Outfits()) {
        // Starts from the shared fields and adds the outfit's own beside them in the same flat
        // object; there is no nested equipment object in the format.
        Json j = equipment(o.equipment);
        j["healthManaCost"] = o.healthManaCost;
        j["shieldManaCost"] = o.shieldManaCost;
        j["arrowRainManaCost"] = o.arrowRainManaCost;
        j["flashManaCost"] = o.flashManaCost;
        j["pullForce"] = o.pullForce;
        j["streakTimeMax"] = o.streakTimeMax;
        outfits.push_back(j);
    }
    for (const auto& b : c.Bows()) {
        Json j = equipment(b.equipment);
        j["numArrow"] = b.numArrow;
        j["repeatArrow"] = b.repeatArrow;
        j["aimRange"] = b.aimRange;
        j["bowMaxVelocity"] = b.bowMaxVelocity;
        bows.push_back(j);
    }
    // A jewel has no fields beyond the shared ones, so its equipment object is the whole entry.
    for (const auto& g : c.Jewels()) jewels.push_back(equipment(g.equipment));
    return Json{{"outfits", outfits}, {"bows", bows}, {"jewels", jewels}}.dump();
}

// Plain equality on every field, with no tolerance: a number that shifts even slightly on its way
// through the text counts as a difference. Effects are compared as a list, so their order matters
// too.
bool same(const Equipment& a, const Equipment& b) {
    return a.ID == b.ID && a.EquipmentName == b.EquipmentName && a.Rank == b.Rank && a.eEffects == b.eEffects &&
           a.basePrice == b.basePrice && a.baseDamage == b.baseDamage && a.baseHealth == b.baseHealth &&
           a.baseMana == b.baseMana && a.levelMultiple == b.levelMultiple && a.rankMultiple == b.rankMultiple;
}

// The sizes must agree before the loops start, because each loop indexes the second catalogue by
// the length of the first. A new field on an outfit or bow needs a line both here and in save,
// otherwise the round trip can't notice that it was dropped.
bool same(const ItemCatalogue& a, const ItemCatalogue& b) {
    if (a.Outfits().size() != b.Outfits().size() || a.Bows().size() != b.Bows().size() ||
        a.Jewels().size() != b.Jewels().size())
        return false;
    for (size_t i = 0; i < a.Outfits().size(); ++i) {
        const auto &x = a.Outfits()[i], &y = b.Outfits()[i];
        if (!same(x.equipment, y.equipment) || x.healthManaCost != y.healthManaCost || x.shieldManaCost != y.shieldManaCost ||
            x.arrowRainManaCost != y.arrowRainManaCost || x.flashManaCost != y.flashManaCost || x.pullForce != y.pullForce ||
            x.streakTimeMax != y.streakTimeMax)
            return false;
    }
    for (size_t i = 0; i < a.Bows().size(); ++i) {
        const auto &x = a.Bows()[i], &y = b.Bows()[i];
        if (!same(x.equipment, y.equipment) || x.numArrow != y.numArrow || x.repeatArrow != y.repeatArrow ||
            x.aimRange != y.aimRange || x.bowMaxVelocity != y.bowMaxVelocity)
            return false;
    }
    for (size_t i = 0; i < a.Jewels().size(); ++i) {
        if (!same(a.Jewels()[i].equipment, b.Jewels()[i].equipment)) return false;
    }
    return true;
}

}  // namespace

// Reads the input as a catalogue, and for one that is taken, writes it out, reads that text again
// and compares the two.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const ItemCatalogue c = ItemCatalogue::Parse(Text(data, size), "items.json");
        // Id 0 has to exist in each of the three kinds, so a catalogue missing any one of them
        // should have been refused by Parse.
        Check(c.Outfit(0) && c.BowTemplate(0) && c.JewelTemplate(0), "a catalogue without its default items was taken");
        Check(same(c, ItemCatalogue::Parse(save(c), "items.json")), "a catalogue reads differently once saved");
    } catch (const nk::ContentError&) {
    }
    return 0;
}
