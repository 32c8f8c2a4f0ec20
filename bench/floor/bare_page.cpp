// The floor of the browser build: a bare SDL2 page that opens a canvas with a renderer the way
// the game does, and clears and presents it once per browser frame. The browser measurements
// (scripts/web test) time the game's page against it in the same Chromium.
#include <SDL.h>
#include <emscripten.h>

#include <cstdio>

namespace {
SDL_Renderer* g_renderer = nullptr;
bool g_first = true;
// ?fill=F in the address: the frame also covers the canvas F times over with a see-through
// picture, blended and filtered as the game draws its layers (a floor for the drawing itself).
double g_fill = 0;
SDL_Texture* g_picture = nullptr;
int g_w = 0, g_h = 0;

void frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(g_renderer, 30, 30, 40, 255);
    SDL_RenderClear(g_renderer);
    for (double left = g_fill; g_picture && left > 0.001; left -= 1.0) {
        const SDL_FRect r{0, 0, float(g_w), float(g_h * (left < 1.0 ? left : 1.0))};
        SDL_RenderCopyF(g_renderer, g_picture, nullptr, &r);
    }
    SDL_RenderPresent(g_renderer);
    if (g_first) {
        g_first = false;
        // As the game reports it; the test driver reads it from the console.
        std::printf("info: engine: first frame shown at %.4f s\n", EM_ASM_DOUBLE({ return Date.now(); }) / 1000.0);
        std::fflush(stdout);
    }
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
    g_fill = EM_ASM_DOUBLE({ return Number(new URLSearchParams(location.search).get("fill")) || 0; });
    if (g_fill > 0) {
        SDL_GetRendererOutputSize(g_renderer, &g_w, &g_h);
        static Uint32 pixels[256 * 256];
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) pixels[y * 256 + x] = Uint32(128 + (x + y) % 120) << 24 | Uint32(x) << 16 | Uint32(y) << 8 | 90u;
        g_picture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 256, 256);
        SDL_UpdateTexture(g_picture, nullptr, pixels, 256 * 4);
        // ?blend=0: the same picture drawn without blending (what an opaque layer could cost).
        const bool blend = EM_ASM_INT({ return new URLSearchParams(location.search).get("blend") !== "0"; }) != 0;
        SDL_SetTextureBlendMode(g_picture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(g_picture, SDL_ScaleModeLinear);
    }
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
