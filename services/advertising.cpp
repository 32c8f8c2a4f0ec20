/*
 * Hands out the advertising service in use: the one given to set_advertising, or else a shared
 * local one that logs and counts requests.
 */
#include "services/advertising.h"

#include "platform/core/log.h"

namespace nockout {

namespace {
Advertising* g_service = nullptr;
}

void LocalAdvertising::ShowInterstitial(const std::string& placement) {
    ++requests_;
    nk::log_info("advertising: an interstitial would show now (" + placement + ")");
}

Advertising& advertising() {
    static LocalAdvertising local;
    return g_service ? *g_service : local;
}

void set_advertising(Advertising* service) noexcept { g_service = service; }

}  // namespace nockout
