#pragma once

namespace engine {

// How files in the user's data folder reach lasting storage. Natively the file system keeps
// them; in the browser the data folder lives in memory, mirrored to IndexedDB by the page, which
// loads it before the program starts.
class Storage {
public:
    // The SQLite journal mode a store in the data folder uses: WAL natively; DELETE in the
    // browser, where every sync copies each changed file and WAL's 64 KB index would go along.
    static const char* sqliteJournalMode();
    // Called after each write to the data folder: nothing natively; in the browser it starts
    // copying the data folder to IndexedDB (writes that come while a copy runs are folded
    // into one more copy after it).
    static void Persist();
};

}  // namespace engine
