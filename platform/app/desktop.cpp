#include "platform/app/desktop.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/core/log.h"

extern char** environ;

namespace nk {

bool show_error_window(const std::string& title, const std::string& message) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}

namespace {
std::mutex g_clip_mutex;
std::string g_clip;

std::string find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(dir) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}
}  // namespace

void set_clipboard_text(const std::string& text) {
    {
        std::lock_guard lock(g_clip_mutex);
        g_clip = text;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) != 0)
        log_warning(std::string("clipboard: ") + SDL_GetError());
}

std::string clipboard_text() {
    std::lock_guard lock(g_clip_mutex);
    return g_clip;
}

OpenResult open_url(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        log_warning("open: refused to open \"" + url + "\": not a web address");
        return OpenResult::Refused;
    }
    const std::string opener = find_on_path("xdg-open");
    if (opener.empty()) {
        log_warning("open: xdg-open is not installed; cannot open " + url);
        return OpenResult::NoOpener;
    }
    std::vector<char*> argv{const_cast<char*>(opener.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        log_warning("open: xdg-open could not start for " + url);
        return OpenResult::NoOpener;
    }
    // Reaped in the background: the opener may take a while to hand over to a browser.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    log_info("open: " + url + " handed to xdg-open");
    return OpenResult::Opened;
}

}  // namespace nk
