// The floor of start-up: a bare SDL2 program that opens a window with a renderer the way the
// game does, clears it, presents one frame and exits. scripts/startup_bench times the game
// against it.
//
//   bare_window [WxH]
#include <SDL.h>

#include <cstdio>

int main(int argc, char** argv) {
    int w = 1280, h = 720;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &w, &h) != 2) return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!ren) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(ren, 30, 30, 40, 255);
    SDL_RenderClear(ren);
    SDL_RenderPresent(ren);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
