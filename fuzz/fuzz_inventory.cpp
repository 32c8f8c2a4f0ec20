// The owned items' saved text ("3-0:0:0:0-1:1:0:0-2:2:0:0"), from the store key or, when that is
// empty, from the legacy file. The first byte picks where the text is put.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "data/format_error.h"
#include "data/inventory_system.h"
#include "fuzz_support.h"

using namespace nockout;
using namespace nockout::fuzz;

namespace {

// Made on the first call and reused for the rest of the run. The process id in the name keeps
// fuzzers running side by side out of each other's files.
const std::filesystem::path& data_dir() {
    static const std::filesystem::path dir = [] {
        // A folder in memory when there is one: the legacy file is written for every input.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto d = base / ("nockout-fuzz-inventory-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte is the selector, so an empty input has nothing to choose with.
    if (size == 0) return 0;
    // Only the lowest bit counts: an odd first byte puts the text in the legacy file, an even one
    // under the store key.
    const bool legacy = data[0] & 1;
    const std::string text = Text(data + 1, size - 1);

    bool reads = false;
    try {
        const auto parsed = InventorySystem::ParseSavedText(text);
        reads = true;
        // SavedText takes no list and writes out the shared static state, so the parsed items and
        // the next id have to be put there first.
        InventorySystem::inventory = parsed.items;
        InventorySystem::NextUniqueID = parsed.nextUniqueID;
        const auto again = InventorySystem::ParseSavedText(InventorySystem::SavedText());
        Check(again.items == parsed.items && again.nextUniqueID == parsed.nextUniqueID,
              "a saved inventory reads differently once saved again");
    } catch (const FormatError&) {
    }
    // The list is static and outlives this step; emptied here, it holds afterwards only what Load
    // put there.
    InventorySystem::inventory.clear();

    nk::set_data_dir(data_dir());
    // A static initialiser runs once, so the clean-up is registered once however many inputs
    // follow. data_dir() has already been called above, so its path is built before the
    // registration and still exists when the handler runs at exit.
    static const bool cleaned = [] {
        return std::atexit([] {
                   std::error_code ec;
                   std::filesystem::remove_all(data_dir(), ec);
               }) == 0;
    }();
    (void)cleaned;
    const auto file = data_dir() / InventorySystem::kLegacyFileName;
    StoreFixture f;
    if (legacy) {
        std::ofstream(file, std::ios::binary) << text;
        f.store.writes = 0;
    } else {
        // A file left by an earlier legacy input would otherwise be loaded when this input's text
        // is empty.
        std::filesystem::remove(file);
        f.Put(InventorySystem::kStoreKey, text);
    }
    try {
        InventorySystem::Load();
        Check(!InventorySystem::IsBlocked(), "a loaded inventory refuses changes");
        for (const auto& item : InventorySystem::inventory) {
            // INT32_MAX is let through because no larger id exists to be the next one.
            Check(item.uniqueID < InventorySystem::NextUniqueID || item.uniqueID == INT32_MAX,
                  "the next unique id is one already owned");
        }
        // A legacy text reaches the store only through loading, and an empty one sends Load to the
        // file, so neither fits these two checks.
        if (!legacy && !text.empty()) {
            Check(reads, "a saved text the parser refuses was loaded");
            Check(f.store.writes == 0, "loading from the store wrote to it");
        }
        // What is stored now reads back as the list in memory (an empty list is never stored).
        if (!InventorySystem::inventory.empty()) {
            const auto stored = InventorySystem::ParseSavedText(f.store.GetString(InventorySystem::kStoreKey, ""));
            Check(stored.items == InventorySystem::inventory, "the stored inventory is not the one in memory");
        }
        (void)InventorySystem::AddItem(ItemType::Bow, 1, 0);
    } catch (const StoredDataError&) {
        if (!legacy) Check(!reads, "a saved text the parser reads was refused");
        Check(f.store.writes == 0, "an inventory that does not read was written over");
        Check(InventorySystem::IsBlocked(), "an inventory that does not read accepts changes");
        (void)InventorySystem::AddItem(ItemType::Bow, 1, 0);
        // Adding, removing and modifying are each tried, since any of them could save the list
        // over the text that failed to read.
        InventorySystem::RemoveItem(5);
        InventorySystem::ModifyItem(0, 3);
        Check(f.store.writes == 0, "a change was written over an inventory that does not read");
    }
    InventorySystem::inventory.clear();
    return 0;
}
