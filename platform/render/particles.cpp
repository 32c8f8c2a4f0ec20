/*
 * Emits, moves and retires particles on the CPU; drawing code reads the results. Play restarts the
 * clock and fires the burst, then each Simulate step ages and removes old particles before adding
 * new ones. Attaching registers a system with the world, which is how SimulateParticles finds it.
 */
#include "platform/render/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

namespace nk {

// With a middle colour each half of the life is its own blend: t = 0.75 lies halfway from middle
// to end. The fade-in then scales alpha only.
Color ParticleColorAt(const ParticleConfig& c, float t) {
    t = Clamp01(t);
    Color col = !c.useMid ? Color::Lerp(c.colorStart, c.colorEnd, t)
                : t < 0.5f ? Color::Lerp(c.colorStart, c.colorMid, t * 2)
                           : Color::Lerp(c.colorMid, c.colorEnd, t * 2 - 1);
    if (c.fadeInFraction > 0 && t < c.fadeInFraction) col.a *= t / c.fadeInFraction;
    return col;
}

float ParticleSystem::random01() {
    // A private generator: decorative particles must not move the game's seeded random source.
    if (rngState_ == 0) rngState_ = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(Sequence() + 1);
    // These shifts would keep a zero state at zero for good, hence the seeding above.
    rngState_ ^= rngState_ << 13;
    rngState_ ^= rngState_ >> 7;
    rngState_ ^= rngState_ << 17;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(rngState_ >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Play() {
    playing_ = true;
    elapsed_ = 0;
    emitCarry_ = 0;
    // Rounded to nearest: a burst of 10 at scale 0.25 emits 3. Particles still alive from an
    // earlier run stay.
    if (config.burst > 0 && scale > 0) emit(static_cast<int>(std::lround(config.burst * scale)));
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

float ParticleSystem::SizeOf(const Particle& p) const {
    float t = p.life > 0 ? Clamp01(p.age / p.life) : 1.0f;
    return Lerp(config.sizeStart, config.sizeEnd, t) * p.sizeScale;
}

void ParticleSystem::emit(int n) {
    if (n <= 0) return;
    const Object& o = GetObject();
    Affine m = o.WorldMatrix();
    // Local particles start around zero because the object's matrix is applied when they are
    // drawn.
    Vec2 origin = config.worldSpace ? m.t : Vec2{};
    lastOrigin_ = origin;
    // Particles beyond maxParticles are dropped, not postponed.
    for (int i = 0; i < n && static_cast<int>(particles_.size()) < config.maxParticles; ++i) {
        Particle p{};
        // Start point inside (or on) the shape circle.
        float a = random01() * 360.0f;
        // The square root spreads points evenly over the area: a quarter of them fall within half
        // the radius.
        float r = config.shapeRadius * (config.shapeEdge ? 1.0f : std::sqrt(random01()));
        Vec2 offset = Vec2::FromAngleDeg(a) * r;
        Vec2 dir;
        if (config.radial && r > 1e-6f) {
            dir = offset / r;
        } else {
            float ang = config.direction + (random01() - 0.5f) * config.spread;
            dir = Vec2::FromAngleDeg(ang);
        }
        if (config.worldSpace) {
            // Turned (and mirrored) with the object, but never scaled: the sizes in the config are
            // world units, the same for an effect under a scaled figure and one on its own.
            offset = m.ApplyVector(offset).Normalized() * r;
            dir = m.ApplyVector(dir).Normalized();
        }
        float speed = Lerp(config.speedMin, config.speedMax, random01());
        p.pos = origin + offset;
        p.vel = dir * speed;
        p.age = 0;
        // The floor keeps life above zero, as ages are divided by it.
        p.life = std::max(0.01f, Lerp(config.lifetimeMin, config.lifetimeMax, random01()));
        p.rot = config.startRotation + (random01() * 2 - 1) * config.startRotationJitter;
        p.sizeScale = 1.0f + (random01() * 2 - 1) * config.sizeJitter;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.vel.y -= config.gravity * dt;
        // Clamped because a long step would otherwise reverse the motion: drag 5 over 0.3 s gives
        // -0.5.
        if (config.drag > 0) p.vel *= std::max(0.0f, 1.0f - config.drag * dt);
        p.pos += p.vel * dt;
        p.rot += config.spin * dt;
    }
    // Removing first frees places under maxParticles for this step's new particles.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });

    if (!playing_) return;
    float runFor = dt;
    // Only the time left counts for emission: with duration 1 and 0.95 elapsed, a 0.1 s step emits
    // for 0.05 s.
    if (!config.loop && elapsed_ + dt > config.duration) runFor = std::max(0.0f, config.duration - elapsed_);
    elapsed_ += dt;
    if (config.rate > 0 && scale > 0) {
        // The fraction carries over, so low rates still emit: 0.16 a step yields the first
        // particle on the seventh.
        emitCarry_ += config.rate * scale * runFor;
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        emit(n);
    }
    if (config.loop && elapsed_ >= config.duration) {
        // The overshoot is kept so loops hold their rhythm. A step spanning several periods still
        // fires one burst.
        elapsed_ = std::fmod(elapsed_, std::max(config.duration, 1e-3f));
        if (config.burst > 0 && scale > 0) emit(static_cast<int>(std::lround(config.burst * scale)));
    }
    if (!config.loop && elapsed_ >= config.duration) playing_ = false;
}

void ParticleSystem::OnAttach() {
    Renderable::OnAttach();
    GetWorld().Register(typeid(ParticleSystem), this);
}

void ParticleSystem::OnDetach() {
    GetWorld().Unregister(typeid(ParticleSystem), this);
    Renderable::OnDetach();
}

void SimulateParticles(World& w) {
    float dt = w.Time().deltaTime;
    // Disabled systems are skipped, so their particles freeze instead of ageing.
    for (ParticleSystem* ps : w.Registered<ParticleSystem>())
        if (ps->Enabled()) ps->Simulate(dt);
}

}  // namespace nk
