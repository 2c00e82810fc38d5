#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <cassert>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <system_error>
#include <utility>

#include "engine/platform/Storage.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMemoryPath = ":memory:";
// Long enough to ride out another process's checkpoint, short enough not to stall a frame badly.
constexpr int kBusyTimeoutMs = 200;
constexpr std::int64_t kKindInt = 0;
constexpr std::int64_t kKindFloat = 1;
const char* const kFallbackNote = "using an in-memory store, settings will not be kept";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

struct Value {
    bool isFloat = false;
    int intValue = 0;
    float floatValue = 0.0f;
};

// The open store: its connection, the statements every write reuses, and the cache reads use.
struct Store {
    // Declared first so that the statements are finalized before the connection closes.
    DbPtr db;
    StmtPtr upsert;
    StmtPtr erase;
    StmtPtr eraseAll;
    std::map<std::string, Value> values;
    std::string path;
    bool open = false;
    bool writeFailureReported = false;
};

Store& TheStore() {
    static Store store;
    return store;
}

void CloseStore(Store& store) {
    store.upsert.reset();
    store.erase.reset();
    store.eraseAll.reset();
    store.db.reset();
    store.values.clear();
    store.path.clear();
    store.open = false;
    store.writeFailureReported = false;
}

// Why a database could not become the store. NotAStore blames the file and gets it moved aside;
// Unavailable (locked by another process, out of memory) leaves it alone.
enum class Failure { None, NotAStore, Unavailable };

struct Outcome {
    Failure failure = Failure::None;
    std::string reason;
};

Outcome FromError(sqlite3* db) {
    const int code = sqlite3_errcode(db) & 0xff;
    // A store held by another process is fine; moving it aside would lose the player's data.
    const bool busy = code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_NOMEM;
    return {busy ? Failure::Unavailable : Failure::NotAStore, sqlite3_errmsg(db)};
}

Outcome NotAStore(std::string reason) {
    return {Failure::NotAStore, std::move(reason)};
}

StmtPtr Prepare(sqlite3* db, const char* sql, unsigned flags = 0) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v3(db, sql, -1, flags, &stmt, nullptr);
    return StmtPtr(stmt);
}

// Runs a statement whose rows, if any, are not needed.
bool Run(sqlite3* db, const char* sql) {
    StmtPtr stmt = Prepare(db, sql);
    if (!stmt) return false;
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt.get());
    return rc == SQLITE_DONE;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int bytes = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

Outcome QuickCheck(sqlite3* db) {
    StmtPtr check = Prepare(db, "PRAGMA quick_check(1)");
    if (!check) return FromError(db);
    const int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return FromError(db);
    std::string verdict = ColumnText(check.get(), 0);
    if (verdict == "ok") return {};
    // The report spans lines and rows; its first finding is enough for a one-line message.
    if (const std::size_t newline = verdict.rfind('\n'); newline != std::string::npos)
        verdict.erase(0, newline + 1);
    return NotAStore("damaged: " + verdict);
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

// Accepts a database that holds our table, or nothing at all (then creates the table).
Outcome EnsureTable(sqlite3* db) {
    StmtPtr columns = Prepare(db, "PRAGMA table_info(prefs)");
    if (!columns) return FromError(db);
    bool key = false;
    bool kind = false;
    bool value = false;
    int count = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        ++count;
        const std::string name = ColumnText(columns.get(), 1);
        const std::string type = ColumnText(columns.get(), 2);
        const bool primary = sqlite3_column_int(columns.get(), 5) == 1;
        if (name == "key") key = primary && EqualsIgnoringCase(type, "TEXT");
        if (name == "kind") kind = !primary;
        if (name == "value") value = !primary;
    }
    if (rc != SQLITE_DONE) return FromError(db);
    if (count == 3 && key && kind && value) return {};
    if (count > 0) return NotAStore("its prefs table has other columns");

    StmtPtr objects = Prepare(db, "SELECT count(*) FROM sqlite_master");
    if (!objects || sqlite3_step(objects.get()) != SQLITE_ROW) return FromError(db);
    // Another program's database at our path is not ours to add a table to.
    if (sqlite3_column_int64(objects.get(), 0) != 0) return NotAStore("it has no prefs table");
    if (!Run(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value NOT NULL)"))
        return FromError(db);
    return {};
}

// Reads every row into the cache; rows this code cannot read are left alone in the file.
Outcome LoadValues(sqlite3* db, std::map<std::string, Value>& values, int& skipped) {
    StmtPtr select = Prepare(db, "SELECT key, kind, value FROM prefs");
    if (!select) return FromError(db);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = select.get();
        const bool keyIsText = sqlite3_column_type(row, 0) == SQLITE_TEXT;
        const bool kindIsInt = sqlite3_column_type(row, 1) == SQLITE_INTEGER;
        const std::int64_t kind = sqlite3_column_int64(row, 1);
        const int valueType = sqlite3_column_type(row, 2);
        Value parsed;
        bool ok = keyIsText && kindIsInt;
        if (ok && kind == kKindInt && valueType == SQLITE_INTEGER) {
            const std::int64_t stored = sqlite3_column_int64(row, 2);
            ok = stored >= std::numeric_limits<int>::min() &&
                 stored <= std::numeric_limits<int>::max();
            parsed.intValue = static_cast<int>(stored);
        } else if (ok && kind == kKindFloat &&
                   (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
            const double stored = sqlite3_column_double(row, 2);
            // Converting a finite double beyond float range is undefined.
            ok = !std::isnan(stored) && (std::isinf(stored) || std::fabs(stored) <= FLT_MAX);
            parsed.isFloat = true;
            parsed.floatValue = static_cast<float>(stored);
        } else {
            ok = false;
        }
        if (ok)
            values[ColumnText(row, 0)] = parsed;
        else
            ++skipped;
    }
    if (rc != SQLITE_DONE) return FromError(db);
    return {};
}

// Makes an open connection the store: checks it, creates the table, prepares the statements and
// fills the cache. On failure the store is left closed.
Outcome Adopt(DbPtr db, const std::string& path, bool file, Store& store) {
    sqlite3* raw = db.get();
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    if (Outcome checked = QuickCheck(raw); checked.failure != Failure::None) return checked;
    if (Outcome table = EnsureTable(raw); table.failure != Failure::None) return table;
    if (file) {
        // A read-only store keeps its old journal mode; writes then fail and say so.
        Run(raw, (std::string("PRAGMA journal_mode=") + Storage::sqliteJournalMode()).c_str());
        // In WAL mode this still survives a crash of the game; only a power cut may lose the
        // last few sets, and it never corrupts the file.
        Run(raw, "PRAGMA synchronous=NORMAL");
    }

    StmtPtr upsert =
        Prepare(raw, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)",
                SQLITE_PREPARE_PERSISTENT);
    StmtPtr erase = Prepare(raw, "DELETE FROM prefs WHERE key = ?1", SQLITE_PREPARE_PERSISTENT);
    StmtPtr eraseAll = Prepare(raw, "DELETE FROM prefs", SQLITE_PREPARE_PERSISTENT);
    if (!upsert || !erase || !eraseAll) return FromError(raw);

    std::map<std::string, Value> values;
    int skipped = 0;
    if (Outcome loaded = LoadValues(raw, values, skipped); loaded.failure != Failure::None)
        return loaded;
    if (skipped > 0)
        std::cerr << "prefs: " << path << ": ignored " << skipped
                  << " entries of a kind this version cannot read\n";

    CloseStore(store);
    store.db = std::move(db);
    store.upsert = std::move(upsert);
    store.erase = std::move(erase);
    store.eraseAll = std::move(eraseAll);
    store.values = std::move(values);
    store.path = path;
    store.open = true;
    return {};
}

Outcome OpenDatabase(const std::string& path, Store& store) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    DbPtr db(raw);
    if (rc != SQLITE_OK) {
        if (!db) return {Failure::Unavailable, sqlite3_errstr(rc)};
        return FromError(db.get());
    }
    // Closing would checkpoint and delete the companions of a file we may still move aside.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Outcome outcome = Adopt(std::move(db), path, path != kMemoryPath, store);
    if (outcome.failure == Failure::None)
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return outcome;
}

void OpenMemoryStore(Store& store) {
    CloseStore(store);
    if (OpenDatabase(kMemoryPath, store).failure == Failure::None) return;
    // Only an out-of-memory SQLite gets here; the cache alone still serves the game.
    std::cerr << "prefs: could not open an in-memory store; settings live in the cache only\n";
    store.path = kMemoryPath;
    store.open = true;
}

Store& OpenedStore() {
    Store& store = TheStore();
    if (!store.open) OpenMemoryStore(store);
    return store;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// SQLite's companions of a database file; a stale one beside a new store would be replayed into
// it.
const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

std::string BackupName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".bad-" + stamp;
    for (int counter = 0;; ++counter) {
        std::string name = counter == 0 ? base : base + "-" + std::to_string(counter);
        bool taken = Exists(name);
        for (const char* suffix : kCompanions)
            taken = taken || Exists(name + suffix);
        if (!taken) return name;
    }
}

// Moves path and its companions to a new backup name; false with the reason when any of them
// stayed, since a stale companion must not meet the new store.
bool MoveAside(const std::string& path, std::string& backup, std::string& reason) {
    backup = BackupName(path);
    std::error_code ec;
    fs::rename(path, backup, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    for (const char* suffix : kCompanions) {
        if (!Exists(path + suffix)) continue;
        fs::rename(path + suffix, backup + suffix, ec);
        if (ec) {
            reason =
                "moved it to " + backup + " but its " + suffix + " file stayed: " + ec.message();
            return false;
        }
    }
    return true;
}

// Reads a whole small file; false when it cannot be read.
bool ReadFile(const std::string& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char chunk[65536];
    std::size_t n = 0;
    out.clear();
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.append(chunk, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

std::uint32_t Word(const std::string& bytes, std::size_t at, bool bigEndian) {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
        w = bigEndian ? (w << 8) | b : w | (static_cast<std::uint32_t>(b) << (8 * i));
    }
    return w;
}

// SQLite's running checksum of a write-ahead log over bytes [from, from + size).
void WalChecksum(const std::string& bytes, std::size_t from, std::size_t size, bool bigEndian,
                 std::uint32_t& s0, std::uint32_t& s1) {
    for (std::size_t i = from; i + 8 <= from + size; i += 8) {
        s0 += Word(bytes, i, bigEndian) + s1;
        s1 += Word(bytes, i + 4, bigEndian) + s0;
    }
}

// Why the write-ahead log beside a store would be dropped by SQLite: a header that is not one,
// or a first frame that does not belong to it. Empty when it is sound, empty, or absent.
std::string WalProblem(const std::string& walPath) {
    std::string wal;
    if (!Exists(walPath) || !ReadFile(walPath, wal)) return {};
    if (wal.empty()) return {};
    constexpr std::size_t kHeader = 32;
    constexpr std::size_t kFrameHeader = 24;
    if (wal.size() < kHeader) return "too short for a log header";
    const std::uint32_t magic = Word(wal, 0, true);
    if (magic != 0x377f0682u && magic != 0x377f0683u) return "not a write-ahead log";
    const bool bigEndian = (magic & 1u) != 0;
    const std::uint32_t pageSize = Word(wal, 8, true);
    if (Word(wal, 4, true) != 3007000u || pageSize < 512 || pageSize > 65536 ||
        (pageSize & (pageSize - 1)) != 0) {
        return "a log header of an unknown format";
    }
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;
    WalChecksum(wal, 0, 24, bigEndian, s0, s1);
    if (s0 != Word(wal, 24, true) || s1 != Word(wal, 28, true)) return "its header checksum fails";
    if (wal.size() < kHeader + kFrameHeader + pageSize) return {};
    // The first frame: the header's salts, and a checksum that continues the header's.
    const std::size_t frame = kHeader;
    if (Word(wal, frame + 8, true) != Word(wal, 16, true) ||
        Word(wal, frame + 12, true) != Word(wal, 20, true)) {
        return "its first frame belongs to another log";
    }
    WalChecksum(wal, frame, 8, bigEndian, s0, s1);
    WalChecksum(wal, frame + kFrameHeader, pageSize, bigEndian, s0, s1);
    if (s0 != Word(wal, frame + 16, true) || s1 != Word(wal, frame + 20, true)) {
        return "its first frame's checksum fails";
    }
    return {};
}

bool LooksLikeSqlite(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char head[16] = {};
    const bool ok = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    return ok && std::string(head, sizeof head) == std::string("SQLite format 3\0", 16);
}

// Moves the companions of path (not path itself) to a new backup name; false with the reason
// when any of them stayed.
bool MoveCompanionsAside(const std::string& path, std::string& backup, std::string& reason) {
    backup = BackupName(path);
    for (const char* suffix : kCompanions) {
        if (!Exists(path + suffix)) continue;
        std::error_code ec;
        fs::rename(path + suffix, backup + suffix, ec);
        if (ec) {
            reason = std::string("its ") + suffix + " file could not be moved: " + ec.message();
            return false;
        }
    }
    return true;
}

// SQLite drops, without a word, a log that has lost its store and a log that fails its checks;
// both may hold the player's last settings, so they are kept aside with one line each. False
// when they could not be moved: then the store must not be opened over them.
bool KeepOrphanedLogAside(const std::string& path) {
    const bool storeMissing = !Exists(path);
    std::string problem;
    if (storeMissing) {
        bool anyCompanion = false;
        for (const char* suffix : kCompanions)
            anyCompanion = anyCompanion || Exists(path + suffix);
        if (!anyCompanion) return true;
        problem = "the store is missing but its companion files remained";
    } else {
        // A file that is not a database at all is moved aside whole, its log with it.
        if (!LooksLikeSqlite(path)) return true;
        problem = WalProblem(path + "-wal");
        if (problem.empty()) return true;
        problem = "its -wal file failed its checks (" + problem + ")";
    }
    std::string backup;
    std::string reason;
    if (!MoveCompanionsAside(path, backup, reason)) {
        std::cerr << "prefs: " << path << ": " << problem << " and " << reason << "; "
                  << kFallbackNote << "\n";
        return false;
    }
    std::cerr << "prefs: " << path << ": " << problem << "; kept them as " << backup
              << "-wal and the like, and "
              << (storeMissing ? "started with defaults" : "opened the store without it") << "\n";
    return true;
}

void ReportWriteFailure(Store& store) {
    if (store.writeFailureReported) return;
    store.writeFailureReported = true;
    std::cerr << "prefs: could not save to " << store.path << " (" << sqlite3_errmsg(store.db.get())
              << "); changes are kept only until the game quits\n";
}

// Runs one bound write statement and readies it for the next use.
void Write(Store& store, sqlite3_stmt* stmt) {
    if (sqlite3_step(stmt) != SQLITE_DONE)
        ReportWriteFailure(store);
    else if (store.path != kMemoryPath)
        Storage::Persist();
    sqlite3_reset(stmt);
    // The bound key is not copied; drop it before its string goes away.
    sqlite3_clear_bindings(stmt);
}

void BindKey(sqlite3_stmt* stmt, const std::string& key) {
    sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void Put(const std::string& key, const Value& value) {
    Store& store = OpenedStore();
    store.values[key] = value;
    if (!store.upsert) return;
    sqlite3_stmt* stmt = store.upsert.get();
    BindKey(stmt, key);
    if (value.isFloat) {
        sqlite3_bind_int64(stmt, 2, kKindFloat);
        sqlite3_bind_double(stmt, 3, static_cast<double>(value.floatValue));
    } else {
        sqlite3_bind_int64(stmt, 2, kKindInt);
        sqlite3_bind_int64(stmt, 3, value.intValue);
    }
    Write(store, stmt);
}

}  // namespace

bool Prefs::Open(const std::string& path) {
    Store& store = TheStore();
    CloseStore(store);
    if (path.empty()) {
        std::cerr << "prefs: no file given for the store; " << kFallbackNote << "\n";
        OpenMemoryStore(store);
        return false;
    }

    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (!KeepOrphanedLogAside(path)) {
        OpenMemoryStore(store);
        return false;
    }
    const bool existed = Exists(path);

    const Outcome first = OpenDatabase(path, store);
    if (first.failure == Failure::None) return true;
    // A file that was never there has nothing to move aside: the folder or disk refused it.
    if (!existed || first.failure == Failure::Unavailable) {
        std::cerr << "prefs: could not " << (existed ? "open " : "create ") << path << " ("
                  << (ec ? ec.message() : first.reason) << "); " << kFallbackNote << "\n";
        OpenMemoryStore(store);
        return false;
    }

    std::string backup;
    std::string moveError;
    if (!MoveAside(path, backup, moveError)) {
        std::cerr << "prefs: " << path << " was not a valid store (" << first.reason
                  << ") and could not be moved aside (" << moveError << "); " << kFallbackNote
                  << "\n";
        OpenMemoryStore(store);
        return false;
    }
    const Outcome second = OpenDatabase(path, store);
    if (second.failure != Failure::None) {
        std::cerr << "prefs: " << path << " was not a valid store (" << first.reason
                  << "); moved it to " << backup << " but could not create a new one ("
                  << second.reason << "); " << kFallbackNote << "\n";
        OpenMemoryStore(store);
        return false;
    }
    std::cerr << "prefs: " << path << " was not a valid store (" << first.reason
              << "); moved it to " << backup << " and started with defaults\n";
    return true;
}

void Prefs::OpenInMemory() {
    OpenMemoryStore(TheStore());
}

void Prefs::Close() {
    CloseStore(TheStore());
}

std::string Prefs::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and must be ignored.
    if (xdg != nullptr && fs::path(xdg).is_absolute())
        return (fs::path(xdg) / "burrow" / "prefs.sqlite3").string();
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return (fs::path(home) / ".local" / "share" / "burrow" / "prefs.sqlite3").string();
    return {};
}

bool Prefs::IsOpen() {
    return TheStore().open;
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
    const auto& values = OpenedStore().values;
    const auto it = values.find(key);
    return it != values.end() && !it->second.isFloat ? it->second.intValue : defaultValue;
}

float Prefs::GetFloat(const std::string& key, float defaultValue) {
    const auto& values = OpenedStore().values;
    const auto it = values.find(key);
    return it != values.end() && it->second.isFloat ? it->second.floatValue : defaultValue;
}

void Prefs::SetInt(const std::string& key, int value) {
    Value stored;
    stored.intValue = value;
    Put(key, stored);
}

void Prefs::SetFloat(const std::string& key, float value) {
    assert(!std::isnan(value) && "Prefs::SetFloat: NaN cannot be stored");
    if (std::isnan(value)) return;
    Value stored;
    stored.isFloat = true;
    stored.floatValue = value;
    Put(key, stored);
}

bool Prefs::HasKey(const std::string& key) {
    return OpenedStore().values.count(key) != 0;
}

void Prefs::DeleteKey(const std::string& key) {
    Store& store = OpenedStore();
    store.values.erase(key);
    if (!store.erase) return;
    BindKey(store.erase.get(), key);
    Write(store, store.erase.get());
}

void Prefs::DeleteAll() {
    Store& store = OpenedStore();
    store.values.clear();
    if (!store.eraseAll) return;
    Write(store, store.eraseAll.get());
}

std::vector<PrefEntry> Prefs::All() {
    const auto& values = OpenedStore().values;
    std::vector<PrefEntry> entries;
    entries.reserve(values.size());
    for (const auto& [key, value] : values)
        entries.push_back({key, value.isFloat, value.intValue, value.floatValue});
    return entries;
}

std::string Prefs::Path() {
    return TheStore().path;
}

}  // namespace engine
