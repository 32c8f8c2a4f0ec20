#pragma once
// A bow: it turns a shot into arrows, one per launch point, each aimed along the line from the
// bow's centre through its point, and keeps its string and resting arrows in step with the hand.
#include <functional>
#include <string>
#include <vector>

#include "data/equipment.h"
#include "platform/core/behaviour.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"

namespace nockout {

class Arrow;
class Stickman;
class GuideLineDrawer;

class Bow : public nk::Behaviour, public Equipment {
public:
    // Builds a fresh arrow (a root object carrying an Arrow) in the world.
    using ArrowTemplate = std::function<Arrow*(nk::World&)>;

    int numArrow = 1;
    int repeatArrow = 1;
    int aimRange = 5;
    float bowMaxVelocity = 30;
    // The build size of the bow (its holder's): its launch points and the lowering of repeat
    // volleys are lengths of the bow, times this.
    float size = 1;
    std::vector<nk::Handle<nk::Object>> shootPositions;
    ArrowTemplate arrowTemplate;
    std::vector<nk::Handle<GuideLineDrawer>> drawer;
    nk::Handle<nk::Object> stringStartPos, stringMidPos, stringEndPos;
    nk::Handle<nk::LineRenderer> bowString;
    std::vector<nk::Handle<nk::Object>> fakeArrow;
    nk::Handle<nk::Sprite> bowSprite;
    std::string bowBlue = "bow0_blue", bowRed = "bow0_red";
    nk::Handle<Stickman> holder;

    nk::Handle<nk::RigidBody> body;
    nk::Handle<nk::Collider> collider;

    void SetWeapon(Stickman* holder);
    void LineDrag(nk::Vec2 position);
    void ShowShootLine(float multiplier);
    // One volley from the live launch points.
    void Shoot(float multiplier, nk::Color colour, nk::Vec2 reduce);
    // One volley from captured launch points and bow position.
    void Shoot(float multiplier, nk::Color colour, nk::Vec2 reduce, const std::vector<nk::Vec2>& spos,
               nk::Vec2 bowPos);
    // A skill arrow from anywhere, at full speed.
    Arrow* ShootArrowFromPosition(nk::Vec2 shootPos, nk::Vec2 shootVector, nk::Color colour);
    [[nodiscard]] std::vector<nk::Vec2> GetCurrenShootPositions() const;
    [[nodiscard]] nk::Vec2 GetBowPositionWhenShoot() const;
    void ShowFakeArrowAgain();
    void ThrowIt();
    void FixString();

    // Arrows released by the last volley (tests and replays read them).
    std::vector<nk::Handle<Arrow>> lastVolley;

    void Update() override;

private:
    void ReleaseString();
    void Volley(float multiplier, nk::Color colour, nk::Vec2 reduce, const std::vector<nk::Vec2>& spos,
                nk::Vec2 bowPos);
    Arrow* MakeArrow(nk::Vec2 at);
};

}  // namespace nockout
