/*
 * Checks the preference store through its static interface and, for stores on disk, through the
 * files it leaves behind. The in-memory tests cover types, defaults and NaN; the file tests open,
 * close and reopen a store in a folder of their own, often after planting a damaged, foreign or
 * locked database there. A second SQLite connection builds such fixtures and reads what Prefs has
 * committed, while captured stderr shows how many lines a failure printed. Prefs is one store for
 * the whole process, so what a test leaves open is still there for the next one unless it is
 * closed. The last tests work out the default path from environment variables, which they put back
 * afterwards.
 */
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Both kinds of quote, a statement separator, a comment mark and non-ASCII letters in one key: put
// into SQL text unescaped, it would break or change the statement.
const std::string kHostileKey = "it's \"ünïcode\"; DROP TABLE prefs;--";

// A file that can't be opened reads as an empty string, because the stream iterator then starts at
// its end. A comparison with non-empty bytes therefore also shows that the file exists.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content and creates the file if needed, but not its folder, which must exist
// already.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The seed fixes the sequence, so a failing case meets the same bytes on the next run. Callers
// pass different seeds to get files they can tell apart.
std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(engine));
    return bytes;
}

// Counts newline characters, so a message counts as one line only if it ends in a newline; text
// without one counts as zero.
std::size_t CountLines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A connection of the test's own to a database file, to build fixtures and look behind Prefs.
class Db {
public:
    // SQLite creates a missing file when it is first written, so a temporary such as
    // Db(p).Exec(...) is enough to build a fixture. The temporary closes its connection at the end
    // of that statement, before the file is read or opened by Prefs.
    explicit Db(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK) << file;
    }
    ~Db() { sqlite3_close(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void Exec(const char* sql) {
        char* error = nullptr;
        // Runs every statement in a semicolon-separated list and stops at the first error. SQLite
        // allocates the message only on failure; sqlite3_free accepts the null left by success.
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    // The first column of the first row as text, or nullopt when there is no row.
    std::optional<std::string> Text(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
        std::optional<std::string> result;
        // The text belongs to the statement and goes away with it, so it is copied into the string
        // before the statement is finalized.
        if (sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // A statement left unfinished would hold its read snapshot open, and later queries on this
        // connection would miss what Prefs wrote since. It would also keep sqlite3_close from
        // closing the connection.
        sqlite3_finalize(stmt);
        return result;
    }

private:
    sqlite3* db_ = nullptr;
};

// Compares bits, not values: -0.0f and 0.0f compare equal with == but differ here, so a lost sign
// is noticed.
bool SameFloat(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Compares position by position, so the order of the entries counts too. Only the value that
// matches the entry's type is looked at; the other one in the expected list is filler.
void ExpectEntries(const std::vector<PrefEntry>& actual, const std::vector<PrefEntry>& expected) {
    // A fatal failure leaves this helper, which keeps the loop from running past the end of the
    // shorter list. The calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i) + " '" + expected[i].key + "'");
        EXPECT_EQ(actual[i].key, expected[i].key);
        EXPECT_EQ(actual[i].isFloat, expected[i].isFloat);
        if (expected[i].isFloat)
            EXPECT_TRUE(SameFloat(actual[i].floatValue, expected[i].floatValue))
                << actual[i].floatValue << " vs " << expected[i].floatValue;
        else
            EXPECT_EQ(actual[i].intValue, expected[i].intValue);
    }
}

TEST(PrefsTest, ReadsGiveTheDefaultForMissingKeysAndForTheOtherType) {
    Prefs::OpenInMemory();
    Prefs::SetInt("Coins", 120);
    Prefs::SetFloat("Volume", 0.25f);
    Prefs::SetInt("Switched", 3);
    Prefs::SetFloat("Switched", 1.5f);

    struct Case {
        const char* key;
        int expectedInt;      // from GetInt(key, 7)
        float expectedFloat;  // from GetFloat(key, 2.5f)
        bool stored;
    };
    const Case cases[] = {
        {"Coins", 120, 2.5f, true},   // an int key reads as the float default
        {"Volume", 7, 0.25f, true},   // a float key reads as the int default
        {"Switched", 7, 1.5f, true},  // the last set decides the type
        {"Missing", 7, 2.5f, false},  // never set
        {"coins", 7, 2.5f, false},    // keys are case-sensitive
    };
    // Both getters are tried on every key, with defaults that none of the stored values equal, so
    // a default can't be mistaken for a stored value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Prefs::GetInt(c.key, 7), c.expectedInt);
        EXPECT_EQ(Prefs::GetFloat(c.key, 2.5f), c.expectedFloat);
        EXPECT_EQ(Prefs::HasKey(c.key), c.stored);
    }
    EXPECT_EQ(Prefs::GetInt("Missing"), 0);
    EXPECT_EQ(Prefs::GetFloat("Missing"), 0.0f);
    Prefs::Close();
}

TEST(PrefsTest, AStoreOpensInMemoryOnFirstUseWhenNobodyOpenedOne) {
    // An earlier test may have left a store open, and the first use would then go to that one.
    Prefs::Close();
    ASSERT_FALSE(Prefs::IsOpen());
    EXPECT_EQ(Prefs::Path(), "");

    Prefs::SetInt("Coins", 9);
    EXPECT_TRUE(Prefs::IsOpen());
    EXPECT_EQ(Prefs::Path(), ":memory:");
    EXPECT_EQ(Prefs::GetInt("Coins", 0), 9);
    Prefs::Close();
}

TEST(PrefsTest, OpenInMemoryStartsEmpty) {
    Prefs::OpenInMemory();
    Prefs::SetInt("Coins", 9);
    // Opening again without closing must drop the first store, not return to it.
    Prefs::OpenInMemory();
    EXPECT_FALSE(Prefs::HasKey("Coins"));
    EXPECT_TRUE(Prefs::All().empty());
    Prefs::Close();
}

TEST(PrefsDeathTest, SetFloatRejectsNaN) {
    Prefs::OpenInMemory();
    Prefs::SetFloat("Volume", 0.5f);
    // With assertions on, the call runs in a child process that must die with NaN in its message,
    // so the store in this process isn't touched. With NDEBUG it runs right here, and the check
    // below then shows that 0.5 was kept.
    EXPECT_DEBUG_DEATH(Prefs::SetFloat("Volume", std::numeric_limits<float>::quiet_NaN()), "NaN");
    // Release builds ignore the call; the stored value stays.
    EXPECT_EQ(Prefs::GetFloat("Volume", 1.0f), 0.5f);
    Prefs::Close();
}

// Gives each test a fresh folder and a path in it where no store exists yet, so tests can count
// the files a recovery leaves without seeing another test's.
class PrefsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the name it chose over the six X characters, so it needs a writable
        // string; afterwards pattern holds the real folder.
        std::string pattern = (fs::path(::testing::TempDir()) / "prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
        dir_ = pattern;
        path_ = (dir_ / "prefs.sqlite3").string();
    }
    void TearDown() override {
        // Tests may end with the store open. It is closed first so that no connection still uses
        // the files when the folder goes; the error code keeps a failed removal from throwing.
        Prefs::Close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The moved-aside files beside path, not counting their companions.
    static std::vector<fs::path> BadFilesBeside(const fs::path& path) {
        // The dots of the file name are escaped so that they match only dots. For prefs.sqlite3 a
        // match is that name, then .bad-, eight digits, a dash, six digits and perhaps a dash with
        // a number. The whole name must match, which leaves out names ending in -wal or -shm.
        const std::regex name(
            std::regex_replace(path.filename().string(), std::regex(R"(\.)"), R"(\.)") +
            R"(\.bad-\d{8}-\d{6}(-\d+)?)");
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            if (std::regex_match(entry.path().filename().string(), name))
                found.push_back(entry.path());
        // A directory is listed in no particular order; sorting makes the result the same on each
        // run.
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(PrefsFileTest, EntriesSurviveCloseAndOpenVerbatim) {
    // Sorted by key because All() is expected to return keys in that order. The key with a NUL
    // inside gives its length, 3 + 1 + 6 = 10, since a string built from the literal alone would
    // stop at the NUL.
    const std::vector<PrefEntry> expected = [] {
        std::vector<PrefEntry> entries = {
            {"", false, 42, 0.0f},  // the empty key is a key like any other
            {"Coins", false, 250, 0.0f},
            {"Lowest", false, std::numeric_limits<int>::min(), 0.0f},
            {"Highest", false, std::numeric_limits<int>::max(), 0.0f},
            {"Negative", true, 0, -0.1f},
            {"NegativeZero", true, 0, -0.0f},
            {"Subnormal", true, 0, std::numeric_limits<float>::denorm_min()},
            {"Largest", true, 0, std::numeric_limits<float>::max()},
            {"MinusInfinity", true, 0, -std::numeric_limits<float>::infinity()},
            {"Third", true, 0, 1.0f / 3.0f},
            {kHostileKey, false, -7, 0.0f},
            {std::string("nul\0inside", 10), true, 0, 2.75f},
            {"Switched", true, 0, 8.5f},
        };
        std::sort(entries.begin(), entries.end(),
                  [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
        return entries;
    }();

    ASSERT_TRUE(Prefs::Open(path_));
    // Switched starts as an int and is set again as a float in the loop below, so the reopened
    // file must hold the later type as well as the later value.
    Prefs::SetInt("Switched", 1);
    Prefs::SetInt("Gone", 5);
    // Written in reverse, so entries returned in the order they were set would fail the
    // comparison.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) {
        if (it->isFloat)
            Prefs::SetFloat(it->key, it->floatValue);
        else
            Prefs::SetInt(it->key, it->intValue);
    }
    Prefs::DeleteKey("Gone");
    Prefs::Close();

    // The capture covers just the second Open: reading back a sound store must print nothing.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Prefs::Open(path_));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Prefs::Path(), path_);
    ExpectEntries(Prefs::All(), expected);
    EXPECT_EQ(Prefs::GetInt(kHostileKey, 0), -7);
    EXPECT_FALSE(Prefs::HasKey("Gone"));
}

TEST_F(PrefsFileTest, EveryChangeIsInTheFileAtOnce) {
    ASSERT_TRUE(Prefs::Open(path_));
    Prefs::SetInt("Coins", 5);
    Prefs::SetFloat("Volume", 0.5f);

    // Prefs stays open here. A separate connection sees only committed data, so each value it
    // finds had reached the database before the call that set it returned.
    Db look(path_);
    EXPECT_EQ(look.Text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(look.Text("SELECT value FROM prefs WHERE key = 'Coins'"), "5");
    EXPECT_EQ(look.Text("SELECT value FROM prefs WHERE key = 'Volume'"), "0.5");
    Prefs::DeleteKey("Coins");
    // nullopt means that there is no row at all, which a row holding an empty value would not
    // give.
    EXPECT_EQ(look.Text("SELECT value FROM prefs WHERE key = 'Coins'"), std::nullopt);
    Prefs::DeleteAll();
    EXPECT_EQ(look.Text("SELECT count(*) FROM prefs"), "0");
}

TEST_F(PrefsFileTest, DeletionsSurviveCloseAndOpen) {
    ASSERT_TRUE(Prefs::Open(path_));
    Prefs::SetInt("a", 1);
    Prefs::SetFloat("b", 2.0f);
    Prefs::SetInt("c", 3);
    Prefs::DeleteKey("b");
    // Deleting a key that isn't there must leave the others as they are.
    Prefs::DeleteKey("missing");
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(path_));
    ExpectEntries(Prefs::All(), {{"a", false, 1, 0.0f}, {"c", false, 3, 0.0f}});
    Prefs::DeleteAll();
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(path_));
    EXPECT_TRUE(Prefs::All().empty());
    // The default of -1 differs from the 1 stored earlier, so a value that outlived DeleteAll
    // would show.
    EXPECT_EQ(Prefs::GetInt("a", -1), -1);
}

TEST_F(PrefsFileTest, OpenCreatesMissingParentFolders) {
    const std::string nested = (dir_ / "a" / "b" / "c" / "prefs.sqlite3").string();
    ASSERT_TRUE(Prefs::Open(nested));
    Prefs::SetInt("Coins", 11);
    Prefs::Close();

    EXPECT_TRUE(fs::is_regular_file(nested));
    ASSERT_TRUE(Prefs::Open(nested));
    EXPECT_EQ(Prefs::GetInt("Coins", 0), 11);
}

TEST_F(PrefsFileTest, AnInvalidFileIsMovedAsideAndANewStoreTakesItsPlace) {
    // make plants a file at the given path. What follows is the same for each kind: that file must
    // end up beside the path unchanged, with a working store in its place.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"random bytes", [](const fs::path& p) { WriteBytes(p, RandomBytes(5000, 1)); }},
        {"a prefs table of other columns",
         [](const fs::path& p) {
             Db(p).Exec(
                 "CREATE TABLE prefs(name TEXT, score REAL); INSERT INTO prefs "
                 "VALUES('Coins', 1.5)");
         }},
        {"a prefs table keyed by integers",
         [](const fs::path& p) {
             Db(p).Exec(
                 "CREATE TABLE prefs(key INTEGER PRIMARY KEY, kind INTEGER NOT NULL, "
                 "value NOT NULL)");
         }},
        {"another program's database",
         [](const fs::path& p) { Db(p).Exec("CREATE TABLE scores(name TEXT, points INTEGER)"); }},
        {"a store with a damaged page",
         [](const fs::path& p) {
             // The 300 rows make the table outgrow one page, so the file has at least three. The
             // damage then lies in the rows while the header and schema still read well, and
             // looking at the table's columns alone wouldn't find it.
             Db(p).Exec(
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value NOT "
                 "NULL); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                 "i < 300) INSERT INTO prefs SELECT 'key' || i, 0, i FROM n");
             std::string bytes = ReadBytes(p);
             ASSERT_GE(bytes.size(), 3u * 4096u);
             // Page 2 is the root of the prefs table; the schema on page 1 stays intact.
             bytes.replace(4096, 4096, RandomBytes(4096, 2));
             WriteBytes(p, bytes);
         }},
    };

    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case keeps the count of moved files below from including those of
        // earlier cases.
        const fs::path folder = dir_ / std::to_string(index++);
        fs::create_directory(folder);
        const fs::path path = folder / "prefs.sqlite3";
        c.make(path);
        const std::string original = ReadBytes(path);

        // One capture spans both opens. The single line expected below thus also says that the
        // second open found nothing wrong with the new store.
        testing::internal::CaptureStderr();
        const bool opened = Prefs::Open(path.string());
        Prefs::SetInt("Coins", 3);
        Prefs::Close();
        const bool reopened = Prefs::Open(path.string());
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(opened);
        EXPECT_TRUE(reopened);
        EXPECT_EQ(Prefs::Path(), path.string());
        EXPECT_EQ(Prefs::GetInt("Coins", 0), 3) << "the new store keeps what is set";
        const std::vector<fs::path> bad = BadFilesBeside(path);
        // Must be fatal, because bad[0] is read next.
        ASSERT_EQ(bad.size(), 1u);
        EXPECT_EQ(ReadBytes(bad[0]), original);
        EXPECT_EQ(CountLines(err), 1u) << err;
        EXPECT_NE(err.find(path.string()), std::string::npos) << err;
        EXPECT_NE(err.find(bad[0].string()), std::string::npos) << err;
        Prefs::Close();
    }
}

TEST_F(PrefsFileTest, EachRecoveryKeepsItsOwnBadFileWithItsCompanions) {
    const std::string first = RandomBytes(3000, 3);
    const std::string second = RandomBytes(3000, 4);
    WriteBytes(path_, first);
    // Neither companion is valid. They must move along with the store, since a log left at the old
    // name would sit beside the new database.
    WriteBytes(path_ + "-wal", "old wal");
    WriteBytes(path_ + "-shm", "old shm");

    testing::internal::CaptureStderr();
    const bool openedFirst = Prefs::Open(path_);
    Prefs::Close();
    // The new store made by the first recovery is overwritten, so the second one meets a bad file
    // at a path that already has a moved file beside it.
    WriteBytes(path_, second);
    const bool openedSecond = Prefs::Open(path_);
    Prefs::Close();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(openedFirst);
    EXPECT_TRUE(openedSecond);
    EXPECT_EQ(CountLines(err), 2u) << err;

    const std::vector<fs::path> bad = BadFilesBeside(path_);
    // Both recoveries can fall in the same second and so want the same time in the name; there
    // must be two files even then.
    ASSERT_EQ(bad.size(), 2u);
    const std::set<std::string> contents = {ReadBytes(bad[0]), ReadBytes(bad[1])};
    EXPECT_EQ(contents, (std::set<std::string>{first, second}));
    // Names alone don't say which recovery made which file, so the content picks the one that had
    // companions.
    const fs::path& withCompanions = ReadBytes(bad[0]) == first ? bad[0] : bad[1];
    EXPECT_EQ(ReadBytes(withCompanions.string() + "-wal"), "old wal");
    // SQLite rebuilds the shared-memory index on open, so only its presence says it moved.
    EXPECT_TRUE(fs::exists(withCompanions.string() + "-shm"));
    EXPECT_FALSE(fs::exists(path_ + "-wal")) << "the new store closed cleanly";
}

TEST_F(PrefsFileTest, ALogSQLiteWouldDropIsKeptAsideWithOneLineAndASoundOneIsReplayed) {
    // A store as a crash leaves it: the last set only in its write-ahead log.
    ASSERT_TRUE(Prefs::Open(path_));
    Prefs::SetInt("Coins", 7);
    // Both files are copied while the store is open. Closing the last connection writes the log
    // back into the database and deletes it, so after Close there would be no log to copy.
    const std::string store = ReadBytes(path_);
    const std::string wal = ReadBytes(path_ + "-wal");
    Prefs::Close();
    // A log starts with a 32-byte header, and each frame has 24 bytes of its own before its
    // 4096-byte page. More than 4152 bytes means that at least one whole frame is there.
    ASSERT_GT(wal.size(), 32u + 24u + 4096u) << "the set is in the log";

    struct Case {
        const char* what;
        bool keepStore;
        // Offset of a byte to flip in the log, or -1.
        long flip;
        // Expected: the message names this, and what the store then holds.
        const char* message;
        // Zero is the default passed to GetInt below, so it stands for a store that lost the key
        // along with the log.
        int coins;
    };
    // Offset 25 lies in the log header's own checksum, which fills bytes 24 to 31. Offset 32 + 24
    // + 100 = 156 is byte 100 of the first frame's page, which that frame's checksum covers.
    const Case cases[] = {
        {"a sound log is replayed", true, -1, nullptr, 7},
        {"a log without its store", false, -1, "the store is missing", 0},
        {"a log with a damaged header", true, 25, "header checksum fails", 0},
        {"a log with a damaged first frame", true, 32 + 24 + 100, "first frame's checksum fails",
         0},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir_ / ("wal" + std::to_string(index++));
        fs::create_directory(folder);
        const std::string path = (folder / "prefs.sqlite3").string();
        if (c.keepStore) WriteBytes(path, store);
        std::string log = wal;
        // XOR with a mask that isn't zero changes the byte whatever it was, so the damage can't be
        // without effect.
        if (c.flip >= 0) log[static_cast<std::size_t>(c.flip)] ^= 0x5a;
        WriteBytes(path + "-wal", log);

        testing::internal::CaptureStderr();
        const bool opened = Prefs::Open(path);
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(opened);
        EXPECT_EQ(Prefs::GetInt("Coins", 0), c.coins);
        const std::vector<fs::path> bad = BadFilesBeside(path);
        // No message expected means that the log was used: nothing printed, nothing moved.
        if (c.message == nullptr) {
            EXPECT_EQ(err, "");
            EXPECT_TRUE(bad.empty());
        } else {
            EXPECT_EQ(CountLines(err), 1u) << err;
            EXPECT_NE(err.find(path), std::string::npos) << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
            // The log is kept, byte for byte, under the backup name the message gives.
            std::vector<fs::path> kept;
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().string();
                // BadFilesBeside leaves companions out, so the log is looked for here. The size is
                // checked first because size() - 4 would wrap around on a shorter name.
                if (name.find(".bad-") != std::string::npos && name.size() > 4 &&
                    name.compare(name.size() - 4, 4, "-wal") == 0) {
                    kept.push_back(entry.path());
                }
            }
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(ReadBytes(kept[0]), log);
            EXPECT_NE(err.find(kept[0].string()), std::string::npos) << err;
            if (c.keepStore) {
                // These 16 bytes are the format string that every SQLite 3 database starts with,
                // so they show that a database stands at the path again.
                EXPECT_EQ(ReadBytes(path).substr(0, 16), store.substr(0, 16));
            }
        }
        Prefs::Close();
    }
}

TEST_F(PrefsFileTest, AStoreThatCannotBeCreatedFallsBackToMemory) {
    // A plain file where the parent folder should be makes creating the store fail for any user,
    // even one whom folder permissions don't stop.
    WriteBytes(dir_ / "blocker", "not a folder");
    const std::string path = (dir_ / "blocker" / "prefs.sqlite3").string();

    testing::internal::CaptureStderr();
    const bool opened = Prefs::Open(path);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(opened);
    EXPECT_EQ(CountLines(err), 1u) << err;
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_TRUE(Prefs::IsOpen());
    EXPECT_EQ(Prefs::Path(), ":memory:");
    // The store in memory must work like any other, so callers can go on after a failed open.
    Prefs::SetInt("Coins", 4);
    EXPECT_EQ(Prefs::GetInt("Coins", 0), 4);
    EXPECT_EQ(ReadBytes(dir_ / "blocker"), "not a folder");
}

TEST_F(PrefsFileTest, AStoreHeldByAnotherProgramIsLeftAlone) {
    ASSERT_TRUE(Prefs::Open(path_));
    Prefs::SetInt("Coins", 8);
    Prefs::Close();
    {
        Db other(path_);
        // BEGIN EXCLUSIVE takes the lock right away, and the exclusive locking mode keeps it
        // beyond the end of the transaction.
        other.Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE");

        testing::internal::CaptureStderr();
        const bool opened = Prefs::Open(path_);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(opened);
        EXPECT_EQ(CountLines(err), 1u) << err;
        EXPECT_EQ(Prefs::Path(), ":memory:");
        // A locked file isn't a damaged one: moving it aside would take the store away from the
        // program that is using it.
        EXPECT_TRUE(BadFilesBeside(path_).empty());
        // In this locking mode the lock outlasts the commit and goes when the connection closes,
        // so the block must end before Prefs opens the path again.
        other.Exec("COMMIT");
    }
    ASSERT_TRUE(Prefs::Open(path_));
    EXPECT_EQ(Prefs::GetInt("Coins", 0), 8);
}

TEST_F(PrefsFileTest, FailedSavesAreReportedOnceAndStayVisible) {
    ASSERT_TRUE(Prefs::Open(path_));
    Db other(path_);
    // Takes the write lock without changing anything, so each save by Prefs fails until the commit
    // below while reading remains possible.
    other.Exec("BEGIN IMMEDIATE");

    testing::internal::CaptureStderr();
    Prefs::SetInt("Coins", 10);
    Prefs::SetFloat("Volume", 0.75f);
    Prefs::SetInt("Coins", 12);
    const std::string err = testing::internal::GetCapturedStderr();
    other.Exec("COMMIT");

    // Three saves failed but one line is printed. The later reads must still give the last values
    // set, 12 and 0.75.
    EXPECT_EQ(CountLines(err), 1u) << err;
    EXPECT_NE(err.find(path_), std::string::npos) << err;
    EXPECT_EQ(Prefs::GetInt("Coins", 0), 12);
    EXPECT_EQ(Prefs::GetFloat("Volume", 0.0f), 0.75f);
}

TEST_F(PrefsFileTest, RowsOfAnUnknownKindAreSkippedAndTheRestKept) {
    // Kind 0 marks an int and 1 a float, as the entries expected below show; 7 is neither. That
    // row costs one printed line, but the file counts as valid and stays where it is.
    Db(path_).Exec(
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value NOT NULL);"
        "INSERT INTO prefs VALUES('Coins', 0, 5), ('Future', 7, 'x'), ('Volume', 1, 0.5)");

    testing::internal::CaptureStderr();
    const bool opened = Prefs::Open(path_);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(opened);
    EXPECT_EQ(CountLines(err), 1u) << err;
    EXPECT_TRUE(BadFilesBeside(path_).empty());
    ExpectEntries(Prefs::All(), {{"Coins", false, 5, 0.0f}, {"Volume", true, 0, 0.5f}});
}

// The environment belongs to the whole process, so both variables are saved before each test and
// put back after it, including the case where one wasn't set.
class PrefsDefaultPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedXdg_ = Get("XDG_DATA_HOME");
        savedHome_ = Get("HOME");
    }
    void TearDown() override {
        Put("XDG_DATA_HOME", savedXdg_ ? savedXdg_->c_str() : nullptr);
        Put("HOME", savedHome_ ? savedHome_->c_str() : nullptr);
    }

    // Copies the value, since the pointer from getenv may stop being valid once the variable is
    // set again. An unset variable gives nullopt and an empty one an empty string, so each can be
    // restored as it was.
    static std::optional<std::string> Get(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    // Sets name to value, or unsets it when value is null.
    static void Put(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    std::optional<std::string> savedXdg_;
    std::optional<std::string> savedHome_;
};

TEST_F(PrefsDefaultPathTest, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;  // null: unset
        const char* home;
        const char* expected;
    };
    // An absolute XDG_DATA_HOME wins. If it is unset, empty or relative, the path goes under
    // .local/share in HOME, and without a usable HOME the result is empty.
    const Case cases[] = {
        {"/data", "/home/u", "/data/burrow/prefs.sqlite3"},
        {"/data/", "/home/u", "/data/burrow/prefs.sqlite3"},  // a trailing slash adds no empty step
        {"/data", nullptr, "/data/burrow/prefs.sqlite3"},
        {"data", "/home/u", "/home/u/.local/share/burrow/prefs.sqlite3"},  // relative: ignored
        {"", "/home/u", "/home/u/.local/share/burrow/prefs.sqlite3"},
        {nullptr, "/home/u", "/home/u/.local/share/burrow/prefs.sqlite3"},
        {nullptr, "", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        // Both variables are set or unset on each pass, so nothing is carried over from the case
        // before.
        Put("XDG_DATA_HOME", c.xdg);
        Put("HOME", c.home);
        EXPECT_EQ(Prefs::DefaultPath(), c.expected);
    }
}

}  // namespace
}  // namespace engine
