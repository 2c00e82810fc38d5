#include "engine/platform/Storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

const char* Storage::sqliteJournalMode() {
#ifdef __EMSCRIPTEN__
    return "DELETE";
#else
    return "WAL";
#endif
}

void Storage::Persist() {
#ifdef __EMSCRIPTEN__
    // The page owns the IndexedDB mirror (app/web/shell.html); a page without one keeps nothing.
    EM_ASM({
        if (Module.burrowPersist) Module.burrowPersist();
    });
#endif
}

}  // namespace engine
