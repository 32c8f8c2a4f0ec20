#pragma once
// The window and renderer every floor program opens, made as the game makes its own: a
// resizable, high-DPI window and an accelerated renderer in step with the display. Says why on
// stderr and returns false when either cannot be made.
#include <SDL.h>

#include <cstdio>

inline bool open_floor_window(const char* program, int w, int h, SDL_Window*& win, SDL_Renderer*& ren) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: %s\n", program, SDL_GetError());
        return false;
    }
    win = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                           SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!ren) {
        std::fprintf(stderr, "%s: %s\n", program, SDL_GetError());
        return false;
    }
    return true;
}
