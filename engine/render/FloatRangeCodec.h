#pragma once

#include "engine/content/FieldCodec.h"
#include "engine/content/JsonAccess.h"
#include "engine/render/FloatRange.h"

namespace engine {

// A FloatRange field: a number (both bounds) or [min, max]. For engine .cpp files only: it
// reads through the JSON library.
template <>
struct FieldCodec<FloatRange> {
    static std::string Describe() { return "number or [min, max]"; }
    static void Read(FloatRange& value, JsonView view, FieldReader& reader,
                     const std::string& pointer) {
        const nlohmann::json& json = Raw(view);
        if (json.is_number()) {
            value = FloatRange(json.get<float>());
            return;
        }
        if (json.is_array() && json.size() == 2 && json[0].is_number() && json[1].is_number()) {
            value = FloatRange(json[0].get<float>(), json[1].get<float>());
            return;
        }
        reader.Error(pointer, Expected("a number or [min, max]", json));
    }
    static JsonValue Write(const FloatRange& value) {
        if (value.min == value.max) return ToJsonValue(value.min);
        return ToJsonValue(nlohmann::json::array({value.min, value.max}));
    }
    static void Copy(const FloatRange& from, FloatRange& to, const CloneMap&) { to = from; }
};

}  // namespace engine
