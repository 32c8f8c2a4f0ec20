/*
 * Builds the paths for cached files and pictures, and appends lines to log files. Each folder is
 * chosen from environment variables with fallbacks, then passed through one helper that creates
 * it. A folder that cannot be created is logged but its path is still returned, while appending
 * reports failure through its return value.
 */
#include "platform/store/data_files.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/core/log.h"
#ifdef __EMSCRIPTEN__
#include "platform/app/browser.h"
#endif

namespace nk {

namespace {

std::filesystem::path env_dir(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to an empty text counts as unset, so the callers' empty() checks cover both
    // cases.
    return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}

std::filesystem::path home() {
    auto h = env_dir("HOME");
    return h.empty() ? std::filesystem::temp_directory_path() : h;
}

std::filesystem::path ensure(std::filesystem::path dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) log_warning("cannot create the folder " + dir.string() + ": " + ec.message());
    return dir;
}

}  // namespace

bool append_line(const std::filesystem::path& file, const std::string& line) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (!out) return false;
    out << line << '\n';
    out.flush();
    // The flush pushes buffered bytes out first, so a failed write, such as on a full disk, shows
    // here.
    if (!out) return false;
    out.close();
    persist_data_files();
    return true;
}

void persist_data_files() noexcept {
#ifdef __EMSCRIPTEN__
    browser::PersistStorage();
#endif
}

std::filesystem::path cache_dir() {
#ifdef __EMSCRIPTEN__
    // Shared pictures are made again for every share: the page's memory, not its storage.
    if (env_dir("XDG_CACHE_HOME").empty()) return ensure("/tmp/nockout-cache");
#endif
    auto base = env_dir("XDG_CACHE_HOME");
    if (base.empty()) base = home() / ".cache";
    return ensure(base / "nockout");
}

std::filesystem::path next_free_file(const std::filesystem::path& dir, const std::string& stem, const std::string& ext,
                                     int32_t& number) {
    for (;; ++number) {
        std::filesystem::path file = dir / (stem + std::to_string(number) + ext);
        std::error_code ec;
        // symlink_status looks at the link itself, so a dangling link counts as taken. With
        // shot1.png and shot2.png present and number at 1, this returns shot3.png and leaves
        // number at 3.
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)) || number == INT32_MAX) return file;
    }
}

std::filesystem::path pictures_dir() {
    auto dir = env_dir("NOCKOUT_PICTURES_DIR");
    if (dir.empty()) dir = env_dir("XDG_PICTURES_DIR");
#ifdef __EMSCRIPTEN__
    if (dir.empty()) dir = "/tmp/pictures";
#endif
    if (dir.empty()) dir = home() / "Pictures";
    return ensure(dir);
}

}  // namespace nk
