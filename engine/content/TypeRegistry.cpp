/*
 * Keeps the table of types that content can name and uses it to move fields between objects and
 * JSON. Add files each TypeInfo under its name and its C++ type; lookups then serve the TypeInfo
 * methods, which walk the registered fields and leave each value to that field's codec. The
 * codec_detail functions handle structs, enums and references by looking the type up again, so a
 * struct or enum must be registered before a field of that type is read. Reading reports problems
 * to the FieldReader with a JSON pointer and carries on with the next field.
 */
#include "engine/content/TypeRegistry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <unordered_map>

#include "engine/content/ContentError.h"
#include "engine/content/JsonAccess.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {

// The vector owns the entries and both maps point at them. Each entry has its own allocation, so
// those pointers stay good when the vector grows.
struct Table {
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::map<std::string, TypeInfo*> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};

// Created on first use, so types can be registered from static initialisers in any order.
Table& Types() {
    static Table table;
    return table;
}

// Gives the readable form of a compiler's type name, such as "engine::Object" for
// "N6engine6ObjectE", or the input itself when it cannot be decoded. The buffer comes from malloc,
// hence free rather than delete.
std::string Demangle(const char* mangled) {
    int status = 0;
    char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (out == nullptr || status != 0) {
        std::free(out);
        return mangled;
    }
    std::string name = out;
    std::free(out);
    return name;
}

// Engine types that content names but that are not registered as loadable types.
const char* BuiltInName(std::type_index type) {
    // These are exact matches: a class derived from Component is not called "Component" here but
    // falls through to null.
    if (type == typeid(GameObject)) return "GameObject";
    if (type == typeid(Transform)) return "Transform";
    if (type == typeid(Component)) return "Component";
    if (type == typeid(Behaviour)) return "Behaviour";
    if (type == typeid(DataAsset)) return "DataAsset";
    if (type == typeid(Object)) return "Object";
    return nullptr;
}

}  // namespace

// Takes ownership and returns the stored entry. A repeated name, a repeated type or an empty name
// stops a build with asserts; without them the result is null, the table is unchanged and info is
// destroyed. The caller must pass a non-null info.
TypeInfo* TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    Table& t = Types();
    const bool nameTaken = t.byName.count(info->name) != 0;
    const bool typeTaken = t.byType.count(info->type) != 0;
    assert(!nameTaken && "a type of this name is registered already");
    assert(!typeTaken && "this C++ type is registered already");
    assert(!info->name.empty() && "a registered type needs a name");
    if (nameTaken || typeTaken || info->name.empty()) return nullptr;
    // Taken before the move below, which leaves info empty.
    TypeInfo* raw = info.get();
    t.byName[raw->name] = raw;
    t.byType[raw->type] = raw;
    t.types.push_back(std::move(info));
    return raw;
}

TypeInfo* TypeRegistry::Mutable(std::type_index type) {
    const auto it = Types().byType.find(type);
    return it != Types().byType.end() ? it->second : nullptr;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    const auto it = Types().byName.find(name);
    return it != Types().byName.end() ? it->second : nullptr;
}

const TypeInfo* TypeRegistry::FindByType(std::type_index type) {
    return Mutable(type);
}

// Ordered by name, because it walks the sorted map and not the vector, so the result does not
// depend on registration order.
std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (const auto& [name, info] : Types().byName)
        out.push_back(info);
    return out;
}

const FieldInfo* TypeInfo::FindField(const std::string& fieldName) const {
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

bool TypeInfo::HasMethod(const std::string& method) const {
    return std::any_of(methods.begin(), methods.end(),
                       [&](const MethodInfo& m) { return m.name == method; });
}

// Several methods may share a name: when one refuses the argument by returning false, the next of
// that name is tried, in registration order. False therefore means that target has no instance of
// this type, the name is unknown, or no method of that name accepted the argument.
bool TypeInfo::InvokeMethod(Object& target, const std::string& method, JsonView argument) const {
    void* instance = InstanceOf(target);
    if (instance == nullptr) return false;
    for (const MethodInfo& m : methods) {
        if (m.name == method && m.invoke(instance, argument)) return true;
    }
    return false;
}

// Driven by the keys of the JSON, not by the field list, so a field the JSON leaves out keeps the
// value it had in instance. With {"speed": 3, "sped": 4} and only speed registered, speed is read
// and "sped" is reported under its own pointer.
void TypeInfo::ReadFields(void* instance, JsonView view, FieldReader& reader,
                          const std::string& pointer) const {
    const nlohmann::json& json = Raw(view);
    if (!json.is_object()) {
        reader.Error(pointer, Expected("an object of " + name + " fields", json));
        return;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string fieldPointer = JsonPointerAppend(pointer, it.key());
        const FieldInfo* field = FindField(it.key());
        if (field == nullptr) {
            reader.Error(fieldPointer, "unknown field \"" + it.key() + "\" on " + name);
            continue;
        }
        // The codec gets an untyped address, so it must be the one made for the field's C++ type.
        field->codec->Read(field->address(instance), it.value(), reader, fieldPointer);
    }
}

JsonValue TypeInfo::WriteFields(const void* instance) const {
    // Starts as an object so that a type without fields writes {} and not null.
    nlohmann::json out = nlohmann::json::object();
    for (const FieldInfo& f : fields) {
        // The address functions take a mutable pointer but writing only reads through it.
        out[f.name] = Raw(f.codec->Write(f.address(const_cast<void*>(instance))));
    }
    return ToJsonValue(std::move(out));
}

// Copies field by field without going through JSON. Both pointers must be instances of this type;
// map goes to each codec unchanged.
void TypeInfo::CopyFields(const void* from, void* to, const CloneMap& map) const {
    for (const FieldInfo& f : fields) {
        f.codec->Copy(f.address(const_cast<void*>(from)), f.address(to), map);
    }
}

// A registered name wins over a built-in one, and the demangled C++ name is the last resort, so
// error messages have a name for unregistered types too.
std::string TypeNameOf(std::type_index type) {
    if (const TypeInfo* info = TypeRegistry::FindByType(type)) return info->name;
    if (const char* builtIn = BuiltInName(type)) return builtIn;
    return Demangle(type.name());
}

namespace codec_detail {

void ReadStruct(std::type_index type, void* value, JsonView json, FieldReader& reader,
                const std::string& pointer) {
    const TypeInfo* info = TypeRegistry::FindByType(type);
    assert(info != nullptr && info->kind == TypeInfo::Kind::Struct &&
           "a struct field's type must be registered with TypeRegistry::Struct");
    // Repeats the assert's test for builds without asserts, where the mistake becomes a content
    // error and value stays as it was.
    if (info == nullptr || info->kind != TypeInfo::Kind::Struct) {
        reader.Error(pointer, "field type " + TypeNameOf(type) + " is not a registered struct");
        return;
    }
    info->ReadFields(value, json, reader, pointer);
}

// An unregistered type is written as null, whereas ReadStruct reports it.
JsonValue WriteStruct(std::type_index type, const void* value) {
    const TypeInfo* info = TypeRegistry::FindByType(type);
    if (info == nullptr || info->kind != TypeInfo::Kind::Struct) return JsonValue();
    return info->WriteFields(value);
}

void CopyStruct(std::type_index type, const void* from, void* to, const CloneMap& map) {
    const TypeInfo* info = TypeRegistry::FindByType(type);
    if (info == nullptr || info->kind != TypeInfo::Kind::Struct) return;
    info->CopyFields(from, to, map);
}

// Sets out only when it returns true. A string must equal an enumerator's name exactly; an integer
// is taken as it is, without a look at the enumerators.
bool ReadEnum(std::type_index type, JsonView view, std::int64_t& out, FieldReader& reader,
              const std::string& pointer) {
    const nlohmann::json& json = Raw(view);
    const TypeInfo* info = TypeRegistry::FindByType(type);
    assert(info != nullptr && info->kind == TypeInfo::Kind::Enum &&
           "an enum field's type must be registered with TypeRegistry::Enum");
    if (info == nullptr || info->kind != TypeInfo::Kind::Enum) {
        reader.Error(pointer, "field type " + TypeNameOf(type) + " is not a registered enum");
        return false;
    }
    if (json.is_string()) {
        const std::string& s = json.get_ref<const std::string&>();
        for (const auto& [enumName, enumValue] : info->enumerators) {
            if (enumName == s) {
                out = enumValue;
                return true;
            }
        }
        std::string names;
        for (const auto& e : info->enumerators)
            names += (names.empty() ? "" : ", ") + e.first;
        reader.Error(pointer,
                     "unknown " + info->name + " \"" + s + "\" (expected one of " + names + ")");
        return false;
    }
    if (json.is_number_integer()) {
        out = json.get<std::int64_t>();
        return true;
    }
    reader.Error(pointer, Expected("a " + info->name + " name or integer", json));
    return false;
}

// Picks the first enumerator with this value, so of two names for one value the earlier is
// written. A value without a name becomes a plain number, which ReadEnum accepts.
JsonValue WriteEnum(std::type_index type, std::int64_t value) {
    if (const TypeInfo* info = TypeRegistry::FindByType(type)) {
        for (const auto& [enumName, enumValue] : info->enumerators) {
            if (enumValue == value) return ToJsonValue(enumName);
        }
    }
    return ToJsonValue(value);
}

// Checks the shape of a reference and leaves finding the object to the reader. Faults that only
// clear ok let the checks go on, so one bad reference can report several problems before null is
// returned.
Object* ReadRef(JsonView view, const RefTarget& target, FieldReader& reader,
                const std::string& pointer) {
    const nlohmann::json& json = Raw(view);
    static const std::string kShape = "null, {\"ref\": path} or {\"asset\": path}";
    if (!json.is_object()) {
        reader.Error(pointer, Expected(kShape, json));
        return nullptr;
    }
    bool ok = true;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() != "ref" && it.key() != "asset" && it.key() != "index") {
            reader.Error(JsonPointerAppend(pointer, it.key()),
                         "unknown key \"" + it.key() + "\" in a reference");
            ok = false;
        }
    }
    const auto ref = json.find("ref");
    const auto asset = json.find("asset");
    // True when both keys are present or both are absent. Past this point exactly one iterator can
    // be dereferenced, which the choice of value below depends on.
    if ((ref == json.end()) == (asset == json.end())) {
        reader.Error(pointer, "a reference has exactly one of \"ref\" and \"asset\"");
        return nullptr;
    }
    int index = 0;
    if (const auto i = json.find("index"); i != json.end()) {
        if (target.kind != RefTarget::Kind::Component) {
            reader.Error(JsonPointerAppend(pointer, "index"),
                         "\"index\" applies to component references only");
            // The range is tested as a 64-bit number first, so the later conversion to int cannot
            // cut off high bits.
            ok = false;
        } else if (!i->is_number_integer() || i->get<std::int64_t>() < 0 ||
                   i->get<std::int64_t>() > std::numeric_limits<int>::max()) {
            reader.Error(JsonPointerAppend(pointer, "index"), Expected("an index >= 0", *i));
            ok = false;
        } else {
            index = i->get<int>();
        }
    }
    const auto& value = ref != json.end() ? *ref : *asset;
    const std::string key = ref != json.end() ? "ref" : "asset";
    if (!value.is_string()) {
        reader.Error(JsonPointerAppend(pointer, key), Expected("a path string", value));
        return nullptr;
    }
    if (!ok) return nullptr;
    const std::string& path = value.get_ref<const std::string&>();
    if (ref != json.end()) {
        // Only this combination is refused: an asset target needs "asset", while the "asset" form
        // is passed on for every kind of target.
        if (target.kind == RefTarget::Kind::Asset) {
            reader.Error(pointer, "a " + target.typeName +
                                      " is an asset: reference it with {\"asset\": path}");
            return nullptr;
        }
        return reader.ResolvePath(path, index, target, pointer);
    }
    return reader.ResolveAsset(path, index, target, pointer);
}

JsonValue WriteRef(const Object* target) {
    if (target == nullptr) return JsonValue();
    const GameObject* go = dynamic_cast<const GameObject*>(target);
    // A component is not a GameObject, so the cast above gave null; its owner's path is written
    // instead.
    if (const auto* c = dynamic_cast<const Component*>(target)) go = &c->gameObject();
    if (go == nullptr) return ToJsonValue({{"asset", target->name()}});
    std::string path = go->name();
    // Climbs to the root and puts each parent in front: "Gun" under "Arm" under "Player" becomes
    // "Player/Arm/Gun".
    for (const Transform* t = go->transform().parent(); t != nullptr; t = t->parent()) {
        path = t->gameObject().name() + "/" + path;
    }
    return ToJsonValue({{"ref", path}});
}

}  // namespace codec_detail

namespace registry_detail {

// Like its overloads, returns false and leaves out untouched when the value does not fit. A number
// written as 2.0 is a float to the library and is refused here.
bool ArgumentAs(JsonView view, int& out) {
    const nlohmann::json& argument = Raw(view);
    if (!argument.is_number_integer()) return false;
    // Large unsigned values need their own test: 18446744073709551615 read as a signed 64-bit
    // number would be -1 and pass the range check.
    if (argument.is_number_unsigned()) {
        if (argument.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())) {
            return false;
        }
    } else {
        const std::int64_t v = argument.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            return false;
        }
    }
    out = argument.get<int>();
    return true;
}

// Takes integers as well as decimals. The range is checked before the cast, since converting a
// double beyond float's range is undefined; 1e39 is refused.
bool ArgumentAs(JsonView view, float& out) {
    const nlohmann::json& argument = Raw(view);
    if (!argument.is_number()) return false;
    const double d = argument.get<double>();
    if (std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// Accepts true and false only; the numbers 0 and 1 are not converted.
bool ArgumentAs(JsonView view, bool& out) {
    const nlohmann::json& argument = Raw(view);
    if (!argument.is_boolean()) return false;
    out = argument.get<bool>();
    return true;
}

bool ArgumentAs(JsonView view, std::string& out) {
    const nlohmann::json& argument = Raw(view);
    if (!argument.is_string()) return false;
    out = argument.get<std::string>();
    return true;
}

}  // namespace registry_detail

}  // namespace engine
