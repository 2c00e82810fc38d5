// What the page may call in the running program (app/web/shell.html).
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "app/Report.h"

extern "C" {

// Writes the report of the run so far to path (the page's file system); 0 when written, else 1
// with the reason on stderr. The page reads it back for tests and for players' bug reports.
EMSCRIPTEN_KEEPALIVE int burrow_write_report(const char* path) {
    if (path == nullptr) return 1;
    std::string error;
    if (!app::WriteReport(path, 0, error)) {
        std::fprintf(stderr, "burrow: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // extern "C"
