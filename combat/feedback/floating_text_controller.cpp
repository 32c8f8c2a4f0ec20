/*
 * Spawns floating texts through a single registered controller. Awake claims the singleton slot
 * and publishes the instance, the static Show forwards to it, and ShowFloatingText builds a copy,
 * starts it and schedules its removal.
 */
#include "combat/feedback/floating_text_controller.h"

#include <typeindex>

#include "combat/feedback/floating_text.h"
#include "platform/core/world.h"

namespace nockout {

void FloatingTextController::Awake() {
    if (!GetWorld().ClaimSingleton(std::type_index(typeid(FloatingTextController)), this)) {
        // A duplicate leaves here, before it can replace the instance.
        GetObject().RemoveComponent(this);
        return;
    }
    instance = this;
    if (!floatingText) floatingText = BuildFloatingText;
}

void FloatingTextController::OnDestroy() {
    // Only the published controller clears the handle; a destroyed duplicate must leave the live
    // one in place.
    if (instance.get() == this) instance.reset();
}

nk::Object* FloatingTextController::ShowFloatingText(const std::string& content, nk::Color color, float duration,
                                                     nk::Vec2 position) {
    if (!floatingText) return nullptr;
    nk::Object* o = floatingText(GetWorld());
    if (!o) return nullptr;
    if (auto* t = o->GetInChildren<FloatingText>(true)) t->ShowText(content, color, duration, position);
    o->Destroy(duration * 1.25f);
    return o;
}

void FloatingTextController::Show(const std::string& content, nk::Color color, float duration, nk::Vec2 position) {
    if (instance) instance->ShowFloatingText(content, color, duration, position);
}

}  // namespace nockout
