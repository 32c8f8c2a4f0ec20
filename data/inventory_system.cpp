/*
 * Keeps the player's owned items in a list in memory and mirrors it as one line of text in the
 * settings store. Load has to run first: it fills the list from the store, the legacy file or the
 * default loadout, and sets the next unique id. Changes then edit the list and call Save, which
 * rewrites the whole text. A failed Load leaves blocked_ set, which makes the changing methods and
 * Save refuse to work. The state is thread-local, so a thread sees only the inventory it loaded
 * itself.
 */
#include "data/inventory_system.h"

#include <algorithm>
#include <limits>

#include "data/format_error.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "data/stored_text.h"
#include "data/text_format.h"
#include "platform/content_files.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/store/settings_store.h"

namespace nockout {
namespace {

// Load hands out ids 0, 1 and 2 to the starting items; removal and crafting recognise the default
// loadout purely by an id below this count.
constexpr int32_t kDefaultLoadoutCount = 3;

// InventoryItem::ToString returns empty text for other types, so add_unsaved uses this check to
// keep them out of the saved text.
bool is_item_type(ItemType t) noexcept {
    return t == ItemType::Outfit || t == ItemType::Bow || t == ItemType::Jewel;
}

// Signs are refused before parsing, so "+5" fails as well as an empty part.
int32_t non_negative(std::string_view part) {
    if (part.empty() || part.front() == '-' || part.front() == '+') {
        throw FormatError("\"" + std::string(part) + "\" is not a non-negative integer");
    }
    return text::ParseInt32(part);
}

// Reverses the codes written by InventoryItem::ToString. An item with code 7 loads as a bow and is
// written back with code 0 at the next save.
ItemType type_from_code(int32_t code) noexcept {
    switch (code) {
        case 1: return ItemType::Outfit;
        case 2: return ItemType::Jewel;
        default: return ItemType::Bow;  // 0, and any unknown code
    }
}

// The byte-order mark goes first so that blanks right after it are trimmed too. Text made only of
// blanks comes back empty, which Load treats as a first start.
std::string trim(std::string s) {
    // A file saved by a text editor may start with a byte-order mark.
    if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
    const auto space = [](unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!s.empty() && space(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t start = 0;
    while (start < s.size() && space(static_cast<unsigned char>(s[start]))) ++start;
    return s.substr(start);
}

// Gives end() when no item has the id. The iterator points into the live list, so adding or
// erasing items can invalidate it.
std::vector<InventoryItem>::iterator find_item(int32_t uniqueID) {
    auto& list = InventorySystem::inventory;
    return std::find_if(list.begin(), list.end(), [&](const InventoryItem& i) { return i.uniqueID == uniqueID; });
}

}  // namespace

// Codes are spelled out here rather than cast from ItemType, so the saved format does not depend
// on the enum's values. Jewel 7 with template 4 at level 2 becomes "7:2:4:2".
std::string InventoryItem::ToString() const {
    int code = -1;
    switch (type) {
        case ItemType::Bow: code = 0; break;
        case ItemType::Outfit: code = 1; break;
        case ItemType::Jewel: code = 2; break;
        default: return {};
    }
    return std::to_string(uniqueID) + ':' + std::to_string(code) + ':' + std::to_string(itemID) + ':' +
           std::to_string(level);
}

std::string InventorySystem::SavedText() {
    std::string out = std::to_string(NextUniqueID);
    for (const auto& item : inventory) out += '-' + item.ToString();
    return out;
}

// Works on a local result and leaves the live inventory alone. One bad item throws for the whole
// text, so a partly read list is never returned.
InventorySystem::Parsed InventorySystem::ParseSavedText(const std::string& t) {
    const auto parts = text::Split(t, '-');
    Parsed p;
    p.nextUniqueID = non_negative(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) {
        const auto fields = text::Split(parts[i], ':');
        if (fields.size() != 4) throw FormatError("item \"" + std::string(parts[i]) + "\" is not id:type:item:level");
        p.items.emplace_back(non_negative(fields[0]), type_from_code(non_negative(fields[1])), non_negative(fields[2]),
                             non_negative(fields[3]));
    }
    return p;
}

void InventorySystem::Load() {
    dataPath = (nk::data_dir() / kLegacyFileName).string();
    inventory.clear();
    fromPersistentPath = false;
    // Until the saved text has been read, nothing may be written over it.
    blocked_ = true;

    // An empty stored value counts as no value and leads on to the legacy file. source follows the
    // text's origin so that a parse error names the right place.
    std::string saved = stored_text::Read(kStoreKey, "");
    std::string source = kStoreKey;
    if (saved.empty()) {
        std::optional<std::string> legacy;
        try {
            legacy = nk::read_text_file_if_exists(dataPath);
        } catch (const nk::ContentError& e) {
            throw StoredDataError(dataPath, "", e.what());
        }
        if (legacy) {
            fromPersistentPath = true;
            saved = trim(*legacy);
            source = dataPath;
        }
    }

    if (saved.empty()) {
        // First start: the default loadout, equipped.
        blocked_ = false;
        NextUniqueID = 0;
        add_unsaved(ItemType::Bow, 0, 0);
        add_unsaved(ItemType::Outfit, 0, 0);
        add_unsaved(ItemType::Jewel, 0, 0);
        PlayerData::SetUsingBowUniqueID(0);
        PlayerData::SetUsingOutfitUniqueID(1);
        PlayerData::SetUsingJewelUniqueID(2);
        // What a new player starts with is no news: the armory's badge waits for a first item.
        PlayerData::SetLastSeenArmoryCount(kDefaultLoadoutCount);
        Save();
        return;
    }

    Parsed parsed;
    try {
        // Parsing goes into a local first; if it throws, inventory is still empty and blocked_
        // still set.
        parsed = ParseSavedText(saved);
    } catch (const FormatError& e) {
        throw StoredDataError(source, saved, e.what());
    }
    blocked_ = false;
    inventory = std::move(parsed.items);
    NextUniqueID = parsed.nextUniqueID;
    // A next id at or below an owned id would hand that id out twice.
    for (const auto& item : inventory) {
        // With "2-5:0:0:0" the stored next id 2 is raised to 6. An owned id of 2147483647
        // saturates there, the value at which add_unsaved stops handing out ids.
        NextUniqueID = std::max(NextUniqueID, nk::SaturatingAdd(item.uniqueID, int32_t{1}));
    }
    // Copies the legacy inventory into the store, which later loads consult first.
    if (fromPersistentPath) Save();
}

void InventorySystem::Save() {
    if (blocked_) {
        nk::log_warning("inventory: not saved, the stored inventory could not be read");
        return;
    }
    if (inventory.empty()) return;
    nk::store().SetString(kStoreKey, SavedText());
}

// Leaves saving to the caller, so Load and crafting can make several changes and write once.
// NextUniqueID advances only when an item is really added.
std::optional<InventoryItem> InventorySystem::add_unsaved(ItemType type, int32_t itemID, int32_t level) {
    // Negative numbers would put separators into the saved text, so they are refused like -1.
    if (blocked_ || level < 0 || itemID < 0 || !is_item_type(type)) return std::nullopt;
    if (IsInventoryFull()) return std::nullopt;
    // The id after this one must still fit in 32 bits; ids are never handed out twice, so there
    // is no wrapping round to ids already used.
    if (NextUniqueID < 0 || NextUniqueID == std::numeric_limits<int32_t>::max()) {
        nk::log_warning("inventory: no unique item id is left (the next would pass 2147483647); item not added");
        return std::nullopt;
    }
    InventoryItem item(NextUniqueID, type, itemID, level);
    inventory.push_back(item);
    NextUniqueID += 1;
    return item;
}

std::optional<InventoryItem> InventorySystem::AddItem(ItemType type, int32_t itemID, int32_t level) {
    auto item = add_unsaved(type, itemID, level);
    if (item) Save();
    return item;
}

void InventorySystem::ModifyItem(int32_t uniqueID, int32_t level) {
    if (blocked_ || level < 0) return;
    const auto it = find_item(uniqueID);
    if (it == inventory.end()) return;
    it->level = level;
    Save();
}

void InventorySystem::RemoveItem(int32_t uniqueID) {
    // Negative ids are refused here as well.
    if (uniqueID < kDefaultLoadoutCount) {
        nk::log_debug("cannot remove default loadout");
        return;
    }
    if (blocked_) return;
    const auto it = find_item(uniqueID);
    if (it == inventory.end()) return;
    inventory.erase(it);
    Save();
}

void InventorySystem::DeleteInventory() {
    inventory.clear();
    // Once the reset has deleted an unreadable saved text there is nothing left to protect.
    if (blocked_ && !nk::store().HasKey(kStoreKey)) blocked_ = false;
    // The list is empty by now, so this call leaves the stored text as it is. NextUniqueID keeps
    // its value too.
    Save();
}

// Load does not apply the limit, so a longer saved list is kept whole and simply counts as full.
bool InventorySystem::IsInventoryFull() noexcept { return GetInventorySize() >= MaxInventorySize; }

int32_t InventorySystem::GetInventorySize() noexcept { return static_cast<int32_t>(inventory.size()); }

// order is the position in the list; removing an item moves the later ones down by one.
std::optional<InventoryItem> InventorySystem::GetInventoryItemByOrder(int32_t order) {
    if (order < 0 || order >= GetInventorySize()) return std::nullopt;
    return inventory[static_cast<size_t>(order)];
}

std::optional<InventoryItem> InventorySystem::GetInventoryItemByID(int32_t uniqueID) {
    const auto it = find_item(uniqueID);
    if (it == inventory.end()) return std::nullopt;
    return *it;
}

// Multiplies the average rank, as a share of the top rank, by each rank's own share. Ranks 2, 3
// and 3 give 8/9 * 2/3, about 0.59. A maxRank passed in above the given ranks lowers the result:
// ranks 2 and 2 with maxRank 4 give 1/2 * 1/4 = 0.125. This is a fraction, whereas
// GetNewItemWithCraft takes a percentage.
float InventorySystem::GetChanceToGetHigherItem(const std::vector<int32_t>& ranks, int32_t& maxRank) {
    for (int32_t r : ranks) maxRank = std::max(maxRank, r);
    if (ranks.empty() || maxRank <= 0) return 0.0f;
    int64_t sum = 0;
    float product = 1.0f;
    const float top = static_cast<float>(maxRank);
    for (int32_t r : ranks) {
        sum += r;
        product *= static_cast<float>(r) / top;
    }
    return static_cast<float>(sum) / static_cast<float>(ranks.size()) / top * product;
}

std::optional<InventoryItem> InventorySystem::GetNewItemWithCraft(const std::vector<int32_t>& uniqIDs, float chance,
                                                                  int32_t nextRankWillGet, ItemType itype) {
    if (blocked_) return std::nullopt;
    const int32_t roll = nk::rng().Range(0, 100);
    // With chance 60 and nextRankWillGet 4, a roll of 59 gives rank 4 and a roll of 60 gives rank
    // 3.
    const int32_t rank = static_cast<float>(roll) >= chance ? nextRankWillGet - 1 : nextRankWillGet;

    // Stays -1 when no tables are loaded or the type is not an item, which ends the craft before
    // anything is consumed.
    int32_t newID = -1;
    if (const GameData* data = GameData::instance) {
        switch (itype) {
            case ItemType::Jewel: newID = data->GetRandomJewelIDByRank(rank); break;
            case ItemType::Bow: newID = data->GetRandomBowIDByRank(rank); break;
            case ItemType::Outfit: newID = data->GetRandomStickmanIDByRank(rank, true); break;
            default: break;
        }
    }
    // Nothing to give: the items are kept rather than consumed for nothing.
    if (newID < 0) {
        nk::log_warning("crafting: no item of rank " + std::to_string(rank) + " for this kind; nothing consumed");
        return std::nullopt;
    }

    // Consume and add in memory, then save once, so the saved text never holds a half-done craft.
    int32_t level = 0;
    // The lookup is repeated for each id because erase invalidates iterators. An id listed twice
    // is no longer found the second time and is skipped. A default item stays but still counts
    // toward the level.
    for (int32_t id : uniqIDs) {
        const auto it = find_item(id);
        if (it == inventory.end()) continue;
        level = std::max(level, it->level);
        if (id < kDefaultLoadoutCount) {
            nk::log_debug("cannot remove default loadout");
            continue;
        }
        inventory.erase(it);
    }
    // Adding after the erasures lets a craft succeed in an inventory that was exactly full,
    // provided an item was consumed.
    auto item = add_unsaved(itype, newID, level);
    Save();
    return item;
}

int32_t InventorySystem::BestRankWeapon() {
    const GameData* data = GameData::instance;
    if (!data) return 0;
    int32_t best = 0;
    for (const auto& item : inventory) {
        if (item.type != ItemType::Bow) continue;
        // Items whose template is not in the tables are passed over. A result of 0 can also mean
        // that the best bow has rank 0.
        if (const auto* t = data->GetBowTemplate(item.itemID)) best = std::max(best, t->equipment.Rank);
    }
    return best;
}

int32_t InventorySystem::BestRankOutfit() {
    const GameData* data = GameData::instance;
    if (!data) return 0;
    int32_t best = 0;
    for (const auto& item : inventory) {
        if (item.type != ItemType::Outfit) continue;
        if (const auto* t = data->GetStickmanTemplate(item.itemID, true)) best = std::max(best, t->equipment.Rank);
    }
    return best;
}

}  // namespace nockout
