#pragma once
// Turns the drags of one drag surface into a person's aim and shot: the drag line from the press
// to the finger, the shot pointing the opposite way, the length setting the draw strength.
// Also the in-match skill and potion buttons of that person.
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"

namespace nockout {

class DragScreen;
class Stickman;

class PlayerController : public nk::Behaviour {
public:
    // World units of drag that make a full draw.
    static constexpr float kFullDrawLength = 12.5f;
    // The drag line and its markers sit in front of the field.
    static constexpr float kLineZ = 10.0f;
    // What the potion costs in coins when no potion is left.
    static constexpr int kPotionCoinPrice = 300;

    nk::Handle<DragScreen> dragger;
    nk::Handle<nk::LineRenderer> line;
    // A wider dark line under it, so the drag shows against light skies as well.
    nk::Handle<nk::LineRenderer> lineEdge;
    nk::Handle<nk::Transform> startCircle, endCircle;
    nk::Handle<Stickman> archer;
    nk::Event<> OnUseMana;

    // clamp01(|p0 - p1| / 12.5) of the drag line's two points.
    [[nodiscard]] float DraggingForce() const;

    void OnDragStart(nk::Vec3 vStart);
    void OnDrag(nk::Vec3 vEnd);
    void OnDragEnd();

    void RestoreHealth();
    void OpenShield();
    void RainArrow();
    void Flash();
    // The mana potion: a stored potion, else 300 coins; then a full refill.
    void RestoreMana();

    void Start() override;
    void OnDestroy() override;

    // Shots this controller asked for (tests and the statistics overlay read it).
    int shotsRequested = 0;

private:
    [[nodiscard]] nk::Vec2 ToWorld(nk::Vec3 screen) const;
    // The game stands still (time scale 0): no aim and no shot.
    [[nodiscard]] bool Paused() const;
    void Unsubscribe();
    nk::Handle<DragScreen> subscribedTo_;
    nk::Subscription subStart_ = 0, subDrag_ = 0, subEnd_ = 0;
};

// The drag line (hidden) and its two green markers, children of `parent`, wired to the controller.
void BuildDragLine(nk::World& world, PlayerController& controller, nk::Object* parent);

}  // namespace nockout
