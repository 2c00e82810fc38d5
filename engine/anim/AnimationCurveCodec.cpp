/*
 * Converts curves between their JSON array and Keyframe lists. Read passes each element to
 * ReadKey, reports a bad one under its own index, and hands the collected keys to SetKeys only
 * when none failed. Write produces the array forms alone, so a curve read from objects comes back
 * out as arrays.
 */
#include "engine/anim/AnimationCurveCodec.h"

#include <vector>

#include "engine/content/ContentError.h"
#include "engine/content/JsonAccess.h"

namespace engine {

namespace {

// Writes to key only after the checks have passed, so a false return leaves it untouched. Slopes
// left out stay at 0.
bool ReadKey(const nlohmann::json& json, Keyframe& key) {
    if (json.is_array()) {
        if (json.size() != 2 && json.size() != 4) return false;
        for (const auto& v : json) {
            if (!v.is_number()) return false;
        }
        key.time = json[0].get<float>();
        key.value = json[1].get<float>();
        if (json.size() == 4) {
            key.inTangent = json[2].get<float>();
            key.outTangent = json[3].get<float>();
        }
        return true;
    }
    if (!json.is_object()) return false;
    const auto time = json.find("time");
    const auto value = json.find("value");
    if (time == json.end() || value == json.end() || !time->is_number() || !value->is_number()) {
        return false;
    }
    // Rejects unknown names, so a misspelt slope is an error instead of a silent 0. It also proves
    // the optional slopes are numbers, which the typed lookups below need because they throw on
    // another type.
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& k = it.key();
        if (k != "time" && k != "value" && k != "inTangent" && k != "outTangent") return false;
        if (!it->is_number()) return false;
    }
    key.time = time->get<float>();
    key.value = value->get<float>();
    key.inTangent = json.value("inTangent", 0.0f);
    key.outTangent = json.value("outTangent", 0.0f);
    return true;
}

}  // namespace

std::string FieldCodec<AnimationCurve>::Describe() {
    return "AnimationCurve";
}

void FieldCodec<AnimationCurve>::Read(AnimationCurve& value, JsonView view, FieldReader& reader,
                                      const std::string& pointer) {
    const nlohmann::json& json = Raw(view);
    if (!json.is_array()) {
        reader.Error(pointer, Expected("an array of curve keys", json));
        return;
    }
    std::vector<Keyframe> keys;
    keys.reserve(json.size());
    bool ok = true;
    for (std::size_t i = 0; i < json.size(); ++i) {
        Keyframe key;
        if (!ReadKey(json[i], key)) {
            reader.Error(JsonPointerAppend(pointer, i),
                         Expected("[time, value], [time, value, in, out] or {\"time\", \"value\", "
                                  "\"inTangent\", \"outTangent\"}",
                                  json[i]));
            ok = false;
            // Goes on after a bad key so that one read reports all of them.
            continue;
        }
        keys.push_back(key);
    }
    // After an error the curve keeps its earlier keys. An empty array is no error and clears the
    // curve.
    if (ok) value.SetKeys(std::move(keys));
}

JsonValue FieldCodec<AnimationCurve>::Write(const AnimationCurve& value) {
    nlohmann::json out = nlohmann::json::array();
    for (const Keyframe& k : value.keys()) {
        // The short form loses nothing, since ReadKey leaves missing slopes at 0: a key at 0.5
        // with value 1 and no slopes becomes [0.5, 1.0].
        if (k.inTangent == 0.0f && k.outTangent == 0.0f) {
            out.push_back({k.time, k.value});
        } else {
            out.push_back({k.time, k.value, k.inTangent, k.outTangent});
        }
    }
    return ToJsonValue(std::move(out));
}

}  // namespace engine
