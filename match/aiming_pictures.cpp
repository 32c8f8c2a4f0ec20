#include "match/aiming_pictures.h"

#include "platform/render/atlas.h"

namespace nockout {

void RegisterAimingPictures() {
    nk::Atlas& a = nk::atlas();
    if (!a.Registered("guide_dot")) {
        a.Register("guide_dot", 32, 32, [](nk::Canvas& c) {
            c.Circle(16, 16, 12);
            c.FillAndOutline(nk::kWhite, nk::Color{0, 0, 0, 0.6f}, 3);
        });
    }
    if (!a.Registered("drag_circle")) {
        // A ring: the marker takes its colour from the sprite's tint; a dark rim on either side
        // keeps it visible against light skies.
        a.Register("drag_circle", 64, 64, [](nk::Canvas& c) {
            c.Circle(32, 32, 24);
            c.SetColor(nk::Color{1, 1, 1, 0.25f});
            c.Fill(true);
            c.SetColor(nk::Color{0.05f, 0.05f, 0.1f, 0.7f});
            c.Stroke(11);
            c.Circle(32, 32, 24);
            c.SetColor(nk::kWhite);
            c.Stroke(6);
        });
    }
}

}  // namespace nockout
