/*
 * Gathers the end state of a run from the engine's global state into one JSON object and writes it
 * as indented text, with the keys in the order they are added.
 */
#include "app/Report.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/RunReport.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/OutputFile.h"
#include "engine/prefs/Prefs.h"

namespace app {

bool WriteReport(const std::string& path, int exitCode, std::string& error) {
    nlohmann::ordered_json report;
    report["scene"] = engine::SceneManager::GetActiveScene().name();
    report["frames"] = engine::Time::frameCount();
    report["exitCode"] = exitCode;
    for (const engine::RunReport::Field& f : engine::RunReport::fields()) {
        // A field's value may be one of several types; visit stores whichever it holds as the
        // matching JSON value.
        std::visit([&](const auto& v) { report[f.key] = v; }, f.read());
    }
    // Starts as an empty object, so a run without preferences writes {} and not null.
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    for (const engine::PrefEntry& e : engine::Prefs::All()) {
        if (e.isFloat) {
            prefs[e.key] = e.floatValue;
        } else {
            prefs[e.key] = e.intValue;
        }
    }
    report["prefs"] = prefs;

    // Text that is not UTF-8 (a stored key, a scene name) is written with U+FFFD in its place.
    const std::string text =
        report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    return engine::OutputFile::Write(path, text, error);
}

}  // namespace app
