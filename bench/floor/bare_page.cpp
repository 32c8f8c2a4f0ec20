// The floor of the browser build: a bare SDL2 page that opens a canvas with a renderer the way
// the game does, and clears and presents it once per browser frame. The browser measurements
// (scripts/web test) time the game's page against it in the same Chromium.
#include <SDL.h>
#include <emscripten.h>

#include <cstdio>

namespace {
SDL_Renderer* g_renderer = nullptr;
bool g_first = true;

void frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(g_renderer, 30, 30, 40, 255);
    SDL_RenderClear(g_renderer);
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
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
