#pragma once
// An arrow in flight: it turns to face its velocity, and on its first contact it sticks in an
// enemy's body zone (handing over the damage) or in the ground, or breaks on a shield.
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/particles.h"

namespace nockout {

class Stickman;

class Arrow : public nk::Behaviour {
public:
    float damage = 0;
    bool flying = false;
    nk::Handle<Stickman> shooter;
    // The shooter's team and facing (+1 right, -1 left) when the arrow left the bow: they decide
    // whom it passes and which shields stop it, even once the shooter has fallen or turned.
    int shooterTeam = 0;
    bool hasShooterTeam = false;
    float shooterSide = 1;
    // Arrow picture per bow id; an empty or missing entry keeps the current picture.
    std::vector<std::string> skins;
    // Optional trail effect per bow id (an entry may be empty).
    std::vector<nk::Handle<nk::ParticleSystem>> particles;
    float aliveTime = 0;
    bool fromSkill = false;
    nk::Handle<nk::AudioSource> source;

    nk::Handle<nk::Sprite> sprite;
    nk::Handle<nk::TrailRenderer> trail;
    nk::Handle<nk::RigidBody> body;
    nk::Handle<nk::Collider> collider;

    void Shoot(nk::Vec2 position, nk::Vec2 direction, float maxVelocity, float multiplier, float damage,
               nk::Color colour, Stickman* shooter);
    void SetArrowSkin(int id);
    // Plays a clip of the sound table when the player has sound on.
    void PlaySound(int clip);

    void FixedUpdate() override;
    void OnContactBegin(const nk::Contact& c) override;

private:
    void Stick(nk::Object& into);
    nk::Vec2 field_{};  // half the view, read at launch
};

}  // namespace nockout
