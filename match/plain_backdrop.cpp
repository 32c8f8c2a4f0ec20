/*
 * Paints a sky gradient with two rows of hills and shows it as a sprite behind the battle. A world
 * id is reduced to one of the palettes, the palette's index names an atlas picture, and that
 * picture is registered only if the atlas lacks the name. The sprite refers to it by name, so
 * BuildPlainBackdrop asks for the name first.
 */
#include "match/plain_backdrop.h"

#include <cmath>
#include <string>

#include "platform/core/world.h"
#include "platform/render/atlas.h"
#include "platform/render/components.h"

namespace nockout {

namespace {

struct Palette {
    nk::Color skyTop, skyBottom, far, near;
};

const Palette kPalettes[] = {
    {nk::Color::Bytes(120, 190, 235), nk::Color::Bytes(220, 240, 210), nk::Color::Bytes(120, 170, 120), nk::Color::Bytes(70, 125, 70)},
    {nk::Color::Bytes(240, 170, 90), nk::Color::Bytes(255, 225, 160), nk::Color::Bytes(210, 150, 90), nk::Color::Bytes(170, 110, 60)},
    {nk::Color::Bytes(130, 170, 220), nk::Color::Bytes(235, 245, 255), nk::Color::Bytes(170, 190, 215), nk::Color::Bytes(120, 140, 175)},
    {nk::Color::Bytes(90, 50, 60), nk::Color::Bytes(200, 110, 70), nk::Color::Bytes(95, 70, 60), nk::Color::Bytes(55, 45, 40)},
    {nk::Color::Bytes(30, 30, 60), nk::Color::Bytes(90, 70, 120), nk::Color::Bytes(55, 50, 85), nk::Color::Bytes(30, 28, 50)},
    {nk::Color::Bytes(90, 150, 240), nk::Color::Bytes(250, 235, 255), nk::Color::Bytes(200, 210, 240), nk::Color::Bytes(160, 175, 220)},
};

// Paints from back to front: sky, far hills, near hills, each covering part of the one before. The
// seed only shifts the waves, so a palette gives the same picture each time.
void paint(nk::Canvas& c, const Palette& p, int seed) {
    const float W = c.Width(), H = c.Height();
    c.Rect(0, 0, W, H);
    c.SetLinearGradient(0, 0, 0, H, {{0, p.skyTop}, {1, p.skyBottom}});
    c.Fill();
    auto hills = [&](float base, float amp, float freq, float phase, nk::Color col) {
        c.NewPath();
        c.MoveTo(0, H);
        for (int i = 0; i <= 64; ++i) {
            const float x = W * static_cast<float>(i) / 64.0f;
            // The weights 0.6 and 0.4 add up to 1, so a ridge stays within amp of base: on a
            // canvas 360 high the far one keeps between 230.4 and 288.
            const float y = base - amp * (0.6f * std::sin(freq * x / W * 6.28f + phase) +
                                          0.4f * std::sin(2.3f * freq * x / W * 6.28f + phase * 1.7f));
            c.LineTo(x, y);
        }
        c.LineTo(W, H);
        c.ClosePath();
        c.SetColor(col);
        c.Fill();
    };
    const float ph = static_cast<float>(seed) * 1.3f;
    hills(H * 0.72f, H * 0.08f, 1.5f, ph, p.far);
    hills(H * 0.86f, H * 0.06f, 2.2f, ph + 2.0f, p.near);
}

}  // namespace

std::string PlainBackdropPicture(int worldId) {
    const int n = static_cast<int>(std::size(kPalettes));
    // Brings negative ids into range as well: with 6 palettes, -1 becomes 5 and 7 becomes 1. The
    // name uses k, so worlds 1 and 7 share one picture.
    const int k = ((worldId % n) + n) % n;
    const std::string name = "plain_backdrop" + std::to_string(k);
    if (!nk::atlas().Registered(name)) {
        const Palette p = kPalettes[k];
        // The painter holds copies of p and k, so it can run after this function has returned.
        nk::atlas().Register(name, 640, 360, [p, k](nk::Canvas& c) { paint(c, p, k); });
    }
    return name;
}

nk::Object* BuildPlainBackdrop(nk::World& world, int worldId, nk::Object* parent) {
    const std::string name = PlainBackdropPicture(worldId);
    nk::Object* o = world.Create("Backdrop" + std::to_string(worldId), parent);
    auto* s = o->Add<nk::Sprite>();
    s->picture = name;
    // A touch larger than a 16:9 view, so a camera jolt never shows an edge.
    const float h = 2 * kBattleCameraSize * 1.04f;
    // With a camera size of 32, h is 66.56 and the width about 118.3 world units.
    s->size = {h * 16.0f / 9.0f, h};
    s->sortingLayer = "Default";
    s->sortingOrder = -1000;
    return o;
}

}  // namespace nockout
