/*
 * Paints the layered scenery of each world and assembles it into objects that drift behind the
 * play. LookOf turns a world id into colours, shapes and weather; RegisterBackdropArt captures
 * that look in the painters of the world's pictures, named "bg", the id and a layer suffix.
 * BuildWorldBackdrop registers missing pictures, stacks sprites that use those names, adds the
 * weather's particles and hands the moving layers and the sun to BackdropDrift, whose Update
 * shifts them every frame. The names tie painting and building together, so both must change at
 * once.
 */
#include "match/art/backdrop_art.h"

#include <cmath>
#include <string>

#include "combat/art/palette.h"
#include "platform/core/world.h"
#include "platform/render/atlas.h"
#include "platform/render/components.h"
#include "platform/render/particles.h"

namespace nockout {

namespace {

using nk::Canvas;
using nk::Color;
namespace pal = palette;

// A shape decides two things that have to fit each other: the horizon formula in ridge and the
// details paintLayer stands on it.
enum class Shape { Hills, Dunes, Peaks, Marsh, Castle, Clouds };
enum class Weather { Leaves, Dust, Snow, Embers, Fog, Motes };

// The far and middle layers have shapes of their own, so a world can mix them: world 4 sets a
// castle skyline behind hills.
struct WorldLook {
    Color skyTop, skyBottom, sun;
    bool moon;
    Color far, mid, ground, groundEdge;
    Shape farShape, midShape;
    Weather weather;
};

// Ids 0 to 5 have fixed looks and higher ones are derived from them. The id must not be negative:
// -1 % 6 is -1 in C++, so the call below would repeat itself without end. Both callers keep to
// this, one by clamping and one by counting up from 0.
WorldLook LookOf(int w) {
    switch (w) {
        case 0: return {Color::Bytes(96, 170, 240), Color::Bytes(214, 240, 230), Color::Bytes(255, 245, 190), false,
                        Color::Bytes(128, 180, 150), Color::Bytes(78, 150, 80), Color::Bytes(60, 110, 50), Color::Bytes(120, 200, 80),
                        Shape::Hills, Shape::Hills, Weather::Leaves};
        case 1: return {Color::Bytes(236, 140, 70), Color::Bytes(255, 222, 150), Color::Bytes(255, 250, 210), false,
                        Color::Bytes(220, 150, 100), Color::Bytes(230, 175, 100), Color::Bytes(190, 130, 70), Color::Bytes(245, 200, 120),
                        Shape::Dunes, Shape::Dunes, Weather::Dust};
        case 2: return {Color::Bytes(110, 150, 210), Color::Bytes(230, 240, 252), Color::Bytes(250, 250, 255), false,
                        Color::Bytes(180, 200, 230), Color::Bytes(120, 150, 190), Color::Bytes(200, 215, 235), Color::Bytes(250, 252, 255),
                        Shape::Peaks, Shape::Peaks, Weather::Snow};
        case 3: return {Color::Bytes(70, 30, 40), Color::Bytes(210, 100, 60), Color::Bytes(255, 170, 90), false,
                        Color::Bytes(110, 60, 60), Color::Bytes(70, 45, 45), Color::Bytes(50, 40, 35), Color::Bytes(90, 110, 60),
                        Shape::Marsh, Shape::Marsh, Weather::Embers};
        case 4: return {Color::Bytes(16, 14, 40), Color::Bytes(80, 60, 120), Color::Bytes(235, 235, 255), true,
                        Color::Bytes(50, 44, 84), Color::Bytes(32, 28, 56), Color::Bytes(26, 22, 40), Color::Bytes(80, 70, 120),
                        Shape::Castle, Shape::Hills, Weather::Fog};
        case 5: return {Color::Bytes(70, 140, 240), Color::Bytes(245, 235, 255), Color::Bytes(255, 255, 230), false,
                        Color::Bytes(230, 235, 255), Color::Bytes(200, 210, 245), Color::Bytes(170, 180, 230), Color::Bytes(255, 255, 255),
                        Shape::Clouds, Shape::Clouds, Weather::Motes};
        default: break;
    }
    // Further worlds: a known layout in a new palette, both from the id.
    WorldLook l = LookOf(w % 6);
    // World 6 takes the layout of world 0 and the hue 402 % 360 = 42. The sun, the ground's edge,
    // the shapes and the weather stay those of the base world.
    float hue = static_cast<float>((w * 67) % 360);
    l.skyTop = pal::Hsv(hue, 0.55f, 0.85f);
    l.skyBottom = pal::Hsv(hue + 30, 0.2f, 1.0f);
    l.far = pal::Hsv(hue + 160, 0.3f, 0.7f);
    l.mid = pal::Hsv(hue + 180, 0.45f, 0.5f);
    l.ground = pal::Hsv(hue + 190, 0.5f, 0.35f);
    return l;
}

// A horizon line that repeats exactly across the picture's width, so the layer tiles.
float ridge(Shape s, float x, float W, float seed) {
    // u makes one full turn across the width, and every sine below multiplies it by a whole
    // number, so both ends of the picture get the same height. A multiplier such as 2.5 would
    // leave a step at each seam.
    float u = x / W * 2 * std::numbers::pi_v<float>;
    switch (s) {
        case Shape::Hills: return 0.5f * std::sin(2 * u + seed) + 0.3f * std::sin(5 * u + seed * 2) + 0.1f * std::sin(11 * u);
        // The sine times its own absolute value keeps its sign but flattens near zero, which gives
        // broad slopes between the crests.
        case Shape::Dunes: return 0.7f * std::sin(3 * u + seed) * std::fabs(std::sin(3 * u + seed)) + 0.2f * std::sin(7 * u);
        case Shape::Peaks: {
            float v = 0;
            // The absolute sines meet in sharp notches, and each further one counts for less: 1,
            // 1/2, 1/3, 1/4. Their sum stays below 2.09, so taking off 0.9 leaves heights from
            // -0.9 to under 1.19.
            for (int k = 1; k <= 4; ++k) v += std::fabs(std::sin(u * (k + 1) + seed * k)) / k;
            return v - 0.9f;
        }
        case Shape::Marsh: return 0.15f * std::sin(4 * u + seed) + 0.08f * std::sin(13 * u);
        case Shape::Castle: return 0.3f * std::sin(2 * u + seed) + 0.1f * std::sin(6 * u);
        case Shape::Clouds: return 0.4f * std::sin(3 * u + seed) + 0.25f * std::sin(8 * u + seed);
    }
    return 0;
}

// baseFrac is the horizon's resting height measured from the top, and ampFrac how far one unit of
// ridge lifts it. With H = 320, 0.7 and 0.25, a ridge of 0.5 puts the horizon at 224 - 40 = 184.
void paintLayer(Canvas& c, Shape s, Color col, float baseFrac, float ampFrac, float seed, bool far) {
    const float W = c.Width(), H = c.Height();
    c.NewPath();
    c.MoveTo(0, H);
    for (int i = 0; i <= 128; ++i) {
        float x = W * i / 128.0f;
        c.LineTo(x, H * baseFrac - H * ampFrac * ridge(s, x, W, seed));
    }
    c.LineTo(W, H);
    c.ClosePath();
    c.SetLinearGradient(0, 0, 0, H, {{0, pal::Lighter(col, 0.08f)}, {1, pal::Darker(col, 0.12f)}});
    c.Fill();
    // Details that repeat with the layer: trees, cacti, pines, dead trunks, towers, puffs.
    const int count = far ? 6 : 9;
    // Each detail gets an equal slot of the width and is pushed off its centre by at most 3% of
    // the width, so the row looks uneven without bunching up.
    for (int k = 0; k < count; ++k) {
        float x = W * (k + 0.5f) / count + std::sin(seed * 3 + k) * W * 0.03f;
        // The same ridge call as for the outline finds the ground under the detail; the 2 extra
        // pixels sink its foot so that it does not seem to float.
        float y = H * baseFrac - H * ampFrac * ridge(s, x, W, seed) + 2;
        // The sine varies the factor from 0.5 to 1.1: at H = 320 far details are about 19 to 42
        // pixels in size, near ones 32 to 70.
        float sz = H * (far ? 0.12f : 0.2f) * (0.8f + 0.3f * std::sin(k * 1.7f + seed));
        // This is the starting colour for the detail; the snow caps, lit windows and near puffs
        // set their own before they are filled.
        Color d = far ? pal::Darker(col, 0.08f) : pal::Darker(col, 0.22f);
        c.SetColor(d);
        switch (s) {
            case Shape::Hills:
                c.Rect(x - sz * 0.06f, y - sz * 0.5f, sz * 0.12f, sz * 0.55f);
                c.Fill();
                c.Circle(x, y - sz * 0.7f, sz * 0.38f);
                c.Circle(x - sz * 0.25f, y - sz * 0.55f, sz * 0.28f);
                c.Circle(x + sz * 0.25f, y - sz * 0.55f, sz * 0.28f);
                c.Fill();
                break;
            case Shape::Dunes:
                // Slots 0 and 3 of the far layer, and 0, 3 and 6 of the near one, hold pyramids.
                // The other near slots hold cacti, while the other far slots stay bare.
                if (k % 3 == 0) {
                    c.Polygon({{x - sz * 0.6f, y}, {x, y - sz * 0.9f}, {x + sz * 0.6f, y}});  // a pyramid far off
                    c.Fill();
                } else if (!far) {
                    c.RoundedRect(x - sz * 0.07f, y - sz * 0.6f, sz * 0.14f, sz * 0.62f, sz * 0.07f);
                    c.RoundedRect(x - sz * 0.28f, y - sz * 0.45f, sz * 0.1f, sz * 0.25f, sz * 0.05f);
                    c.RoundedRect(x + sz * 0.18f, y - sz * 0.5f, sz * 0.1f, sz * 0.28f, sz * 0.05f);
                    c.Fill();
                }
                break;
            case Shape::Peaks:
                c.Polygon({{x - sz * 0.25f, y}, {x, y - sz * 0.9f}, {x + sz * 0.25f, y}});
                c.Fill();
                if (far) {
                    // The cap shares the tree's tip. At its lower edge the tree is about 0.083 sz
                    // wide to either side and the cap 0.09, so no dark rim shows beside the snow.
                    c.Polygon({{x - sz * 0.09f, y - sz * 0.6f}, {x, y - sz * 0.9f}, {x + sz * 0.09f, y - sz * 0.6f}});
                    c.SetColor(pal::kWhite);
                    c.Fill();
                }
                break;
            case Shape::Marsh:
                c.MoveTo(x, y);
                c.LineTo(x + sz * 0.05f, y - sz * 0.8f);
                c.LineTo(x + sz * 0.3f, y - sz * 1.1f);
                c.MoveTo(x + sz * 0.04f, y - sz * 0.5f);
                c.LineTo(x - sz * 0.3f, y - sz * 0.8f);
                c.Stroke(sz * 0.08f);
                break;
            case Shape::Castle:
                if (far && k % 2 == 0) {
                    c.Rect(x - sz * 0.5f, y - sz * 0.9f, sz, sz);
                    c.Rect(x - sz * 0.65f, y - sz * 1.5f, sz * 0.35f, sz * 1.6f);
                    c.Rect(x + sz * 0.3f, y - sz * 1.3f, sz * 0.35f, sz * 1.4f);
                    c.Fill();
                    // The roof belongs to the left tower, which spans -0.65 to -0.3 sz: the tip
                    // stands over its middle at -0.475, and the eaves reach 0.07 past each wall.
                    c.Polygon({{x - sz * 0.72f, y - sz * 1.5f}, {x - sz * 0.475f, y - sz * 2.0f}, {x - sz * 0.23f, y - sz * 1.5f}});
                    c.Fill();
                    c.Rect(x - sz * 0.52f, y - sz * 1.2f, sz * 0.08f, sz * 0.12f);
                    c.SetColor(Color::Bytes(255, 210, 120, 220));
                    c.Fill();
                } else if (!far) {
                    c.MoveTo(x, y);
                    c.LineTo(x, y - sz * 0.7f);
                    c.Stroke(sz * 0.06f);
                    c.Circle(x, y - sz * 0.75f, sz * 0.2f);
                    c.Fill();
                }
                break;
            case Shape::Clouds:
                if (far) {
                    c.Rect(x - sz * 0.08f, y - sz * 1.4f, sz * 0.16f, sz * 1.4f);
                    c.Polygon({{x - sz * 0.14f, y - sz * 1.4f}, {x, y - sz * 1.8f}, {x + sz * 0.14f, y - sz * 1.4f}});
                    c.Fill();
                } else {
                    c.Circle(x, y - sz * 0.2f, sz * 0.45f);
                    c.Circle(x - sz * 0.4f, y - sz * 0.05f, sz * 0.3f);
                    c.Circle(x + sz * 0.4f, y - sz * 0.05f, sz * 0.32f);
                    c.SetColor(pal::Lighter(col, 0.4f));
                    c.Fill();
                }
                break;
        }
    }
}

// The values set before the switch are shared defaults, and each weather overrides what differs.
// Directions are angles with -90 pointing down, so snow at -100 falls slightly aslant and embers
// at 80 rise.
nk::ParticleConfig WeatherOf(const WorldLook& l, float w, float h) {
    nk::ParticleConfig c;
    c.loop = true;
    c.duration = 1;
    c.burst = 0;
    c.shapeRadius = w * 0.6f;
    c.maxParticles = 120;
    c.direction = -90;
    c.spread = 30;
    c.picture = "particle_soft";
    switch (l.weather) {
        case Weather::Leaves:
            c.picture = "fx_leaf";
            c.rate = 5;
            c.lifetimeMin = 8, c.lifetimeMax = 12;
            c.speedMin = 3, c.speedMax = 6;
            c.direction = -70;
            c.sizeStart = c.sizeEnd = 1.4f;
            c.spin = 60;
            c.startRotationJitter = 180;
            c.colorStart = Color::Bytes(150, 210, 90, 230);
            c.colorEnd = Color::Bytes(220, 170, 60, 0);
            break;
        case Weather::Dust:
            c.rate = 10;
            c.lifetimeMin = 5, c.lifetimeMax = 9;
            c.speedMin = 4, c.speedMax = 9;
            c.direction = 180;
            c.spread = 10;
            c.sizeStart = 1.2f, c.sizeEnd = 2.2f;
            c.colorStart = Color::Bytes(255, 230, 180, 110);
            c.colorEnd = Color::Bytes(255, 230, 180, 0);
            break;
        case Weather::Snow:
            // At 22 a second and about 9 seconds of life, some 198 flakes would be in the air, so
            // the shared limit of 120 is what sets the density of the snow.
            c.rate = 22;
            c.lifetimeMin = 7, c.lifetimeMax = 11;
            c.speedMin = 4, c.speedMax = 8;
            c.direction = -100;
            c.spread = 25;
            c.sizeStart = c.sizeEnd = 0.7f;
            c.sizeJitter = 0.5f;
            c.colorStart = Color::Bytes(255, 255, 255, 230);
            c.colorEnd = Color::Bytes(255, 255, 255, 120);
            break;
        case Weather::Embers:
            c.rate = 14;
            c.lifetimeMin = 5, c.lifetimeMax = 8;
            c.speedMin = 3, c.speedMax = 7;
            c.direction = 80;
            c.spread = 40;
            c.sizeStart = 0.7f, c.sizeEnd = 0.1f;
            c.colorStart = Color::Bytes(255, 200, 90, 255);
            c.colorEnd = Color::Bytes(255, 60, 20, 0);
            c.additive = true;
            break;
        case Weather::Fog:
            c.picture = "fx_smoke";
            c.rate = 2.5f;
            c.lifetimeMin = 10, c.lifetimeMax = 14;
            c.speedMin = 2, c.speedMax = 3.5f;
            c.direction = 0;
            c.spread = 10;
            c.sizeStart = 18, c.sizeEnd = 26;
            c.colorStart = Color::Bytes(150, 140, 200, 60);
            c.colorEnd = Color::Bytes(150, 140, 200, 0);
            c.useMid = true;
            c.colorMid = Color::Bytes(170, 160, 220, 70);
            c.fadeInFraction = 0.3f;
            break;
        case Weather::Motes:
            c.picture = "particle_star";
            c.rate = 8;
            c.lifetimeMin = 5, c.lifetimeMax = 8;
            c.speedMin = 1, c.speedMax = 3;
            c.direction = 90;
            c.spread = 60;
            c.sizeStart = 0.9f, c.sizeEnd = 0.2f;
            c.spin = 45;
            c.colorStart = Color::Bytes(255, 250, 200, 230);
            c.colorEnd = Color::Bytes(255, 220, 120, 0);
            c.additive = true;
            c.fadeInFraction = 0.3f;
            break;
    }
    (void)h;
    return c;
}

}  // namespace

// Covers the worlds 0 to worldCount - 1. The painters hold the look and the seed by value, so they
// do not depend on the loop's variables still being alive when they run.
void RegisterBackdropArt(int worldCount) {
    nk::Atlas& a = nk::atlas();
    a.KeepCoverage("white");  // the deep earth and the sky above the sky's picture
    a.Register("fx_leaf", 48, 32, [](Canvas& c) {
        c.NewPath();
        c.MoveTo(4, 16);
        // The control points lie outside the 32-pixel height, but a quadratic curve goes only
        // halfway towards them: the leaf reaches from y = 6 to y = 26 and is not cut off.
        c.QuadTo(24, -4, 44, 16);
        c.QuadTo(24, 36, 4, 16);
        c.SetColor(pal::kWhite);
        c.Fill();
        c.MoveTo(4, 16);
        c.LineTo(40, 16);
        c.SetColor({0.6f, 0.6f, 0.6f, 1});
        c.Stroke(2);
    });
    for (int w = 0; w < worldCount; ++w) {
        const WorldLook l = LookOf(w);
        const std::string b = "bg" + std::to_string(w);
        // The colour changes only from top to bottom, so a narrow picture can be stretched to any
        // width.
        a.Register(b + "_sky", 64, 256, [l](Canvas& c) {
            c.SetLinearGradient(0, 0, 0, c.Height(), {{0, l.skyTop}, {0.75f, l.skyBottom}, {1, l.skyBottom}});
            c.PaintAll();
        });
        a.Register(b + "_sun", 256, 256, [l](Canvas& c) {
            // The glow fades to nothing at radius 128, exactly where the picture ends, so its
            // square edge does not show.
            c.SetRadialGradient(128, 128, 0, 128, {{0, pal::WithAlpha(l.sun, 0.9f)}, {0.35f, pal::WithAlpha(l.sun, 0.35f)}, {1, pal::WithAlpha(l.sun, 0)}});
            c.PaintAll();
            c.Circle(128, 128, 42);
            c.SetColor(l.sun);
            c.Fill();
            if (l.moon) {
                // A slightly smaller disc in the sky's colour, shifted up and to the left, covers
                // most of the bright one and leaves a crescent at the lower right.
                c.Circle(110, 116, 36);
                c.SetColor(pal::WithAlpha(l.skyTop, 0.85f));
                c.Fill();
            }
        });
        // Each world gets its own phase. The middle layer adds 2.1 to it, so that two layers of
        // the same shape do not run in parallel: world 0 uses 0.7 and 2.8.
        const float seed = 1.3f * w + 0.7f;
        a.Register(b + "_far", 800, 320, [l, seed](Canvas& c) { paintLayer(c, l.farShape, l.far, 0.7f, 0.25f, seed, true); });
        a.Register(b + "_mid", 704, 320, [l, seed](Canvas& c) { paintLayer(c, l.midShape, l.mid, 0.8f, 0.16f, seed + 2.1f, false); });
        // The renderer draws the layers only where nearer ones do not hide them: it needs to know
        // where each picture is see-through, which it learns while the pixels are at hand.
        for (const char* layer : {"_sky", "_far", "_mid", "_ground"}) a.KeepCoverage(b + layer);
        a.Register(b + "_ground", 512, 160, [l](Canvas& c) {
            const float W = c.Width(), H = c.Height();
            c.Rect(0, H * 0.25f, W, H);
            c.SetLinearGradient(0, H * 0.25f, 0, H, {{0, l.ground}, {1, pal::Darker(l.ground, 0.4f)}});
            c.Fill();
            c.NewPath();
            c.MoveTo(0, H * 0.3f);
            for (int i = 0; i <= 64; ++i) {
                float x = W * i / 64.0f;
                // Eight whole waves fit the width, which lets the strip tile without a seam. With
                // H = 160 the edge moves between about y = 30 and y = 50.
                c.LineTo(x, H * (0.25f + 0.06f * std::sin(x / W * 6.2832f * 8)));
            }
            c.LineTo(W, H * 0.42f);
            c.LineTo(0, H * 0.42f);
            c.ClosePath();
            c.SetColor(l.groundEdge);
            c.Fill();
            for (int k = 0; k < 24; ++k) {  // pebbles and tufts
                float x = W * (k + 0.5f) / 24, y = H * (0.55f + 0.3f * std::fabs(std::sin(k * 2.3f)));
                c.Ellipse(x, y, W * 0.008f, H * 0.03f);
                c.SetColor(pal::WithAlpha(pal::Darker(l.ground, 0.3f), 0.7f));
                c.Fill();
            }
        });
    }
}

// A negative id is shown as world 0, though the root's name keeps the id as given. The caller gets
// the root object, with the layers and the weather as its children.
nk::Object* BuildWorldBackdrop(nk::World& world, int worldId, nk::Object* parent, float viewHeight) {
    const int w = worldId < 0 ? 0 : worldId;
    const WorldLook look = LookOf(w);
    const std::string b = "bg" + std::to_string(w);
    // The sky stands for the whole set, as a world's pictures are registered together. The
    // argument is a count, not an id: world 3 needs 4.
    if (!nk::atlas().Registered(b + "_sky")) RegisterBackdropArt(w + 1);
    nk::Object* root = world.Create("Backdrop" + std::to_string(worldId), parent);
    // The margins keep the edges out of view when the camera jolts. A view 10 high gives H = 10.6
    // and W of about 19.6, against a visible width of 17.8 at 16:9.
    const float H = viewHeight * 1.06f, W = H * 16.0f / 9.0f * 1.04f;
    auto* drift = root->Add<BackdropDrift>();
    int order = -1000;
    // Every call takes the next sorting order, so the order of the calls below is the order from
    // back to front. A tile count above zero repeats the picture and enters the sprite in the
    // drift list; zero stretches it once and leaves it still.
    auto layer = [&](const std::string& pic, float y, float h, float tiles, float speed) {
        nk::Object* o = world.Create(pic, root);
        o->SetLocalPosition({0, y});
        auto* s = o->Add<nk::Sprite>();
        s->picture = pic;
        s->size = {W, h};
        s->sortingLayer = "Default";
        s->sortingOrder = order++;
        // Upright layers: the renderer leaves out what the opaque ground of the nearer ones hides
        // (their pictures' coverage is kept when they are registered).
        s->backdropLayer = true;
        if (tiles > 0) {
            s->drawMode = nk::DrawMode::Tiled;
            s->uvScale = {tiles, 1};
            drift->layers.push_back({s, speed});
        }
        return o;
    };
    // Sky and earth reach well past the 16:9 frame, for taller screens and camera jolts; above the
    // sky's picture its top colour goes on, and the deep earth below, as far as a phone held
    // upright sees.
    constexpr float kReach = 4.0f;  // in heights of the 16:9 view
    layer(b + "_sky", H * 0.3f, H * 1.7f, 0, 0);
    // The helper makes layers of full width centred on x = 0, so the position and the square size
    // have to be set afterwards.
    nk::Object* sun = layer(b + "_sun", 0, H * 0.3f, 0, 0);
    sun->SetLocalPosition({W * 0.22f, H * 0.26f});
    sun->Get<nk::Sprite>()->size = {H * 0.3f, H * 0.3f};
    sun->Get<nk::Sprite>()->backdropLayer = false;  // it sways and turns
    drift->sun = sun;
    // The nearer hills scroll faster, which gives depth: an offset takes 250 seconds to come round
    // at 0.004 and 100 seconds at 0.01. The ground is tiled but has speed 0.
    layer(b + "_far", -H * 0.08f, H * 0.5f, 1.5f, 0.004f);
    layer(b + "_mid", -H * 0.2f, H * 0.42f, 2.0f, 0.01f);
    layer(b + "_ground", -H * 0.42f, H * 0.2f, 3.0f, 0.0f);
    // The deep earth spans -0.515 H down to -4 H, while the ground's picture ends at -0.52 H, so
    // they overlap by a sliver. Its colour equals the lower end of the ground's gradient, which
    // hides the join.
    nk::Object* deep = layer("white", -H * (0.515f + kReach) * 0.5f, H * (kReach - 0.515f), 0, 0);
    deep->Get<nk::Sprite>()->color = pal::Darker(look.ground, 0.4f);
    // The sky ends at 1.15 H, and this piece starts at 1.145 H and goes up to about 4 H; the added
    // 0.01 H makes the overlap.
    nk::Object* cap = layer("white", H * (1.15f + kReach) * 0.5f, H * (kReach - 1.15f) + H * 0.01f, 0, 0);
    cap->Get<nk::Sprite>()->color = look.skyTop;
    cap->Get<nk::Sprite>()->sortingOrder = -1001;  // behind the sky, whose top edge it tucks under
    // The cap has moved to -1001, so the number it took from the helper is given back and the
    // weather follows straight after the deep earth.
    --order;
    nk::Object* weather = world.Create("Weather", root);
    // Embers and motes rise, so they start near the foot of the view; leaves and snow start above
    // its top. Dust blows to the left, and the next line moves its source to the right-hand side.
    weather->SetLocalPosition({W * 0.1f, look.weather == Weather::Embers || look.weather == Weather::Motes ? -H * 0.45f : H * 0.55f});
    if (look.weather == Weather::Dust || look.weather == Weather::Fog) weather->SetLocalPosition({W * 0.55f, -H * 0.1f});
    auto* ps = weather->Add<nk::ParticleSystem>();
    ps->config = WeatherOf(look, W, H);
    ps->sortingOrder = order++;
    ps->Play();
    // Start with the air already full rather than empty.
    for (int i = 0; i < 40; ++i) ps->Simulate(0.25f);
    return root;
}

// Unscaled time keeps the scenery moving when the game's clock is slowed or stopped.
void BackdropDrift::Update() {
    float dt = GetWorld().Time().unscaledDeltaTime;
    t_ += dt;
    for (Layer& l : layers) {
        auto* s = dynamic_cast<nk::Sprite*>(l.sprite.get());
        // The cast gives null for a sprite that is gone, and the other layers go on drifting.
        if (!s) continue;
        // The wrap at 1 changes nothing on a tiled picture and keeps the offset small, so it does
        // not lose precision in a long session.
        s->uvOffset.x = std::fmod(s->uvOffset.x + l.speed * dt, 1.0f);
    }
    if (nk::Object* o = sun.get()) {
        nk::Vec2 p = o->LocalPosition();
        o->SetLocalPosition({p.x, p.y + std::sin(t_ * 0.4f) * 0.01f});
        // The angle is worked out afresh from the running time, so it cannot build up: it swings
        // between -4 and 4 about every 25 seconds.
        o->SetLocalRotation(std::sin(t_ * 0.25f) * 4.0f);
    }
}

}  // namespace nockout
