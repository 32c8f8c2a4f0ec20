#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/settings_store.h"
#ifdef __EMSCRIPTEN__
#include "platform/app/browser.h"
#endif

namespace nk {
namespace {

// The store is the running match's: each thread that runs one sets its own (the game runs on
// its main thread; the balance simulator's duels each on a worker thread with a store of its own).
thread_local SettingsStore* g_store = nullptr;
thread_local std::function<void(const std::string&)> g_failure_handler;
std::atomic<uint64_t> g_store_epoch{1};
std::optional<std::filesystem::path> g_data_dir;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::filesystem::path home_dir() {
    if (std::string home = env("HOME"); !home.empty()) return home;
    // No $HOME (a service account, a bare CI shell): ask the password database.
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return std::filesystem::current_path();
}

}  // namespace

SettingsStore& store() {
    assert(g_store && "set_store must be called at start-up");
    if (!g_store) throw StoreError("the settings store was used before it was opened");
    return *g_store;
}

SettingsStore* current_store() noexcept { return g_store; }

void set_store(SettingsStore* s) noexcept {
    g_store = s;
    forget_store_reads();
}

uint64_t store_epoch() noexcept { return g_store_epoch.load(std::memory_order_acquire); }
void forget_store_reads() noexcept { g_store_epoch.fetch_add(1, std::memory_order_acq_rel); }

StoreTransaction::StoreTransaction() : StoreTransaction(store()) {}

void set_store_failure_handler(std::function<void(const std::string& why)> handler) {
    g_failure_handler = std::move(handler);
}

void report_store_failure(const StoreError& e) noexcept {
    log_error(std::string("progress could not be saved: ") + e.what());
    try {
        if (g_failure_handler) g_failure_handler(e.what());
    } catch (const std::exception& inner) {
        log_error(std::string("the save failure could not be shown: ") + inner.what());
    }
}

std::filesystem::path default_data_dir() {
    if (std::string dir = env("NOCKOUT_DATA_DIR"); !dir.empty()) return dir;
#ifdef __EMSCRIPTEN__
    return browser::kDataDir;  // kept in the browser's IndexedDB
#endif
    // The XDG rules ignore a relative $XDG_DATA_HOME.
    if (std::filesystem::path xdg = env("XDG_DATA_HOME"); !xdg.empty() && xdg.is_absolute()) {
        return xdg / "nockout";
    }
    return home_dir() / ".local" / "share" / "nockout";
}

std::filesystem::path default_cache_dir() {
#ifdef __EMSCRIPTEN__
    // Kept with the data: the painted pictures then survive the visit.
    return std::filesystem::path(browser::kDataDir) / "cache";
#endif
    if (std::filesystem::path xdg = env("XDG_CACHE_HOME"); !xdg.empty() && xdg.is_absolute()) return xdg / "nockout";
    return home_dir() / ".cache" / "nockout";
}

const std::filesystem::path& data_dir() {
    if (!g_data_dir) g_data_dir = default_data_dir();
    return *g_data_dir;
}

void set_data_dir(std::filesystem::path dir) { g_data_dir = std::move(dir); }

}  // namespace nk
