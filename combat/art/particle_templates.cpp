/*
 * Describes the battle's particle effects as named sets of emitter settings and paints the fx_
 * pictures they draw with. Small builder functions fill in one configuration apiece, some starting
 * from a copy of a related effect and overriding part of it. The results go into a table built on
 * first use, and lookups by name hand out pointers into it. A separate registration step puts the
 * pictures into the shared atlas, and the settings refer to them by name alone, so the two sets of
 * names must agree.
 */
#include "combat/art/particle_templates.h"

#include <map>

#include "combat/art/palette.h"
#include "platform/render/atlas.h"

namespace nockout {

namespace {

using nk::Color;
using nk::ParticleConfig;
namespace pal = palette;

// Sizes are world units of the battlefield, where a fighter stands about 11 units tall and
// its head is about 2 units across.

ParticleConfig HitBlood() {
    // Fields left unset keep ParticleConfig's defaults, so a changed default there would alter
    // these effects too.
    ParticleConfig c;
    c.picture = "fx_drop";
    c.duration = 0.1f;
    c.burst = 22;
    c.lifetimeMin = 0.45f, c.lifetimeMax = 0.9f;
    c.speedMin = 6, c.speedMax = 16;
    c.spread = 360;
    c.gravity = 38;
    c.drag = 1.2f;
    c.sizeStart = 0.9f, c.sizeEnd = 0.35f;
    c.sizeJitter = 0.4f;
    // The drop picture lies along +x with its point forward, so turning it to the velocity makes
    // the point lead.
    c.alignToVelocity = true;
    c.stretch = 1.6f;
    c.colorStart = pal::kBlood;
    // Fades to a darker version of the same red rather than to black: 0.4 darker turns a red of
    // 176 into about 106, while alpha goes to 0.
    c.colorEnd = pal::WithAlpha(pal::Darker(pal::kBlood, 0.4f), 0);
    c.shapeRadius = 0.3f;
    return c;
}

ParticleConfig TearBlood() {
    // Keeps the picture, gravity, drag, stretch and colours of the hit, so changing those in
    // HitBlood changes this effect as well.
    ParticleConfig c = HitBlood();
    c.duration = 1.6f;
    c.burst = 26;
    // The burst opens the wound and the rate keeps it flowing: 26 at once plus 55 a second over
    // 1.6 seconds is about 114 drops.
    c.rate = 55;
    c.direction = 90;
    c.spread = 55;
    c.speedMin = 8, c.speedMax = 18;
    c.lifetimeMin = 0.5f, c.lifetimeMax = 1.0f;
    c.sizeStart = 1.0f, c.sizeEnd = 0.4f;
    return c;
}

ParticleConfig FireBurn() {
    ParticleConfig c;
    c.picture = "fx_flame";
    c.loop = true;
    c.duration = 1;
    // No burst, so the fire is fed purely by the rate and does not pulse at the start of a loop.
    // At 46 a second and an average life of 0.65 seconds, about 30 flames are alive at a time.
    c.burst = 0;
    c.rate = 46;
    c.lifetimeMin = 0.45f, c.lifetimeMax = 0.85f;
    c.speedMin = 4, c.speedMax = 8;
    c.direction = 90;
    c.spread = 24;
    // Negative gravity is the opposite of the pull on the blood drops: it speeds the flames
    // upwards as they shrink.
    c.gravity = -6;
    c.drag = 0.6f;
    c.sizeStart = 2.6f, c.sizeEnd = 0.6f;
    c.sizeJitter = 0.35f;
    c.colorStart = Color::Bytes(255, 230, 120, 240);
    c.colorMid = Color::Bytes(255, 127, 39, 200);
    c.colorEnd = Color::Bytes(200, 30, 10, 0);
    c.useMid = true;
    c.fadeInFraction = 0.1f;
    c.shapeRadius = 2.2f;
    c.additive = true;
    // The flame picture has an upright tip and is not turned to its velocity, so the starting tilt
    // stays small.
    c.startRotationJitter = 12;
    return c;
}

ParticleConfig PoisonToxic() {
    ParticleConfig c;
    c.picture = "fx_bubble";
    c.loop = true;
    c.duration = 1;
    c.burst = 6;
    c.rate = 24;
    c.lifetimeMin = 1.0f, c.lifetimeMax = 1.7f;
    c.speedMin = 2.5f, c.speedMax = 5;
    c.direction = 90;
    c.spread = 30;
    c.gravity = -2;
    // Bubbles swell as they rise and fade, the reverse of the shrinking used by the flames and
    // shards.
    c.sizeStart = 0.7f, c.sizeEnd = 1.7f;
    c.sizeJitter = 0.45f;
    c.colorStart = Color::Bytes(150, 240, 70, 240);
    c.colorEnd = Color::Bytes(60, 160, 30, 0);
    c.fadeInFraction = 0.2f;
    c.shapeRadius = 2.4f;
    return c;
}

ParticleConfig Freeze() {
    ParticleConfig c;
    c.picture = "fx_shard";
    c.loop = true;
    c.duration = 0.6f;
    c.burst = 14;
    c.rate = 22;
    c.lifetimeMin = 0.7f, c.lifetimeMax = 1.3f;
    c.speedMin = 1, c.speedMax = 3.5f;
    c.direction = 90;
    c.spread = 70;
    c.gravity = 1.5f;
    c.sizeStart = 1.1f, c.sizeEnd = 0.2f;
    c.spin = 120;
    c.startRotationJitter = 180;
    c.colorStart = Color::Bytes(220, 248, 255, 255);
    c.colorMid = pal::kIce;
    c.colorEnd = Color::Bytes(120, 190, 255, 0);
    // The middle colour goes together with this switch: the templates here that set colorMid also
    // set useMid.
    c.useMid = true;
    c.shapeRadius = 3.0f;
    return c;
}

ParticleConfig Heal() {
    ParticleConfig c;
    c.picture = "fx_plus";
    c.duration = 1.2f;
    c.burst = 10;
    c.rate = 18;
    c.lifetimeMin = 0.9f, c.lifetimeMax = 1.4f;
    c.speedMin = 4, c.speedMax = 8;
    c.direction = 90;
    c.spread = 20;
    c.drag = 0.8f;
    c.sizeStart = 1.3f, c.sizeEnd = 0.5f;
    c.colorStart = Color::Bytes(150, 255, 150, 255);
    c.colorEnd = Color::Bytes(60, 220, 90, 0);
    c.fadeInFraction = 0.15f;
    c.shapeRadius = 3.0f;
    return c;
}

ParticleConfig Mana() {
    // Shares Heal's timing, emission, rise and spawn radius, so retuning the motion there moves
    // both effects. The picture, colours, blending, spin and sizes are its own.
    ParticleConfig c = Heal();
    c.picture = "particle_star";
    c.colorStart = Color::Bytes(170, 210, 255, 255);
    c.colorEnd = Color::Bytes(60, 110, 255, 0);
    c.additive = true;
    c.spin = 180;
    c.sizeStart = 1.4f, c.sizeEnd = 0.3f;
    return c;
}

ParticleConfig ShieldBubble() {
    ParticleConfig c;
    c.picture = "fx_shield";
    c.loop = true;
    c.duration = 0.6f;
    c.burst = 1;
    // With no rate, the burst of one is the sole source of bubbles. A life of 1.2 seconds spans
    // two loops of 0.6, which leaves room for one bubble to fade out while the next fades in.
    c.rate = 0;
    c.lifetimeMin = c.lifetimeMax = 1.2f;
    c.speedMin = c.speedMax = 0;
    // Slightly larger than a fighter's 11 units so that the bubble encloses the whole figure, with
    // a gentle growth over its life.
    c.sizeStart = 13.5f, c.sizeEnd = 14.5f;
    c.sizeJitter = 0;
    c.colorStart = Color::Bytes(150, 215, 255, 200);
    c.colorEnd = Color::Bytes(150, 215, 255, 0);
    c.fadeInFraction = 0.4f;
    c.maxParticles = 4;
    return c;
}

ParticleConfig ShieldBreak() {
    ParticleConfig c;
    c.picture = "fx_shard";
    c.duration = 0.1f;
    c.burst = 30;
    c.lifetimeMin = 0.5f, c.lifetimeMax = 1.0f;
    c.speedMin = 8, c.speedMax = 18;
    // Shards fly outwards from a small core in all directions, then the strong gravity pulls them
    // down.
    c.radial = true;
    c.shapeRadius = 0.6f;
    c.gravity = 25;
    c.drag = 1.5f;
    c.sizeStart = 1.2f, c.sizeEnd = 0.3f;
    c.spin = 540;
    c.startRotationJitter = 180;
    c.colorStart = Color::Bytes(200, 235, 255, 255);
    c.colorEnd = Color::Bytes(90, 170, 255, 0);
    return c;
}

ParticleConfig FlashOut() {
    ParticleConfig c;
    c.picture = "particle_spark";
    c.duration = 0.1f;
    c.burst = 46;
    c.lifetimeMin = 0.3f, c.lifetimeMax = 0.6f;
    c.speedMin = 12, c.speedMax = 26;
    c.radial = true;
    c.shapeRadius = 1.5f;
    c.drag = 3;
    c.sizeStart = 1.6f, c.sizeEnd = 0.3f;
    c.alignToVelocity = true;
    // Combined with the alignment to velocity, this draws the sparks out into streaks along their
    // path.
    c.stretch = 3.5f;
    c.colorStart = Color::Bytes(255, 255, 255, 255);
    c.colorEnd = Color::Bytes(180, 120, 255, 0);
    c.additive = true;
    return c;
}

ParticleConfig FlashIn() {
    ParticleConfig c = FlashOut();
    // Light drawn inwards from a ring: the figure gathers out of it.
    c.shapeRadius = 7.5f;
    c.shapeEdge = true;
    // Negative speed on a radial emitter runs towards the centre. The distance covered is 14 *
    // 0.38 = 5.3 up to 17 * 0.45 = 7.65 units, against a ring of 7.5, so the light fades out near
    // the middle. Radius, speed and lifetime have to be changed together.
    c.speedMin = -17, c.speedMax = -14;
    // Clears the drag of 3 copied from FlashOut, which would stop the sparks short of the centre.
    c.drag = 0;
    c.lifetimeMin = 0.38f, c.lifetimeMax = 0.45f;
    // Starts and ends clear with full white between, so sparks neither pop up on the ring nor
    // vanish abruptly at the centre.
    c.colorStart = Color::Bytes(190, 140, 255, 0);
    c.colorMid = Color::Bytes(255, 255, 255, 255);
    c.colorEnd = Color::Bytes(255, 255, 255, 0);
    c.useMid = true;
    return c;
}

ParticleConfig CreepAppear() {
    ParticleConfig c;
    c.picture = "fx_smoke";
    c.duration = 0.1f;
    c.burst = 26;
    c.lifetimeMin = 0.7f, c.lifetimeMax = 1.3f;
    c.speedMin = 3, c.speedMax = 7;
    c.radial = true;
    c.shapeRadius = 2.5f;
    c.drag = 2.2f;
    c.gravity = -3;
    // The puffs double in size while drag slows them, so the cloud spreads and thins out instead
    // of flying apart.
    c.sizeStart = 2.5f, c.sizeEnd = 5.0f;
    c.spin = 40;
    c.startRotationJitter = 180;
    c.colorStart = Color::Bytes(235, 235, 245, 220);
    c.colorEnd = Color::Bytes(170, 170, 190, 0);
    return c;
}

ParticleConfig BossAppear() {
    // A bigger, faster and longer-lived version of the same smoke; picture, drag, lift and spin
    // come from CreepAppear.
    ParticleConfig c = CreepAppear();
    c.burst = 44;
    c.speedMin = 5, c.speedMax = 12;
    c.shapeRadius = 3.5f;
    c.sizeStart = 3.2f, c.sizeEnd = 7.0f;
    c.lifetimeMin = 0.9f, c.lifetimeMax = 1.6f;
    c.colorStart = Color::Bytes(150, 40, 200, 235);
    c.colorMid = Color::Bytes(230, 60, 50, 170);
    c.colorEnd = Color::Bytes(40, 10, 30, 0);
    c.useMid = true;
    return c;
}

ParticleConfig Respawn() {
    ParticleConfig c;
    c.picture = "particle_spark";
    c.duration = 1.5f;
    c.burst = 16;
    c.rate = 44;
    c.lifetimeMin = 0.6f, c.lifetimeMax = 1.1f;
    c.speedMin = 9, c.speedMax = 16;
    c.direction = 90;
    // A narrow spread over a wide base gives a column of nearly parallel streaks. Speed times
    // lifetime runs from 5.4 to 17.6 units, so many pass the top of an 11-unit fighter.
    c.spread = 6;
    c.shapeRadius = 3.0f;
    c.sizeStart = 1.6f, c.sizeEnd = 0.4f;
    c.alignToVelocity = true;
    c.stretch = 3;
    c.colorStart = Color::Bytes(255, 250, 200, 255);
    c.colorEnd = Color::Bytes(255, 190, 40, 0);
    c.additive = true;
    return c;
}

ParticleConfig Headshot() {
    ParticleConfig c;
    c.picture = "particle_star";
    c.duration = 0.1f;
    c.burst = 30;
    c.lifetimeMin = 0.5f, c.lifetimeMax = 1.0f;
    c.speedMin = 7, c.speedMax = 16;
    c.radial = true;
    // Keeps the starting points well inside a head about 2 units across, so the stars burst from
    // the hit itself.
    c.shapeRadius = 0.4f;
    c.drag = 2.5f;
    c.gravity = 6;
    c.sizeStart = 1.8f, c.sizeEnd = 0.2f;
    c.spin = 240;
    c.startRotationJitter = 45;
    c.colorStart = Color::Bytes(255, 250, 190, 255);
    c.colorMid = Color::Bytes(255, 200, 40, 255);
    c.colorEnd = Color::Bytes(255, 90, 20, 0);
    c.useMid = true;
    c.additive = true;
    return c;
}

const std::map<std::string, ParticleConfig>& Templates() {
    // Built once, on the first call, and constant afterwards. Map entries do not move, so pointers
    // to them stay valid until the program shuts down.
    static const std::map<std::string, ParticleConfig> t{
        {"Creep_Appear", CreepAppear()}, {"Boss_Appear", BossAppear()}, {"Hit_Blood", HitBlood()},
        {"Tear_Blood", TearBlood()},     {"Fire_Burn", FireBurn()},     {"Poison_Toxic", PoisonToxic()},
        {"Headshot", Headshot()},        {"Heal", Heal()},              {"Freeze", Freeze()},
        {"Shield", ShieldBubble()},      {"Mana", Mana()},              {"Flash_Out", FlashOut()},
        {"Flash_In", FlashIn()},         {"Respawn", Respawn()},        {"Shield_Break", ShieldBreak()},
    };
    return t;
}

}  // namespace

// The name must match exactly, including case; an unknown one gives null, so callers have to
// check. The result points at the shared entry, so copy it before adjusting anything for a single
// effect.
const nk::ParticleConfig* ParticleTemplate(const std::string& name) {
    const auto& t = Templates();
    auto it = t.find(name);
    return it == t.end() ? nullptr : &it->second;
}

const std::vector<std::string>& ParticleTemplateNames() {
    // Kept by hand alongside the table in Templates: a new effect needs an entry in both. This
    // order is the written one, not the map's alphabetical order.
    static const std::vector<std::string> names{"Creep_Appear", "Boss_Appear", "Hit_Blood", "Tear_Blood",
                                                "Fire_Burn",    "Poison_Toxic", "Headshot", "Heal",
                                                "Freeze",       "Shield",       "Mana",     "Flash_Out",
                                                "Flash_In",     "Respawn",      "Shield_Break"};
    return names;
}

// Setting 0 still leaves 0.3 rather than nothing, and values other than 0 and 1, negative ones
// included, give the full amount.
float BloodParticleScale(int bloodSetting) {
    switch (bloodSetting) {
        case 0: return 0.3f;
        case 1: return 0.65f;
        default: return 1.0f;
    }
}

// The pictures are painted white or nearly so, leaving the hue to the template's colours; one
// shard picture can then serve both Freeze and ShieldBreak.
void RegisterParticlePictures() {
    nk::Atlas& a = nk::atlas();
    a.Register("fx_drop", 48, 48, [](nk::Canvas& c) {
        // A drop lying along +x: round tail, pointed head.
        c.MoveTo(44, 24);
        c.CurveTo(30, 10, 8, 8, 6, 24);
        c.CurveTo(8, 40, 30, 38, 44, 24);
        c.SetRadialGradient(18, 20, 0, 22, {{0, nk::kWhite}, {1, {0.8f, 0.8f, 0.8f, 1}}});
        c.Fill();
    });
    a.Register("fx_flame", 64, 64, [](nk::Canvas& c) {
        c.MoveTo(32, 4);
        c.CurveTo(44, 22, 56, 34, 50, 48);
        c.CurveTo(46, 60, 18, 60, 14, 48);
        c.CurveTo(8, 34, 22, 24, 32, 4);
        // The glow is centred low in the flame and is clear 30 pixels out, at y 14, so the tip at
        // y 4 melts away instead of ending in a hard point.
        c.SetRadialGradient(32, 44, 0, 30, {{0, nk::kWhite}, {0.6f, {1, 1, 1, 0.8f}}, {1, {1, 1, 1, 0}}});
        c.Fill();
    });
    a.Register("fx_bubble", 64, 64, [](nk::Canvas& c) {
        c.Circle(32, 32, 27);
        c.SetRadialGradient(32, 32, 10, 28, {{0, {1, 1, 1, 0.25f}}, {0.85f, {1, 1, 1, 0.6f}}, {1, {1, 1, 1, 1}}});
        c.Fill();
        // The plain fill uses up the path, so the circle is laid again for the rim. Its stroke
        // reaches 27 + 1.75 = 28.75 pixels from the centre, inside the 32 available.
        c.Circle(32, 32, 27);
        c.SetColor({1, 1, 1, 0.9f});
        c.Stroke(3.5f);
        c.Ellipse(23, 22, 7, 5);
        c.SetColor({1, 1, 1, 0.9f});
        c.Fill();
    });
    a.Register("fx_shard", 48, 48, [](nk::Canvas& c) {
        c.Polygon({{24, 2}, {34, 20}, {24, 46}, {14, 22}});
        c.SetLinearGradient(14, 2, 34, 46, {{0, nk::kWhite}, {1, {0.75f, 0.85f, 1, 0.85f}}});
        // Keeps the path so that the stroke below can outline the same polygon.
        c.Fill(true);
        c.SetColor({1, 1, 1, 1});
        c.Stroke(2);
        c.MoveTo(24, 6);
        c.LineTo(24, 40);
        c.SetColor({1, 1, 1, 0.7f});
        c.Stroke(2);
    });
    a.Register("fx_plus", 48, 48, [](nk::Canvas& c) {
        c.RoundedRect(18, 6, 12, 36, 4);
        c.RoundedRect(6, 18, 36, 12, 4);
        c.SetColor(nk::kWhite);
        c.Fill();
    });
    a.Register("fx_smoke", 96, 96, [](nk::Canvas& c) {
        const float blobs[][3] = {{48, 52, 26}, {32, 42, 18}, {64, 40, 20}, {46, 30, 18}, {60, 62, 16}};
        for (auto& b : blobs) {
            c.Circle(b[0], b[1], b[2]);
            // The gradient is centred anew on its own blob and reaches clear exactly at the rim,
            // so overlapping blobs merge without visible edges.
            c.SetRadialGradient(b[0], b[1], 0, b[2], {{0, {1, 1, 1, 0.8f}}, {0.7f, {1, 1, 1, 0.5f}}, {1, {1, 1, 1, 0}}});
            c.Fill();
        }
    });
    a.Register("fx_shield", 256, 256, [](nk::Canvas& c) {
        c.Circle(128, 128, 120);
        c.SetRadialGradient(128, 128, 40, 121,
                            {{0, {1, 1, 1, 0.05f}}, {0.7f, {1, 1, 1, 0.18f}}, {0.95f, {1, 1, 1, 0.7f}}, {1, {1, 1, 1, 0.95f}}});
        c.Fill();
        // Hexagon hints around the rim and one bright reflection.
        c.Arc(128, 128, 104, 200, 250);
        // Replaces the gradient as the paint and holds for both arcs, which is why the second
        // stroke sets no colour.
        c.SetColor({1, 1, 1, 0.8f});
        c.Stroke(8);
        c.Arc(128, 128, 104, 290, 300);
        c.Stroke(8);
    });
}

}  // namespace nockout
