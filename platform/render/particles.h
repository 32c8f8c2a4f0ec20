#pragma once
// A small particle system: burst and rate emitters, lifetime, speed, spread, gravity, size and
// colour over life, in world space or following its object.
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
};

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
        Vec2 pos, vel;
        float age, life, rot;
    };
    [[nodiscard]] const std::vector<Particle>& Particles() const noexcept { return particles_; }

private:
    void emit(int n);
    std::vector<Particle> particles_;
    float elapsed_ = 0;
    float emitCarry_ = 0;
    bool playing_ = false;
    Vec2 lastOrigin_{};
};

// Advances every particle system of the world by the frame's game time; the engine calls it.
void SimulateParticles(World& w);

}  // namespace nk
