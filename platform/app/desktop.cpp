#include "platform/app/desktop.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/app/browser.h"

// clang-format off
EM_JS(void, nk_copy_text, (const char* text), {
    if (typeof navigator !== "undefined" && navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(UTF8ToString(text)).catch(function() {});
});
// clang-format on
#else
extern char** environ;
#endif

namespace nk {

bool show_error_window(const std::string& title, const std::string& message) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0) return true;
    // The terminal has the message already; say why the window did not come.
    log_warning(std::string("cannot show the message window \"") + title + "\": " + SDL_GetError());
    return false;
}

namespace {
std::mutex g_clip_mutex;
std::string g_clip;

#ifndef __EMSCRIPTEN__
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
#endif
}  // namespace

void set_clipboard_text(const std::string& text) {
    {
        std::lock_guard lock(g_clip_mutex);
        g_clip = text;
    }
#ifdef __EMSCRIPTEN__
    // The page's clipboard takes text only while the player's gesture is fresh; a refusal is quiet.
    nk_copy_text(text.c_str());
#else
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) != 0)
        log_warning(std::string("clipboard: ") + SDL_GetError());
#endif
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
#ifdef __EMSCRIPTEN__
    // In a browser the address opens in a new tab beside the game.
    if (!browser::OpenInNewTab(url)) {
        log_warning("open: the browser did not open a tab for " + url);
        return OpenResult::NoOpener;
    }
    log_info("open: " + url + " opened in a new tab");
    return OpenResult::Opened;
#else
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
#endif
}

bool share_with_system(const std::filesystem::path& picture, const std::string& subject, const std::string& text) {
#ifdef __EMSCRIPTEN__
    // The browser's share sheet where it has one, else the picture is downloaded.
    if (!browser::SharePicture(picture.string(), subject + " " + text)) return false;
    log_info("share: \"" + subject + "\" handed to the browser with " + picture.string());
    return true;
#else
    (void)picture;
    (void)subject;
    (void)text;
    return false;  // a desktop has no system share sheet; the game shows its own
#endif
}

}  // namespace nk
