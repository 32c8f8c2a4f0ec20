#pragma once
// The single spawner of floating texts. Each text is a fresh copy of the template, destroyed
// after duration x 1.25 seconds.
#include <functional>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace nockout {

// Colours of the numbers and words the fight shows.
inline constexpr nk::Color kTextWhite = nk::kWhite;                          // body hit, plain damage, "Dodge", "Blocked"
inline constexpr nk::Color kTextRed = nk::kRed;                              // head hit, "Critical"
inline constexpr nk::Color kTextBlack = nk::kBlack;                          // "Lethal"
inline constexpr nk::Color kTextFire = nk::Color::Bytes(255, 127, 39, 255);  // burn damage
inline constexpr nk::Color kTextPoison = nk::kGreen;                         // poison damage

class FloatingTextController : public nk::Behaviour {
public:
    // The floating-text template (a builder of a fresh copy).
    std::function<nk::Object*(nk::World&)> floatingText;
    // The first live controller; a later one removes itself.
    static inline thread_local nk::Handle<FloatingTextController> instance;

    // Returns the new text object (nullptr without a template).
    nk::Object* ShowFloatingText(const std::string& content, nk::Color color, float duration, nk::Vec2 position);

    // Shows a text through the instance; does nothing when there is none (tests, menus).
    static void Show(const std::string& content, nk::Color color, float duration, nk::Vec2 position);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace nockout
