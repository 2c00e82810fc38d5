#include "app/Report.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/RunReport.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"

namespace app {

bool WriteReport(const std::string& path, int exitCode, std::string& error) {
    nlohmann::ordered_json report;
    report["scene"] = engine::SceneManager::GetActiveScene().name();
    report["frames"] = engine::Time::frameCount();
    report["exitCode"] = exitCode;
    for (const engine::RunReport::Field& f : engine::RunReport::fields()) {
        std::visit([&](const auto& v) { report[f.key] = v; }, f.read());
    }
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    for (const engine::PrefEntry& e : engine::Prefs::All()) {
        if (e.isFloat) {
            prefs[e.key] = e.floatValue;
        } else {
            prefs[e.key] = e.intValue;
        }
    }
    report["prefs"] = prefs;

    // Written beside the target and renamed, so a reader never sees half a report.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + path;
            return false;
        }
        out << report.dump(2) << '\n';
        if (!out.flush()) {
            error = "cannot write " + path;
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path;
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace app
