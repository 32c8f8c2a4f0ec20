// The floor of a frame's fill: a bare SDL2 loop that opens the game's window and renderer, and
// every frame clears, covers the window once with one picture and presents. Every pixel is
// shaded exactly once a frame, the least a frame that shows a full-window backdrop can do.
// scripts/fill_bench counts the fragment-shader samples of the game against it.
//
//   bare_present [WxH] [frames]
#include <SDL.h>

#include "floor_window.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    int w = 1280, h = 720, frames = 240;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &w, &h) != 2) return 2;
    if (argc > 2 && std::sscanf(argv[2], "%d", &frames) != 1) return 2;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    if (!open_floor_window("bare_present", w, h, win, ren)) return 1;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(ren, &info);
    // A small gradient picture, stretched over the window like a backdrop.
    const int tw = 64, th = 64;
    std::vector<Uint32> pixels(static_cast<size_t>(tw * th));
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
            pixels[static_cast<size_t>(y * tw + x)] = 0xff000000u | Uint32(x * 4) << 16 | Uint32(y * 4) << 8 | 0x60u;
    SDL_Texture* tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, tw, th);
    if (!tex) {
        std::fprintf(stderr, "bare_present: %s\n", SDL_GetError());
        return 1;
    }
    SDL_UpdateTexture(tex, nullptr, pixels.data(), tw * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);  // as the game draws its pictures
    int dw = w, dh = h;
    SDL_GetRendererOutputSize(ren, &dw, &dh);
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Vertex v[4] = {{{0, 0}, white, {0, 0}},
                             {{float(dw), 0}, white, {1, 0}},
                             {{float(dw), float(dh)}, white, {1, 1}},
                             {{0, float(dh)}, white, {0, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_Event e;
    for (int f = 0; f < frames; ++f) {
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) f = frames;
        }
        SDL_SetRenderDrawColor(ren, 30, 30, 40, 255);
        SDL_RenderClear(ren);
        SDL_RenderGeometry(ren, tex, v, 4, idx, 6);
        SDL_RenderPresent(ren);
    }
    std::fprintf(stderr, "info: bare_present: %d frames at %dx%d on the %s renderer\n", frames, dw, dh, info.name);
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
