/*
 * Keeps keyed value readers in order of first registration; registering a key again replaces its
 * reader in place, so no key appears twice.
 */
#include "engine/core/RunReport.h"

namespace engine {

std::vector<RunReport::Field>& RunReport::Fields() {
    // Built on first use, so static initializers elsewhere can register fields.
    static std::vector<Field> fields;
    return fields;
}

void RunReport::AddField(std::string key, std::function<Value()> read) {
    for (Field& f : Fields()) {
        if (f.key == key) {
            f.read = std::move(read);
            return;
        }
    }
    Fields().push_back(Field{std::move(key), std::move(read)});
}

const std::vector<RunReport::Field>& RunReport::fields() {
    return Fields();
}

}  // namespace engine
