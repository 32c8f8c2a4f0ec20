#pragma once
// The key-value settings store: 32-bit integers, 32-bit floats and texts by key.
// A write is committed to disk before it returns, unless it is made inside a transaction: then it
// is committed with the rest of the transaction, or not at all.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <type_traits>
#include <utility>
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

    // Runs fn inside a transaction: every write it makes is committed together when it returns, or
    // none of them if it throws (the exception goes on to the caller). Nested calls are safe: an
    // inner one that throws undoes only its own writes, and nothing reaches the disk before the
    // outermost one commits. Returns what fn returns.
    template <class Fn>
    decltype(auto) Atomically(Fn&& fn);

    // The transaction hooks StoreTransaction drives; call them through it, never directly. Levels
    // nest: Commit and Rollback end the innermost one begun. Commit throws StoreError when the
    // writes could not be kept, and then that level is already rolled back. A store that forwards
    // to another one forwards these too.
    virtual void BeginTransaction() = 0;
    virtual void CommitTransaction() = 0;
    virtual void RollbackTransaction() noexcept = 0;
    // How many transactions are open (0: every write commits on its own).
    [[nodiscard]] virtual int TransactionDepth() const noexcept = 0;
};

// One level of transaction on a store, begun when made. Commit() keeps its writes (on disk once
// the outermost level commits); leaving the scope without Commit(), by return or by exception,
// undoes them. Used on one thread, in strict nesting.
class StoreTransaction {
public:
    explicit StoreTransaction(SettingsStore& s) : store_(s) { store_.BeginTransaction(); }
    StoreTransaction();  // on the game's store
    ~StoreTransaction() {
        if (open_) store_.RollbackTransaction();
    }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    // Throws StoreError when the writes could not be kept; they are undone then. Once only.
    void Commit() {
        if (!open_) throw StoreError("settings store: a transaction was committed twice");
        open_ = false;
        store_.CommitTransaction();
    }
    // Undoes the writes now rather than at the end of the scope.
    void Rollback() noexcept {
        if (open_) store_.RollbackTransaction();
        open_ = false;
    }

private:
    SettingsStore& store_;
    bool open_ = true;
};

template <class Fn>
decltype(auto) SettingsStore::Atomically(Fn&& fn) {
    StoreTransaction tx(*this);
    if constexpr (std::is_void_v<decltype(std::forward<Fn>(fn)())>) {
        std::forward<Fn>(fn)();
        tx.Commit();
    } else {
        decltype(auto) result = std::forward<Fn>(fn)();
        tx.Commit();
        return result;
    }
}

// Opens (or creates) the SQLite store at `file`. Throws StoreError naming the file when it
// cannot be opened or fails its integrity check; it never replaces a damaged file.
[[nodiscard]] std::unique_ptr<SettingsStore> open_sqlite_store(const std::filesystem::path& file);

// A store kept in memory only, for tests and tools.
[[nodiscard]] std::unique_ptr<SettingsStore> make_memory_store();

// The store the game reads and writes. Set once at start-up, on the thread that runs the game: a
// thread running a match of its own (the balance simulator's) sets its own.
SettingsStore& store();
void set_store(SettingsStore* s) noexcept;
[[nodiscard]] SettingsStore* current_store() noexcept;  // this thread's, or nullptr
// Grows whenever the store is replaced (set_store) or wiped behind its keys' owners
// (forget_store_reads): a value remembered from the store stays good while this stays the same,
// so a running match need not read a setting again every time it plays a sound.
[[nodiscard]] uint64_t store_epoch() noexcept;
void forget_store_reads() noexcept;

// A write that failed during play: the frame loop and the routines catch the StoreError that
// stopped what was being saved and report it here. It is logged, and the handler the game sets
// tells the player on screen. The handler takes the error's message.
void set_store_failure_handler(std::function<void(const std::string& why)> handler);
void report_store_failure(const StoreError& e) noexcept;

// The player's data directory: --data-dir, else $NOCKOUT_DATA_DIR, else $XDG_DATA_HOME/nockout,
// else ~/.local/share/nockout. Set by the executable at start-up.
const std::filesystem::path& data_dir();
void set_data_dir(std::filesystem::path dir);
[[nodiscard]] std::filesystem::path default_data_dir();
// Where files that can be made again are kept: $XDG_CACHE_HOME/nockout, else ~/.cache/nockout.
[[nodiscard]] std::filesystem::path default_cache_dir();

}  // namespace nk
