/*
 * Turns the item catalogue's JSON text into typed lists of outfits, bows and jewels, and looks
 * templates up by id. Parse runs read_list once per kind; read_list calls that kind's reader for
 * each element, and the readers share read_equipment for the common fields. Checks happen while
 * reading, and each carries the file name and a path to the element so that an error points at the
 * faulty entry. Lookups afterwards are plain scans of the finished lists.
 */
#include "data/item_catalogue.h"

#include <set>

#include "data/json_reader.h"

namespace nockout {
namespace {

using json_reader::Json;

// A name's position is its Equipment_Effect_Type value, so the order must follow the enum. Content
// files are matched against these exact spellings, so changing one makes files that use it fail to
// load. A type added to the count without a name here would leave a null pointer for
// ParseEffectTypeName to compare with.
constexpr const char* kEffectNames[kEquipmentEffectTypeCount] = {
    "Life_Steal",   "Mana_Steal",    "Critical",      "Lethal",          "Freeze",
    "Burn",         "Poison",        "Damage_Reduce", "Dodge",           "Life_Regen",
    "Mana_Regen",   "Mana_Cost_Reduce", "Damage_Attacker", "Resist_Fire", "Resist_Poison",
    "Cant_Be_Frozen", "Immunue_Lethal", "Immortal",  "Bonus_Gold"};

Equipment read_equipment(const Json& item, const std::string& file, const std::string& where) {
    using namespace json_reader;
    Equipment e;
    e.ID = Int(item, "id", file, where);
    e.EquipmentName = String(item, "name", file, where);
    if (e.EquipmentName.empty()) Fail(file, where, "\"name\" is empty");
    e.Rank = Int(item, "rank", file, where);
    if (e.Rank < 0) Fail(file, where, "\"rank\" is negative");
    e.baseDamage = Int(item, "baseDamage", file, where);
    e.baseHealth = Int(item, "baseHealth", file, where);
    e.baseMana = Int(item, "baseMana", file, where);
    e.basePrice = Int(item, "basePrice", file, where);
    // The value already in e serves as the fallback, so the defaults live in Equipment alone. The
    // check on levelMultiple below covers the fallback too.
    e.levelMultiple = FloatOr(item, "levelMultiple", e.levelMultiple, file, where);
    e.rankMultiple = FloatOr(item, "rankMultiple", e.rankMultiple, file, where);
    if (e.levelMultiple <= 0.0f) Fail(file, where, "\"levelMultiple\" is not positive");
    const Json& effects = Array(item, "effects", file, where);
    for (size_t i = 0; i < effects.size(); ++i) {
        // Extends the item's path, for example "bows[2] (id 7), effects[0]".
        const std::string at = where + ", effects[" + std::to_string(i) + "]";
        const std::string type = String(effects[i], "type", file, at);
        Equipment_Effect effect;
        if (!ParseEffectTypeName(type, effect.eType)) Fail(file, at, "\"" + type + "\" is not an effect type");
        effect.Effect_Amount = IntOr(effects[i], "amount", 0, file, at);
        // A type listed twice stays as two entries; GameUtils::SumarizeEquipmentEffect adds them
        // up when given this list.
        e.eEffects.push_back(effect);
    }
    return e;
}

// Works for any template type with an equipment member. Ids are unique within one list only, so a
// bow and a jewel may both have id 3.
template <class T>
std::vector<T> read_list(const Json& doc, const char* key, const std::string& file,
                         T (*read)(const Json&, const std::string&, const std::string&)) {
    const Json& list = json_reader::Array(doc, key, file, "");
    std::vector<T> out;
    std::set<int32_t> ids;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string where = std::string(key) + "[" + std::to_string(i) + "]";
        // The element has not been validated yet, so its kind and the id are tested before use. If
        // a test fails, the path keeps just the index and the reader gets to report the problem.
        if (list[i].is_object() && list[i].contains("id") && list[i]["id"].is_number_integer()) {
            where += " (id " + list[i]["id"].dump() + ")";  // as written, however large
        }
        T item = read(list[i], file, where);
        if (!ids.insert(item.equipment.ID).second) json_reader::Fail(file, where, "\"id\" is used twice");
        out.push_back(std::move(item));
    }
    // A new player's bow, outfit and jewel are created with template id 0, so each list must
    // contain it. An empty list fails here as well.
    if (!ids.count(0)) json_reader::Fail(file, key, "has no item with id 0 (the default item)");
    return out;
}

OutfitTemplate read_outfit(const Json& item, const std::string& file, const std::string& where) {
    using namespace json_reader;
    OutfitTemplate t;
    t.equipment = read_equipment(item, file, where);
    t.healthManaCost = Int(item, "healthManaCost", file, where);
    t.shieldManaCost = Int(item, "shieldManaCost", file, where);
    t.arrowRainManaCost = Int(item, "arrowRainManaCost", file, where);
    t.flashManaCost = Int(item, "flashManaCost", file, where);
    t.pullForce = FloatOr(item, "pullForce", t.pullForce, file, where);
    t.streakTimeMax = FloatOr(item, "streakTimeMax", t.streakTimeMax, file, where);
    // Zero is accepted, which makes a skill free.
    for (int32_t cost : {t.healthManaCost, t.shieldManaCost, t.arrowRainManaCost, t.flashManaCost}) {
        if (cost < 0) Fail(file, where, "a skill price is negative");
    }
    if (t.streakTimeMax <= 0.0f) Fail(file, where, "\"streakTimeMax\" is not positive");
    return t;
}

BowTemplateData read_bow(const Json& item, const std::string& file, const std::string& where) {
    using namespace json_reader;
    BowTemplateData t;
    t.equipment = read_equipment(item, file, where);
    t.numArrow = Int(item, "numArrow", file, where);
    t.repeatArrow = Int(item, "repeatArrow", file, where);
    t.aimRange = Int(item, "aimRange", file, where);
    t.bowMaxVelocity = Float(item, "bowMaxVelocity", file, where);
    // A bow has three launch points and the guide line twenty dots.
    if (t.numArrow < 1 || t.numArrow > 3) Fail(file, where, "\"numArrow\" is not from 1 to 3");
    if (t.repeatArrow < 1 || t.repeatArrow > 5) Fail(file, where, "\"repeatArrow\" is not from 1 to 5");
    if (t.aimRange < 1 || t.aimRange > 20) Fail(file, where, "\"aimRange\" is not from 1 to 20");
    if (t.bowMaxVelocity <= 0.0f) Fail(file, where, "\"bowMaxVelocity\" is not positive");
    return t;
}

JewelTemplateData read_jewel(const Json& item, const std::string& file, const std::string& where) {
    return {read_equipment(item, file, where)};
}

// Returns a pointer into the catalogue's own vector. It stops being valid when the catalogue is
// destroyed or when a change through the Mutable accessors moves the elements.
template <class T>
const T* find_id(const std::vector<T>& list, int32_t id) noexcept {
    for (const T& t : list) {
        if (t.equipment.ID == id) return &t;
    }
    return nullptr;
}

}  // namespace

// A value outside the enum's range gives "" instead of reading past the table.
const char* EffectTypeName(Equipment_Effect_Type type) noexcept {
    const int i = static_cast<int>(type);
    return i >= 0 && i < kEquipmentEffectTypeCount ? kEffectNames[i] : "";
}

// The match is exact, including case. out is written only on success, so the caller's value
// survives a false result.
bool ParseEffectTypeName(const std::string& name, Equipment_Effect_Type& out) noexcept {
    for (int i = 0; i < kEquipmentEffectTypeCount; ++i) {
        if (name == kEffectNames[i]) {
            out = static_cast<Equipment_Effect_Type>(i);
            return true;
        }
    }
    return false;
}

// Fills a local catalogue, so a failure in any list leaves the caller without a half-filled one.
// Outfits are read before bows and bows before jewels, which decides the error reported when
// several lists are faulty.
ItemCatalogue ItemCatalogue::Parse(const std::string& text, const std::string& file) {
    const Json doc = json_reader::ParseDocument(text, file);
    if (!doc.is_object()) json_reader::Fail(file, "", "the top level is not an object");
    ItemCatalogue c;
    c.outfits_ = read_list<OutfitTemplate>(doc, "outfits", file, read_outfit);
    c.bows_ = read_list<BowTemplateData>(doc, "bows", file, read_bow);
    c.jewels_ = read_list<JewelTemplateData>(doc, "jewels", file, read_jewel);
    return c;
}

ItemCatalogue ItemCatalogue::Load(const std::string& file) { return Parse(nk::read_text_file(file), file); }

// The three lookups return nullptr for an unknown id, so callers holding saved item ids must test
// the result.
const OutfitTemplate* ItemCatalogue::Outfit(int32_t id) const noexcept { return find_id(outfits_, id); }
const BowTemplateData* ItemCatalogue::BowTemplate(int32_t id) const noexcept { return find_id(bows_, id); }
const JewelTemplateData* ItemCatalogue::JewelTemplate(int32_t id) const noexcept { return find_id(jewels_, id); }

}  // namespace nockout
