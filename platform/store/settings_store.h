#pragma once
// The key-value settings store: 32-bit integers, 32-bit floats and texts by key.
// A write is committed to disk before it returns.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace nk {

// Thrown when the store file cannot be opened or is damaged; the message names the file.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    [[nodiscard]] virtual int32_t GetInt(const std::string& key, int32_t def = 0) const = 0;
    [[nodiscard]] virtual float GetFloat(const std::string& key, float def = 0.0f) const = 0;
    [[nodiscard]] virtual std::string GetString(const std::string& key, const std::string& def = "") const = 0;
    [[nodiscard]] virtual bool HasKey(const std::string& key) const = 0;

    virtual void SetInt(const std::string& key, int32_t value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    virtual void Save() = 0;  // every write is already durable; kept for callers that ask
};

// Opens (or creates) the SQLite store at `file`. Throws StoreError naming the file when it
// cannot be opened or fails its integrity check; it never replaces a damaged file.
[[nodiscard]] std::unique_ptr<SettingsStore> open_sqlite_store(const std::filesystem::path& file);

// A store kept in memory only, for tests and tools.
[[nodiscard]] std::unique_ptr<SettingsStore> make_memory_store();

// The process-wide store the game reads and writes. Set once at start-up.
SettingsStore& store();
void set_store(SettingsStore* s) noexcept;

// The player's data directory: --data-dir, else $NOCKOUT_DATA_DIR, else $XDG_DATA_HOME/nockout,
// else ~/.local/share/nockout. Set by the executable at start-up.
const std::filesystem::path& data_dir();
void set_data_dir(std::filesystem::path dir);
[[nodiscard]] std::filesystem::path default_data_dir();
// Where files that can be made again are kept: $XDG_CACHE_HOME/nockout, else ~/.cache/nockout.
[[nodiscard]] std::filesystem::path default_cache_dir();

}  // namespace nk
