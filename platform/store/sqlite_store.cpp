#include <sqlite3.h>
#include <unistd.h>

#include <cassert>
#include <mutex>
#include <system_error>

#include "platform/store/data_files.h"
#include "platform/store/settings_store.h"

namespace nk {
namespace {

// How a value was written; a read of another kind gets the caller's default.
enum class Kind : int { Int = 0, Float = 1, Text = 2 };

class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }
    sqlite3_stmt*& handle() noexcept { return stmt_; }
    sqlite3_stmt* get() const noexcept { return stmt_; }
    void close() noexcept {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteStore final : public SettingsStore {
public:
    explicit SqliteStore(std::filesystem::path file) : file_(std::move(file)) { open(); }
    ~SqliteStore() override {
        close();
    }

    int32_t GetInt(const std::string& key, int32_t def) const override {
        std::lock_guard lock(mutex_);
        if (!find(key, Kind::Int)) return def;
        const auto v = static_cast<int32_t>(sqlite3_column_int64(get_.get(), 1));
        sqlite3_reset(get_.get());
        return v;
    }

    float GetFloat(const std::string& key, float def) const override {
        std::lock_guard lock(mutex_);
        if (!find(key, Kind::Float)) return def;
        const auto v = static_cast<float>(sqlite3_column_double(get_.get(), 1));
        sqlite3_reset(get_.get());
        return v;
    }

    std::string GetString(const std::string& key, const std::string& def) const override {
        std::lock_guard lock(mutex_);
        if (!find(key, Kind::Text)) return def;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_.get(), 1));
        const int size = sqlite3_column_bytes(get_.get(), 1);
        std::string v = text ? std::string(text, static_cast<size_t>(size)) : std::string();
        sqlite3_reset(get_.get());
        return v;
    }

    bool HasKey(const std::string& key) const override {
        std::lock_guard lock(mutex_);
        return find(key, std::nullopt) ? (sqlite3_reset(get_.get()), true) : false;
    }

    void SetInt(const std::string& key, int32_t value) override {
        std::lock_guard lock(mutex_);
        bind_put(key, Kind::Int);
        sqlite3_bind_int64(put_.get(), 3, value);
        run(put_.get(), "write " + key);
    }

    void SetFloat(const std::string& key, float value) override {
        std::lock_guard lock(mutex_);
        bind_put(key, Kind::Float);
        sqlite3_bind_double(put_.get(), 3, static_cast<double>(value));
        run(put_.get(), "write " + key);
    }

    void SetString(const std::string& key, const std::string& value) override {
        std::lock_guard lock(mutex_);
        bind_put(key, Kind::Text);
        sqlite3_bind_text(put_.get(), 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        run(put_.get(), "write " + key);
    }

    void DeleteKey(const std::string& key) override {
        std::lock_guard lock(mutex_);
        sqlite3_reset(del_.get());
        sqlite3_bind_text(del_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        run(del_.get(), "delete " + key);
    }

    void DeleteAll() override {
        std::lock_guard lock(mutex_);
        refuse_if_lost("delete all");
        exec("DELETE FROM settings", "delete all");
    }

    void Save() override {
        // Every write outside a transaction is committed already; nothing is pending.
    }

    // Levels are savepoints: the outermost one's release is the commit to disk.
    void BeginTransaction() override {
        std::lock_guard lock(mutex_);
        refuse_if_lost("begin a transaction");
        exec("SAVEPOINT nk_tx", "begin a transaction");
        ++depth_;
    }

    void CommitTransaction() override {
        std::lock_guard lock(mutex_);
        if (depth_ == 0) throw StoreError("settings store " + file_.string() + ": commit without a transaction");
        if (lost_) {
            end_level();
            throw StoreError("settings store " + file_.string() +
                             ": cannot save: an earlier write of this transaction failed");
        }
        char* err = nullptr;
        if (sqlite3_exec(db_, "RELEASE nk_tx", nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            end_level();
            throw StoreError("settings store " + file_.string() + ": cannot save: " + msg);
        }
        --depth_;
        committed();  // the outermost release commits
    }

    void RollbackTransaction() noexcept override {
        std::lock_guard lock(mutex_);
        if (depth_ > 0) end_level();
    }

    int TransactionDepth() const noexcept override {
        std::lock_guard lock(mutex_);
        return depth_;
    }

private:
    // Undoes the innermost level and closes it. When SQLite has already rolled the whole
    // transaction back after an error, the outer levels are marked lost: their writes are gone, so
    // they may neither write nor commit until the outermost one ends.
    void end_level() noexcept {
        if (!lost_ && !sqlite3_get_autocommit(db_)) {
            const bool undone = depth_ == 1
                ? sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK
                : sqlite3_exec(db_, "ROLLBACK TO nk_tx", nullptr, nullptr, nullptr) == SQLITE_OK &&
                      sqlite3_exec(db_, "RELEASE nk_tx", nullptr, nullptr, nullptr) == SQLITE_OK;
            if (!undone) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                lost_ = true;
            }
        }
        note_lost();
        --depth_;
        if (depth_ == 0) lost_ = false;
    }

    void note_lost() const noexcept {
        if (depth_ > 0 && sqlite3_get_autocommit(db_)) lost_ = true;
    }

    void refuse_if_lost(const std::string& what) const {
        if (lost_) {
            throw StoreError("settings store " + file_.string() + ": cannot " + what +
                             ": an earlier write of this transaction failed");
        }
    }

    // Statements must be finalized before the connection closes.
    void close() noexcept {
        get_.close();
        put_.close();
        del_.close();
        sqlite3_close(db_);
        db_ = nullptr;
    }

    [[noreturn]] void fail(const std::string& what) const {
        note_lost();
        const char* msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        throw StoreError("settings store " + file_.string() + ": cannot " + what + ": " + msg);
    }

    void exec(const char* sql, const std::string& what) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            note_lost();
            throw StoreError("settings store " + file_.string() + ": cannot " + what + ": " + msg);
        }
        committed();
    }

    // After a statement that may have committed: the file is whole again, and a browser build
    // writes it back to its storage (inside a transaction nothing is committed yet).
    void committed() const noexcept {
        if (db_ && sqlite3_get_autocommit(db_)) persist_data_files();
    }

    void prepare(Statement& s, const char* sql) {
        if (sqlite3_prepare_v2(db_, sql, -1, &s.handle(), nullptr) != SQLITE_OK) fail("prepare");
    }

    void open() {
        std::error_code ec;
        if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
        if (ec) {
            throw StoreError("settings store " + file_.string() + ": cannot create its folder: " +
                             ec.message());
        }
        refuse_if_read_only();
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
        if (sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("settings store " + file_.string() + ": cannot open: " + msg);
        }
        try {
            sqlite3_busy_timeout(db_, 2000);
            // SQLite falls back to reading a file it may not write; the game needs both.
            if (sqlite3_db_readonly(db_, "main") == 1) cannot_be_written("the file is read-only");
            check_integrity();
#ifdef __EMSCRIPTEN__
            // The browser's file system has no shared memory for a write-ahead log, and its files
            // reach IndexedDB only when written back after each commit: a rollback journal that
            // is gone after every commit leaves one whole file to write back.
            exec("PRAGMA journal_mode=DELETE", "switch to a rollback journal");
#else
            // WAL with synchronous=FULL makes every commit durable before it returns.
            exec("PRAGMA journal_mode=WAL", "switch to write-ahead logging");
#endif
            exec("PRAGMA synchronous=FULL", "set synchronous writes");
            exec("CREATE TABLE IF NOT EXISTS settings("
                 "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                 "create its table");
            prepare(get_, "SELECT kind, value FROM settings WHERE key = ?1");
            prepare(put_, "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
            prepare(del_, "DELETE FROM settings WHERE key = ?1");
        } catch (...) {
            close();
            throw;
        }
    }

    [[noreturn]] void cannot_be_written(const std::string& why) const {
        throw StoreError("settings store " + file_.string() + " cannot be written: " + why +
                         " (make it writable, or choose another folder with --data-dir)");
    }

    // The write-ahead log lives beside the file, so the folder must be writable as well as the file.
    void refuse_if_read_only() const {
        const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : ".";
        if (::access(folder.c_str(), W_OK) != 0) cannot_be_written("its folder " + folder.string() + " is read-only");
        if (::access(file_.c_str(), F_OK) == 0 && ::access(file_.c_str(), W_OK) != 0) {
            cannot_be_written("the file is read-only");
        }
    }

    // A damaged file is reported, never repaired or replaced: the player's data may still be saved
    // by hand from it.
    void check_integrity() {
        Statement check;
        if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check.handle(), nullptr) != SQLITE_OK) {
            fail_to_read();
        }
        std::string verdict;
        int rc = sqlite3_step(check.get());
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
            verdict = text ? text : "";
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail_to_read();
        if (rc == SQLITE_ROW && verdict != "ok") {
            throw StoreError("settings store " + file_.string() + " is damaged: " + verdict);
        }
    }

    // A file the system will not let us open for writing is not a damaged one.
    [[noreturn]] void fail_to_read() const {
        switch (sqlite3_errcode(db_) & 0xff) {
            case SQLITE_READONLY:
            case SQLITE_CANTOPEN:
            case SQLITE_PERM:
            case SQLITE_AUTH:
                cannot_be_written(sqlite3_errmsg(db_));
            default:
                fail("read it (damaged or not a settings store)");
        }
    }

    // Leaves the row under the cursor of get_ when found; the caller resets it.
    bool find(const std::string& key, std::optional<Kind> kind) const {
        sqlite3_stmt* s = get_.get();
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return false;
        if (rc != SQLITE_ROW) {
            sqlite3_reset(s);
            fail("read " + key);
        }
        if (kind && sqlite3_column_int(s, 0) != static_cast<int>(*kind)) {
            sqlite3_reset(s);
            return false;
        }
        return true;
    }

    void bind_put(const std::string& key, Kind kind) {
        sqlite3_reset(put_.get());
        sqlite3_bind_text(put_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(put_.get(), 2, static_cast<int>(kind));
    }

    void run(sqlite3_stmt* s, const std::string& what) {
        refuse_if_lost(what);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc != SQLITE_DONE) fail(what);
        committed();
    }

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    mutable std::mutex mutex_;
    mutable Statement get_;
    Statement put_;
    Statement del_;
    int depth_ = 0;
    mutable bool lost_ = false;  // SQLite rolled back the whole transaction while levels were still open
};

}  // namespace

std::unique_ptr<SettingsStore> open_sqlite_store(const std::filesystem::path& file) {
    return std::make_unique<SqliteStore>(file);
}

}  // namespace nk
