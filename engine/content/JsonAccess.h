#pragma once

// The JSON library behind JsonView and JsonValue: for the content layer's .cpp files and for
// tests, never for a header a component includes.

#include <nlohmann/json.hpp>
#include <string>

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

// The deepest nesting of arrays and objects a content document may have.
inline constexpr int kMaxJsonDepth = 256;

// Parses text as one JSON document without throwing. On failure (bad syntax, a number beyond
// the range of a double such as 1e309 or a 401-digit integer, nesting deeper than
// kMaxJsonDepth) out is null, pointer is the JSON pointer of the value being read ("" for a
// syntax error, whose message gives the line and column) and message says what went wrong
// ("number overflow parsing '1e309'").
bool ParseJson(const std::string& text, nlohmann::json& out, std::string& pointer,
               std::string& message);

inline bool operator==(const JsonValue& a, const nlohmann::json& b) {
    return Raw(a) == b;
}
inline bool operator!=(const JsonValue& a, const nlohmann::json& b) {
    return !(a == b);
}

}  // namespace engine
