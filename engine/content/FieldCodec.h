#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/content/Json.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

// Original object -> its copy, for the objects of a tree being cloned.
using CloneMap = std::unordered_map<const Object*, Object*>;

// What a Ref<T> field accepts: the kind of target and how to find one on an object.
struct RefTarget {
    enum class Kind {
        GameObject,  // the object itself
        Transform,   // the object's transform
        Component,   // a component of the type (or implementing the interface) on the object
        Asset,       // an asset object only (data asset, texture, clip): never by path
    };
    Kind kind = Kind::GameObject;
    std::string typeName;
    // Component kind: the index-th component on go that is of the type, or null.
    Object* (*pick)(const GameObject& go, int index) = nullptr;
    // True when an asset object (data asset or loaded binary) is of the type.
    bool (*accepts)(Object& asset) = nullptr;
};

// What a codec reads through: error reporting and reference resolution of the file being
// loaded. The content loader implements it.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    // Reports a problem at a JSON pointer of the current file.
    virtual void Error(const std::string& pointer, const std::string& message) = 0;
    // Reports something a run can go on without (a listener that calls nothing): an error to
    // the content checker, a warning on standard error when a game loads the file.
    virtual void Warn(const std::string& pointer, const std::string& message) {
        Error(pointer, message);
    }
    // {"ref": path}: an object of the current file. Null (with an error reported) when it
    // cannot be found or is of the wrong kind.
    virtual Object* ResolvePath(const std::string& path, int index, const RefTarget& target,
                                const std::string& pointer) = 0;
    // {"asset": path}: an asset relative to the content root. Null (with an error reported)
    // when it cannot be loaded or is of the wrong kind.
    virtual Object* ResolveAsset(const std::string& path, int index, const RefTarget& target,
                                 const std::string& pointer) = 0;
};

// "a string", "an array", "null"...: what a JSON value is, for messages.
std::string JsonKind(JsonView value);
// "expected <what>, got <kind of value>".
std::string Expected(const std::string& what, JsonView value);

// The registered name of a type, else a readable C++ name (engine types by their own names).
std::string TypeNameOf(std::type_index type);
template <class T>
std::string TypeNameOf() {
    return TypeNameOf(std::type_index(typeid(T)));
}

// Helpers shared by the template codecs below (defined with the registry).
namespace codec_detail {
void ReadStruct(std::type_index type, void* value, JsonView json, FieldReader& reader,
                const std::string& pointer);
JsonValue WriteStruct(std::type_index type, const void* value);
void CopyStruct(std::type_index type, const void* from, void* to, const CloneMap& map);
bool ReadEnum(std::type_index type, JsonView json, std::int64_t& out, FieldReader& reader,
              const std::string& pointer);
JsonValue WriteEnum(std::type_index type, std::int64_t value);
Object* ReadRef(JsonView json, const RefTarget& target, FieldReader& reader,
                const std::string& pointer);
JsonValue WriteRef(const Object* target);

template <class T>
Object* PickComponent(const GameObject& go, int index) {
    int seen = 0;
    for (const auto& c : go.components()) {
        if (dynamic_cast<T*>(c.get()) == nullptr) continue;
        if (seen++ == index) return c.get();
    }
    return nullptr;
}

template <class T>
bool AcceptsAsset(Object& asset) {
    return dynamic_cast<T*>(&asset) != nullptr;
}

template <class T>
const RefTarget& RefTargetOf() {
    static const RefTarget target = [] {
        RefTarget t;
        if constexpr (std::is_same_v<T, GameObject>) {
            t.kind = RefTarget::Kind::GameObject;
        } else if constexpr (std::is_same_v<T, Transform>) {
            t.kind = RefTarget::Kind::Transform;
        } else if constexpr (std::is_base_of_v<Component, T> || !std::is_base_of_v<Object, T>) {
            t.kind = RefTarget::Kind::Component;
            t.pick = &PickComponent<T>;
        } else {
            t.kind = RefTarget::Kind::Asset;
        }
        t.accepts = &AcceptsAsset<T>;
        t.typeName = TypeNameOf<T>();
        return t;
    }();
    return target;
}
}  // namespace codec_detail

// How a field of C++ type T is read from JSON, written back, and copied into a clone.
// Specialise it for new field types; each specialisation has:
//   static std::string Describe();
//   static void Read(T& value, JsonView json, FieldReader& reader,
//                    const std::string& pointer);   // reports errors, leaves value on failure
//   static JsonValue Write(const T& value);
//   static void Copy(const T& from, T& to, const CloneMap& map);  // remaps references
// The primary template handles registered structs (a JSON object of their fields).
template <class T, class Enable = void>
struct FieldCodec {
    static_assert(std::is_class_v<T> && std::is_default_constructible_v<T>,
                  "no FieldCodec for this field type");
    static std::string Describe() { return TypeNameOf<T>(); }
    static void Read(T& value, JsonView json, FieldReader& reader, const std::string& pointer) {
        codec_detail::ReadStruct(typeid(T), &value, json, reader, pointer);
    }
    static JsonValue Write(const T& value) { return codec_detail::WriteStruct(typeid(T), &value); }
    static void Copy(const T& from, T& to, const CloneMap& map) {
        codec_detail::CopyStruct(typeid(T), &from, &to, map);
    }
};

// Registered enums: the enumerator's name, or its integer value.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static std::string Describe() { return TypeNameOf<T>(); }
    static void Read(T& value, JsonView json, FieldReader& reader, const std::string& pointer) {
        std::int64_t raw = 0;
        if (codec_detail::ReadEnum(typeid(T), json, raw, reader, pointer)) {
            value = static_cast<T>(raw);
        }
    }
    static JsonValue Write(const T& value) {
        return codec_detail::WriteEnum(typeid(T), static_cast<std::int64_t>(value));
    }
    static void Copy(const T& from, T& to, const CloneMap&) { to = from; }
};

// Codecs of plain values copy as they are; the scalar and maths codecs are defined out of line.
#define ENGINE_PLAIN_FIELD_CODEC(Type)                                               \
    template <>                                                                      \
    struct FieldCodec<Type> {                                                        \
        static std::string Describe();                                               \
        static void Read(Type& value, JsonView json, FieldReader& reader,            \
                         const std::string& pointer);                                \
        static JsonValue Write(const Type& value);                                   \
        static void Copy(const Type& from, Type& to, const CloneMap&) { to = from; } \
    };

ENGINE_PLAIN_FIELD_CODEC(bool)
ENGINE_PLAIN_FIELD_CODEC(int)
ENGINE_PLAIN_FIELD_CODEC(float)
ENGINE_PLAIN_FIELD_CODEC(double)
ENGINE_PLAIN_FIELD_CODEC(std::string)
ENGINE_PLAIN_FIELD_CODEC(Vector2)
ENGINE_PLAIN_FIELD_CODEC(Vector3)
ENGINE_PLAIN_FIELD_CODEC(Vector4)
ENGINE_PLAIN_FIELD_CODEC(Quaternion)
ENGINE_PLAIN_FIELD_CODEC(Color)
ENGINE_PLAIN_FIELD_CODEC(LayerMask)

#undef ENGINE_PLAIN_FIELD_CODEC

// A JSON array of the element type.
template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string Describe() { return "vector<" + FieldCodec<T>::Describe() + ">"; }
    static void Read(std::vector<T>& value, JsonView json, FieldReader& reader,
                     const std::string& pointer) {
        if (!json.IsArray()) {
            reader.Error(pointer, Expected("an array", json));
            return;
        }
        std::vector<T> out;
        out.reserve(json.Size());
        for (std::size_t i = 0; i < json.Size(); ++i) {
            // Element by element through a temporary, so that vector<bool> works too.
            T element{};
            FieldCodec<T>::Read(element, json[i], reader, pointer + '/' + std::to_string(i));
            out.push_back(std::move(element));
        }
        value = std::move(out);
    }
    static JsonValue Write(const std::vector<T>& value) {
        JsonValue out = JsonValue::Array();
        for (std::size_t i = 0; i < value.size(); ++i) {
            out.PushBack(FieldCodec<T>::Write(value[i]));
        }
        return out;
    }
    static void Copy(const std::vector<T>& from, std::vector<T>& to, const CloneMap& map) {
        std::vector<T> out;
        out.reserve(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) {
            T element{};
            FieldCodec<T>::Copy(from[i], element, map);
            out.push_back(std::move(element));
        }
        to = std::move(out);
    }
};

// null, {"ref": "A/B", "index"?: n} or {"asset": "templates/Enemy", "index"?: n}.
template <class T>
struct FieldCodec<Ref<T>> {
    static std::string Describe() { return "Ref<" + TypeNameOf<T>() + ">"; }
    static void Read(Ref<T>& value, JsonView json, FieldReader& reader,
                     const std::string& pointer) {
        if (json.IsNull()) {
            value = nullptr;
            return;
        }
        if (Object* o =
                codec_detail::ReadRef(json, codec_detail::RefTargetOf<T>(), reader, pointer)) {
            value = dynamic_cast<T*>(o);
        }
    }
    static JsonValue Write(const Ref<T>& value) {
        return codec_detail::WriteRef(Ref<T>::AsObject(value.get()));
    }
    static void Copy(const Ref<T>& from, Ref<T>& to, const CloneMap& map) {
        T* target = from.get();
        if (const Object* o = Ref<T>::AsObject(target)) {
            const auto it = map.find(o);
            if (it != map.end()) {
                to = dynamic_cast<T*>(it->second);
                return;
            }
        }
        to = target;
    }
};

}  // namespace engine
