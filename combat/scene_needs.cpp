#include "combat/scene_needs.h"

#include <set>

#include "platform/core/behaviour.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace nockout {

namespace {

// The pieces already reported in this scene; it goes with the scene, so the next one reports anew.
class ReportedLacks : public nk::Behaviour {
public:
    std::set<std::string> pieces;
};

constexpr const char* kHolderName = "ReportedLacks";

}  // namespace

bool WarnSceneLacks(nk::World& world, const std::string& piece, const std::string& consequence) {
    ReportedLacks* reported = world.FindObjectOfType<ReportedLacks>(true);
    if (!reported) reported = world.Create(kHolderName)->Add<ReportedLacks>();
    if (!reported->pieces.insert(piece).second) return false;
    const std::string& scene = world.CurrentScene();
    nk::log_warning((scene.empty() ? std::string("this scene") : "scene \"" + scene + "\"") + " has no " + piece +
                    ": " + consequence);
    return true;
}

}  // namespace nockout
