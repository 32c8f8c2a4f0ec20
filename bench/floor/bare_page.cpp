// The floor of the browser build: a bare SDL2 page that opens a canvas with a renderer the way
// the game does, and clears and presents it once per browser frame. The browser measurements
// (scripts/web test) time the game's page against it in the same Chromium.
//
// Options in the address, for floors of the drawing itself:
//   ?fill=F      the frame also covers the canvas F times over (a fraction covers the top part)
//   &kind=K      with what: "picture" (a see-through picture, as the game draws its layers; the
//                default), "flat" (a filled rectangle, no texture) or "gradient" (a quad strip
//                coloured at its corners, no texture: how a sky could be drawn)
//   &filter=linear|nearest   how the picture is sampled (linear, as the game draws)
//   &texture=N   the picture is N x N texels stretched over the canvas (256), or "screen": as
//                large as the canvas, drawn texel for pixel
//   &page=P      the picture lies in the top left corner of a P x P texture (as a picture lies in
//                an atlas page); 0: a texture of the picture's own size
//   &blend=0     drawn without blending (what an opaque layer could cost)
//   &plus=G      then covers it G times over with the untextured gradient as well (a picture
//                part sampled, part drawn from colours, as a game's frame is)
//   &calls=N     each cover drawn as N slices, a draw call each (a frame of many batches)
//   &upload=N    every N frames a few rows of the picture's texture are written again (as a
//                line of text that changes is written into the texture it is drawn from)
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
SDL_Renderer* g_renderer = nullptr;
bool g_first = true;
double g_fill = 0, g_plus = 0;
int g_calls = 1, g_upload = 0;
long g_frame = 0;
enum class Kind { Picture, Flat, Gradient } g_kind = Kind::Picture;
SDL_Texture* g_picture = nullptr;
SDL_BlendMode g_blend = SDL_BLENDMODE_BLEND;
SDL_Rect g_source{0, 0, 256, 256};
int g_w = 0, g_h = 0;

std::string option(const char* name) {
    char v[64] = {};
    EM_ASM(
        {
            const v = new URLSearchParams(location.search).get(UTF8ToString($0));
            if (v !== null) stringToUTF8(v, $1, $2);
        },
        name, v, int(sizeof v));
    return v;
}

// A see-through gradient with a pattern in it, so neighbouring texels differ as a painting's do.
Uint32 texel(int x, int y) {
    return Uint32(128 + (x + y) % 120) << 24 | Uint32(x & 255) << 16 | Uint32(y & 255) << 8 | 90u;
}

// Covers the rows [y0, y1) of the canvas once, with a picture of the given kind.
void coverOnce(Kind kind, float y0, float y1) {
    const SDL_FRect r{0, y0, float(g_w), y1 - y0};
    switch (kind) {
        case Kind::Picture: SDL_RenderCopyF(g_renderer, g_picture, &g_source, &r); break;
        case Kind::Flat:
            SDL_SetRenderDrawBlendMode(g_renderer, g_blend);
            SDL_SetRenderDrawColor(g_renderer, 120, 160, 220, 200);
            SDL_RenderFillRectF(g_renderer, &r);
            break;
        case Kind::Gradient: {
            // Eight bands down the canvas, each coloured at its corners.
            SDL_Vertex v[18];
            int idx[48], n = 0;
            for (int i = 0; i <= 8; ++i) {
                const float y = y0 + (y1 - y0) * float(i) / 8.0f;
                const SDL_Color c{Uint8(60 + i * 20), Uint8(120 + i * 10), Uint8(230 - i * 12), Uint8(255 - i * 8)};
                v[2 * i] = {{0, y}, c, {0, 0}};
                v[2 * i + 1] = {{float(g_w), y}, c, {0, 0}};
            }
            for (int i = 0; i < 8; ++i)
                for (int k : {0, 1, 3, 0, 3, 2}) idx[n++] = 2 * i + k;
            SDL_SetRenderDrawBlendMode(g_renderer, g_blend);
            SDL_RenderGeometry(g_renderer, nullptr, v, 18, idx, n);
            break;
        }
    }
}

void cover(Kind kind, float y0, float y1) {
    for (int i = 0; i < g_calls; ++i)
        coverOnce(kind, y0 + (y1 - y0) * float(i) / float(g_calls), y0 + (y1 - y0) * float(i + 1) / float(g_calls));
}

void frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(g_renderer, 30, 30, 40, 255);
    SDL_RenderClear(g_renderer);
    for (double left = g_fill; left > 0.001; left -= 1.0) cover(g_kind, 0, float(g_h * std::min(left, 1.0)));
    for (double left = g_plus; left > 0.001; left -= 1.0) cover(Kind::Gradient, 0, float(g_h * std::min(left, 1.0)));
    if (g_picture && g_upload > 0 && ++g_frame % g_upload == 0) {
        // A run of text 200 x 40 texels, its colour changing with the frame.
        static Uint32 text[200 * 40];
        for (int i = 0; i < 200 * 40; ++i) text[i] = 0xff000000u | Uint32(g_frame * 40 + i) * 2654435761u >> 8;
        const SDL_Rect at{8, 8, 200, 40};
        SDL_UpdateTexture(g_picture, &at, text, 200 * 4);
    }
    SDL_RenderPresent(g_renderer);
    if (g_first) {
        g_first = false;
        // As the game reports it; the test driver reads it from the console.
        std::printf("info: engine: first frame shown at %.4f s\n", EM_ASM_DOUBLE({ return Date.now(); }) / 1000.0);
        std::fflush(stdout);
    }
}

// The picture the fill draws, from the address's options.
bool makePicture() {
    const std::string size = option("texture"), page = option("page");
    int tw = 256, th = 256;
    if (size == "screen") tw = g_w, th = g_h;
    else if (!size.empty()) tw = th = std::max(1, std::atoi(size.c_str()));
    const int p = page.empty() ? 0 : std::atoi(page.c_str());
    const int pw = std::max(tw, p), ph = std::max(th, p);
    std::vector<Uint32> pixels(size_t(pw) * size_t(ph));
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) pixels[size_t(y) * size_t(pw) + size_t(x)] = texel(x, y);
    g_picture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pw, ph);
    if (!g_picture || SDL_UpdateTexture(g_picture, nullptr, pixels.data(), pw * 4) != 0) return false;
    g_source = {0, 0, tw, th};
    SDL_SetTextureBlendMode(g_picture, g_blend);
    SDL_SetTextureScaleMode(g_picture, option("filter") == "nearest" ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    std::printf("info: floor: fill %.2f of a %dx%d picture in a %dx%d texture over %dx%d\n", g_fill, tw, th, pw, ph, g_w, g_h);
    return true;
}
}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_page: %s\n", SDL_GetError());
        return 1;
    }
    int w = EM_ASM_INT({ return window.innerWidth * (window.devicePixelRatio || 1); });
    int h = EM_ASM_INT({ return window.innerHeight * (window.devicePixelRatio || 1); });
    SDL_Window* win = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    g_renderer = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!g_renderer) {
        std::fprintf(stderr, "bare_page: %s\n", SDL_GetError());
        return 1;
    }
    g_fill = std::atof(option("fill").c_str());
    g_plus = std::atof(option("plus").c_str());
    g_calls = std::max(1, std::atoi(option("calls").c_str()));
    g_upload = std::atoi(option("upload").c_str());
    const std::string kind = option("kind");
    g_kind = kind == "flat" ? Kind::Flat : kind == "gradient" ? Kind::Gradient : Kind::Picture;
    g_blend = option("blend") == "0" ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    SDL_GetRendererOutputSize(g_renderer, &g_w, &g_h);
    if (g_fill > 0 && g_kind == Kind::Picture && !makePicture()) {
        std::fprintf(stderr, "bare_page: %s\n", SDL_GetError());
        return 1;
    }
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
