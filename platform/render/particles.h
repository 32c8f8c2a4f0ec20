#pragma once
// A small particle system: burst and rate emitters, lifetime, speed, spread, gravity, size and
// colour over life, in world space or following its object.
// In world space the numbers of a config are world units whatever the scale of the object the
// system sits on (it only turns and mirrors the emission); in local space they are the object's.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/components.h"

namespace nk {

struct ParticleConfig {
    std::string picture = "particle_soft";  // atlas name of one particle
    float duration = 1.0f;        // seconds the emitter runs
    bool loop = false;
    float rate = 0;               // particles per second while running
    int burst = 10;               // particles at the start
    float lifetimeMin = 0.5f, lifetimeMax = 1.0f;
    float speedMin = 1, speedMax = 3;
    float direction = 90;         // degrees, in the object's space
    float spread = 360;           // degrees around the direction
    float gravity = 0;            // world units / s^2 downwards
    float drag = 0;               // per second
    float sizeStart = 0.3f, sizeEnd = 0.0f;
    float spin = 0;               // degrees per second
    Color colorStart = kWhite, colorEnd{1, 1, 1, 0};
    float shapeRadius = 0;        // particles start inside this circle
    bool worldSpace = true;       // false: particles move with the object
    int maxParticles = 200;
    // Variety, so a burst never looks stamped out.
    float sizeJitter = 0.3f;      // each particle's size is scaled by 1 +- this
    float startRotation = 0;      // degrees
    float startRotationJitter = 0;  // degrees, random start angle either way
    bool alignToVelocity = false; // turn each particle along its motion (sparks, streaks)
    float stretch = 1;            // length over width of one particle
    bool shapeEdge = false;       // start on the circle's edge instead of inside it (rings, bubbles)
    bool radial = false;          // move away from the centre instead of along direction+spread
    float fadeInFraction = 0;     // share of the life spent fading in from transparent
    Color colorMid{};             // with useMid, the colour halfway through the life
    bool useMid = false;
    bool additive = false;        // light adds up (fire, flashes, glows)
};

// Colour of a particle at a point (0..1) of its life.
[[nodiscard]] Color ParticleColorAt(const ParticleConfig& c, float t);

class ParticleSystem : public Renderable {
public:
    ParticleConfig config;
    float scale = 1.0f;  // multiplies counts (the blood setting) and is not applied to sizes

    void Play();
    void Stop(bool clear = false);
    [[nodiscard]] bool IsPlaying() const noexcept { return playing_; }
    // True while the emitter runs or particles are still alive.
    [[nodiscard]] bool IsAlive() const noexcept { return playing_ || !particles_.empty(); }
    void Simulate(float dt);  // called by the renderer's update, or by tests

    struct Particle {
        Vec2 pos, vel;   // world space, or the object's space when the config is not in world space
        float age, life, rot;
        float sizeScale = 1;
    };
    // Size of a particle now, in world units before the object's scale.
    [[nodiscard]] float SizeOf(const Particle& p) const;
    [[nodiscard]] const std::vector<Particle>& Particles() const noexcept { return particles_; }

protected:
    void OnAttach() override;
    void OnDetach() override;

private:
    void emit(int n);
    [[nodiscard]] float random01();
    std::vector<Particle> particles_;
    uint64_t rngState_ = 0;
    float elapsed_ = 0;
    float emitCarry_ = 0;
    bool playing_ = false;
    Vec2 lastOrigin_{};
};

// Advances every particle system of the world by the frame's game time; the engine calls it.
void SimulateParticles(World& w);

}  // namespace nk
