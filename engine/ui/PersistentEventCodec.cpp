/*
 * Converts a click event's listener list to and from JSON, and copies it for cloned objects.
 * Reading fills one listener per array element, reports bad shapes as errors, then looks the
 * component and method up in the type registry, where a mismatch is only a warning. A second
 * lookup settles whether an integer argument is passed as an int or a float. Writing emits the
 * same keys that reading accepts, and object references go through the Ref codec in all three
 * directions.
 */
#include "engine/ui/PersistentEventCodec.h"

#include "engine/content/ContentError.h"
#include "engine/content/JsonAccess.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

namespace {

using Kind = PersistentListener::ArgumentKind;

// Maps the stored argument kind onto the registry's enum so the two can be compared. None leaves
// the switch and shares the final return, which also gives every path a value.
MethodInfo::Argument AsMethodArgument(Kind kind) {
    switch (kind) {
        case Kind::Int:
            return MethodInfo::Argument::Int;
        case Kind::Float:
            return MethodInfo::Argument::Float;
        case Kind::Bool:
            return MethodInfo::Argument::Bool;
        case Kind::String:
            return MethodInfo::Argument::String;
        case Kind::None:
            break;
    }
    return MethodInfo::Argument::None;
}

// An integer argument also fits a float method.
bool Fits(MethodInfo::Argument wanted, Kind given) {
    // An exact match includes None with None, so a method without a parameter fits only a listener
    // without an argument. The widening below goes one way: 3 fits a float method, but 2.5 does
    // not fit an int method.
    if (wanted == AsMethodArgument(given)) return true;
    return wanted == MethodInfo::Argument::Float && given == Kind::Int;
}

// Fills l from one array element and reports problems under ptr. Most errors don't stop the read,
// so one pass can report several of them; fields that failed to read keep their defaults.
void ReadListener(PersistentListener& l, const nlohmann::json& j, FieldReader& reader,
                  const std::string& ptr) {
    if (!j.is_object()) {
        reader.Error(ptr, Expected("a listener object", j));
        return;
    }
    // Unknown keys are reported one by one, so a misspelt optional "argument" does not pass
    // silently as a listener without one.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key != "target" && key != "component" && key != "method" && key != "argument") {
            reader.Error(JsonPointerAppend(ptr, key), "unknown listener key \"" + key + "\"");
        }
    }
    if (const auto t = j.find("target"); t != j.end()) {
        FieldCodec<Ref<GameObject>>::Read(l.target, *t, reader, JsonPointerAppend(ptr, "target"));
    } else {
        reader.Error(ptr, "missing \"target\"");
    }
    // Both names are required strings. A missing or mistyped one stays empty, which ends the read
    // before the registry lookup further down.
    for (const char* key : {"component", "method"}) {
        const auto v = j.find(key);
        if (v == j.end() || !v->is_string()) {
            reader.Error(JsonPointerAppend(ptr, key), v == j.end()
                                                          ? std::string("missing \"") + key + "\""
                                                          : Expected("a string", *v));
            continue;
        }
        (std::string(key) == "component" ? l.component : l.method) = v->get<std::string>();
    }
    if (const auto a = j.find("argument"); a != j.end()) {
        // The integer test has to come before the general number test, because is_number() is also
        // true for integers. An absent or null argument leaves the kind as None.
        if (a->is_boolean()) {
            l.argumentKind = Kind::Bool;
            l.boolArgument = a->get<bool>();
        } else if (a->is_number_integer()) {
            l.argumentKind = Kind::Int;
            l.intArgument = a->get<int>();
            // The float copy is filled too, so that Read can switch the kind to Float later
            // without converting: 3 is held as both 3 and 3.0.
            l.floatArgument = static_cast<float>(l.intArgument);
        } else if (a->is_number()) {
            l.argumentKind = Kind::Float;
            l.floatArgument = a->get<float>();
        } else if (a->is_string()) {
            l.argumentKind = Kind::String;
            l.stringArgument = a->get<std::string>();
        } else if (!a->is_null()) {
            reader.Error(JsonPointerAppend(ptr, "argument"),
                         Expected("a number, bool, string or null", *a));
        }
    }
    if (l.component.empty() || l.method.empty()) return;
    const TypeInfo* type = TypeRegistry::Find(l.component);
    if (type == nullptr || type->kind != TypeInfo::Kind::Component) {
        reader.Warn(JsonPointerAppend(ptr, "component"),
                    "unknown component type \"" + l.component + "\"; the listener is ignored");
        return;
    }
    // Several methods may share a name with different arguments, so the search goes on past a
    // misfit. The flag then picks the warning: name found with another argument, or name not
    // found.
    bool named = false;
    for (const MethodInfo& m : type->methods) {
        if (m.name != l.method) continue;
        named = true;
        if (Fits(m.argument, l.argumentKind)) return;
    }
    reader.Warn(JsonPointerAppend(ptr, "method"),
                named ? "\"" + l.method + "\" of " + l.component +
                            " takes another argument; the listener is ignored"
                      : l.component + " has no click-bindable method \"" + l.method +
                            "\"; the listener is ignored");
}

}  // namespace

void FieldCodec<PersistentEvent>::Read(PersistentEvent& value, JsonView view, FieldReader& reader,
                                       const std::string& pointer) {
    const nlohmann::json& json = Raw(view);
    if (!json.is_array()) {
        reader.Error(pointer, Expected("an array of listeners", json));
        return;
    }
    // Sized up front so that index i matches the JSON element; an element that fails to read stays
    // in place as a default listener.
    std::vector<PersistentListener> out(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        ReadListener(out[i], json[i], reader, JsonPointerAppend(pointer, i));
        // An integer argument given to a float method arrives as a float.
        if (out[i].argumentKind == Kind::Int) {
            if (const TypeInfo* type = TypeRegistry::Find(out[i].component)) {
                // An int overload wins if one exists. With only a float method of that name,
                // argument 3 ends up as kind Float with the value 3.0 already stored.
                bool intMethod = false;
                for (const MethodInfo& m : type->methods) {
                    if (m.name == out[i].method && m.argument == MethodInfo::Argument::Int)
                        intMethod = true;
                }
                if (!intMethod) out[i].argumentKind = Kind::Float;
            }
        }
    }
    // The old list is replaced as a whole, even when single elements had errors. Only input that
    // is not an array leaves the value untouched.
    value.listeners = std::move(out);
}

JsonValue FieldCodec<PersistentEvent>::Write(const PersistentEvent& value) {
    nlohmann::json out = nlohmann::json::array();
    for (const PersistentListener& l : value.listeners) {
        nlohmann::json j;
        j["target"] = Raw(FieldCodec<Ref<GameObject>>::Write(l.target));
        j["component"] = l.component;
        j["method"] = l.method;
        // Only the field the kind selects is written. None writes no key, which reads back as
        // None.
        switch (l.argumentKind) {
            case Kind::Int:
                j["argument"] = l.intArgument;
                break;
            case Kind::Float:
                j["argument"] = l.floatArgument;
                break;
            case Kind::Bool:
                j["argument"] = l.boolArgument;
                break;
            case Kind::String:
                j["argument"] = l.stringArgument;
                break;
            case Kind::None:
                break;
        }
        out.push_back(std::move(j));
    }
    return ToJsonValue(std::move(out));
}

void FieldCodec<PersistentEvent>::Copy(const PersistentEvent& from, PersistentEvent& to,
                                       const CloneMap& map) {
    // Works on a local copy, so to is assigned only once every target has gone through the Ref
    // codec with the clone map. The other fields are plain copies.
    PersistentEvent copy;
    copy.listeners = from.listeners;
    for (std::size_t i = 0; i < copy.listeners.size(); ++i) {
        FieldCodec<Ref<GameObject>>::Copy(from.listeners[i].target, copy.listeners[i].target, map);
    }
    to = std::move(copy);
}

}  // namespace engine
