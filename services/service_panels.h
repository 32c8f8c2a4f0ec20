#pragma once
// The services' screens by name, so the command line can open them over the menu:
// `--scene menu --panel share` (the share sheet), `advert` (a rewarded video), `interstitial`.
namespace nk {
class PanelRegistry;
}

namespace nockout {

void RegisterServicePanels(nk::PanelRegistry& registry);

}  // namespace nockout
