#include "data/settlement.h"

#include <exception>
#include <string>

#include "data/inventory_system.h"
#include "platform/core/log.h"
#include "platform/store/settings_store.h"

namespace nockout {

bool Settle(const std::function<bool()>& fn) {
    try {
        return nk::store().Atomically([&] { return fn(); });
    } catch (const nk::StoreError& e) {
        // Nothing of it was kept: items the inventory took in memory go too.
        try {
            InventorySystem::Load();
        } catch (const std::exception& again) {
            nk::log_error(std::string("the inventory could not be read back: ") + again.what());
        }
        nk::report_store_failure(e);
        return false;
    }
}

}  // namespace nockout
