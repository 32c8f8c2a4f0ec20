/*
 * Gives callers the service last set, or a function-local one that counts and logs requests;
 * setting null brings the local one back.
 */
#include "services/sharing.h"

#include "platform/core/log.h"

namespace nockout {

namespace {
Sharing* g_service = nullptr;
}

void LocalSharing::Share() {
    ++requests_;
    nk::log_info("sharing: the screenshot and the share text would go to the share sheet now");
}

Sharing& sharing() {
    static LocalSharing local;
    return g_service ? *g_service : local;
}

void set_sharing(Sharing* service) noexcept { g_service = service; }

}  // namespace nockout
