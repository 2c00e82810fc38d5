#pragma once

#include <string>
#include <vector>

namespace engine {

// One stored preference as Prefs::All() reports it; only the value of its own type is meaningful.
struct PrefEntry {
    std::string key;
    bool isFloat = false;
    int intValue = 0;
    float floatValue = 0.0f;
};

// Process-wide store of int and float preferences by key, kept in SQLite; every set is saved at
// once. Reads come from a cache loaded at open. Main thread only. The getters, setters, HasKey,
// the deletes and All open an empty in-memory store first when none is open, so code that never
// called Open still runs, but keeps nothing after the process ends.
class Prefs {
public:
    Prefs() = delete;

    // Opens the file store at path, creating missing parent folders. A file that cannot be opened
    // or is not a valid store is moved aside to `<path>.bad-YYYYMMDD-HHMMSS` and replaced by an
    // empty store, with one line on stderr. Returns false, after one line on stderr, when no file
    // store could be opened at path; an in-memory store is in use then.
    static bool Open(const std::string& path);
    // Replaces the current store with a fresh, empty one in memory.
    static void OpenInMemory();
    // Closes the store; everything set is already saved. Does nothing when none is open.
    static void Close();
    // $XDG_DATA_HOME/burrow/prefs.sqlite3 when XDG_DATA_HOME is absolute, else
    // $HOME/.local/share/burrow/prefs.sqlite3; empty when neither is set.
    static std::string DefaultPath();
    static bool IsOpen();

    // The int stored under key, or defaultValue when key is missing or holds a float.
    static int GetInt(const std::string& key, int defaultValue = 0);
    // The float stored under key, or defaultValue when key is missing or holds an int.
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    // Stores value as an int under key, replacing what it held, and saves it at once. A save that
    // fails is reported once per store on stderr; the value stays readable until Close.
    static void SetInt(const std::string& key, int value);
    // As SetInt, for a float. NaN is a programmer error: asserted, ignored in release builds.
    static void SetFloat(const std::string& key, float value);
    // Whether key holds a value of either type.
    static bool HasKey(const std::string& key);
    // Removes key and saves at once; does nothing when key is missing.
    static void DeleteKey(const std::string& key);
    // Removes every key and saves at once.
    static void DeleteAll();
    // Every stored entry, sorted by key (byte order of the UTF-8 key).
    static std::vector<PrefEntry> All();
    // The file in use, ":memory:" for an in-memory store, or empty when none is open.
    static std::string Path();
};

}  // namespace engine
