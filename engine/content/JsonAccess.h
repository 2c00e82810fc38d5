#pragma once

// The JSON library behind JsonView and JsonValue: for the content layer's .cpp files and for
// tests, never for a header a component includes.

#include <nlohmann/json.hpp>

#include "engine/content/Json.h"

namespace engine {

struct JsonValue::Impl {
    nlohmann::json value;
};

// The value a view shows; JSON null for a default view.
const nlohmann::json& Raw(JsonView view);
const nlohmann::json& Raw(const JsonValue& value);
nlohmann::json& Raw(JsonValue& value);
// An owned value holding json.
JsonValue ToJsonValue(nlohmann::json json);

inline bool operator==(const JsonValue& a, const nlohmann::json& b) {
    return Raw(a) == b;
}
inline bool operator!=(const JsonValue& a, const nlohmann::json& b) {
    return !(a == b);
}

}  // namespace engine
