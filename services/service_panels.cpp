/*
 * Registers three named panels whose callbacks look up the sharing or advert object when they are
 * opened, not at registration. Registering therefore needs neither object to exist yet, and a
 * panel opened without its object shows nothing.
 */
#include "services/service_panels.h"

#include "platform/core/log.h"
#include "platform/ui/panel_registry.h"
#include "services/goad.h"
#include "services/local_ad_service.h"
#include "services/rava.h"

namespace nockout {

void RegisterServicePanels(nk::PanelRegistry& registry) {
    registry.Add({"share", "the share sheet with a screenshot of the menu", [](nk::World&) {
                      // Find has already logged a warning when it returns null.
                      if (RAVA* r = RAVA::Find()) r->Share();
                  }});
    registry.Add({"advert", "a rewarded video (watch it to the end or close it early)", [](nk::World&) {
                      GOAD* ads = GOAD::Find();
                      if (!ads) return;
                      // A false result means no video started. The two callbacks only log, so
                      // watching to the end grants nothing here.
                      if (!ads->ShowRewarded([] { nk::log_info("advert: the reward was earned"); },
                                             [] { nk::log_info("advert: closed early, no reward"); }))
                          nk::log_warning("advert: no rewarded video is ready (--ads off?)");
                  }});
    registry.Add({"interstitial", "an advert between matches (ignores the spacing)", [](nk::World&) {
                      GOAD* ads = GOAD::Find();
                      // The tests run left to right, so the service is asked about an advert only
                      // once both pointers are known to be set.
                      if (!ads || !ads->Service() || !ads->Service()->IsInterstitialLoaded()) {
                          nk::log_warning("interstitial: none is ready (--ads off?)");
                          return;
                      }
                      ads->Service()->ShowInterstitial();
                  }});
}

}  // namespace nockout
