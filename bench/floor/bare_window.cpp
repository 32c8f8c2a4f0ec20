// The floor of start-up: a bare SDL2 program that opens a window with a renderer the way the
// game does, clears it, presents one frame and exits. scripts/startup_bench times the game
// against it.
//
//   bare_window [WxH]
#include <SDL.h>

#include "floor_window.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    int w = 1280, h = 720;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &w, &h) != 2) return 2;
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    if (!open_floor_window("bare_window", w, h, win, ren)) return 1;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(ren, 30, 30, 40, 255);
    SDL_RenderClear(ren);
    SDL_RenderPresent(ren);
    // As the game reports it (scripts/startup_bench reads both).
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    long peakKiB = -1;
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        if (key == "VmHWM:") {
            status >> peakKiB;
            break;
        }
        std::getline(status, key);
    }
    std::fprintf(stderr, "info: engine: first frame shown at %.4f s, peak resident %ld KiB\n", now, peakKiB);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
