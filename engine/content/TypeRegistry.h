#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/content/DataAsset.h"
#include "engine/content/FieldCodec.h"
#include "engine/core/Component.h"

namespace engine {

// The codec of one field type behind a uniform interface; value points at the field.
class FieldType {
public:
    virtual ~FieldType() = default;
    virtual std::string Describe() const = 0;
    virtual void Read(void* value, JsonView json, FieldReader& reader,
                      const std::string& pointer) const = 0;
    virtual JsonValue Write(const void* value) const = 0;
    virtual void Copy(const void* from, void* to, const CloneMap& map) const = 0;
};

// The FieldType of a C++ field type, forwarding to its FieldCodec.
template <class M>
class FieldTypeOf final : public FieldType {
public:
    std::string Describe() const override { return FieldCodec<M>::Describe(); }
    void Read(void* value, JsonView json, FieldReader& reader,
              const std::string& pointer) const override {
        FieldCodec<M>::Read(*static_cast<M*>(value), json, reader, pointer);
    }
    JsonValue Write(const void* value) const override {
        return FieldCodec<M>::Write(*static_cast<const M*>(value));
    }
    void Copy(const void* from, void* to, const CloneMap& map) const override {
        FieldCodec<M>::Copy(*static_cast<const M*>(from), *static_cast<M*>(to), map);
    }
};

// One editor-set field of a registered type.
struct FieldInfo {
    std::string name;
    // The default as JSON: the member initialiser's value (null for a type that cannot be made).
    JsonValue defaultValue;
    std::shared_ptr<const FieldType> codec;
    // From an instance of the owning type (exactly that type) to this field.
    std::function<void*(void*)> address;

    // "float", "Ref<Rigidbody>", "vector<Vector3>": the type for messages.
    std::string typeName() const { return codec->Describe(); }
};

// One click-bindable method: void() or void(int | float | bool | string).
struct MethodInfo {
    enum class Argument { None, Int, Float, Bool, String };
    std::string name;
    Argument argument = Argument::None;
    // Calls the method on an instance of the owning type; false (nothing called) when the
    // argument does not fit.
    std::function<bool(void* instance, JsonView argument)> invoke;
};

// What the registry knows about one type: its fields, methods, enumerators and how to make one.
class TypeInfo {
public:
    enum class Kind { Component, Abstract, Asset, Struct, Enum };

    std::string name;
    Kind kind = Kind::Struct;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<std::pair<std::string, std::int64_t>> enumerators;
    // Run by the content loader on an instance whose fields content has just set: each clamps
    // what the engine cannot run and reports it through ContentBudget::Clamped.
    std::vector<std::function<void(void*)>> afterRead;

    // A new default instance of a component or data-asset type; null for other kinds.
    std::unique_ptr<Object> Create() const { return create_ ? create_() : nullptr; }
    // The instance pointer of an object of this type (or derived), or null when it is not one.
    void* InstanceOf(Object& object) const { return cast_ ? cast_(object) : nullptr; }
    bool IsInstance(Object& object) const { return InstanceOf(object) != nullptr; }

    const FieldInfo* FindField(const std::string& fieldName) const;
    bool HasMethod(const std::string& method) const;
    // Calls a registered method on target; false, with nothing called, when target is not of
    // this type, no method has that name, or the argument does not fit any of that name.
    bool InvokeMethod(Object& target, const std::string& method, JsonView argument = {}) const;
    bool InvokeMethod(Object& target, const std::string& method, const JsonValue& argument) const {
        return InvokeMethod(target, method, JsonView(argument));
    }

    // Reads a JSON object of fields into an instance; unknown or ill-typed fields are errors.
    void ReadFields(void* instance, JsonView json, FieldReader& reader,
                    const std::string& pointer) const;
    JsonValue WriteFields(const void* instance) const;
    void CopyFields(const void* from, void* to, const CloneMap& map) const;

    // Registry internals.
    std::unique_ptr<Object> (*create_)() = nullptr;
    void* (*cast_)(Object&) = nullptr;
};

template <class T>
class TypeBuilder;

// The one table of every component type, data-asset type, serialisable struct and enum.
// Registrations last for the whole program; a name or C++ type registered twice is a
// programmer error (the second registration is ignored).
class TypeRegistry {
public:
    // A component type; a public static T::Reflect(TypeBuilder<T>&) declares its fields (it
    // may name private members). Without one T has no editor-set fields.
    template <class T>
    static TypeBuilder<T> Component(const std::string& name);
    // A component base that content cannot add; its fields pass on through Base<T>().
    template <class T>
    static TypeBuilder<T> Abstract(const std::string& name);
    // A data asset: T derives from DataAsset.
    template <class T>
    static TypeBuilder<T> Asset(const std::string& name);
    // A plain serialisable struct, usable as a field and in vectors.
    template <class T>
    static TypeBuilder<T> Struct(const std::string& name);
    // An enum; JSON gives the enumerator's name or its integer.
    template <class T>
    static void Enum(const std::string& name,
                     std::initializer_list<std::pair<std::string, T>> enumerators);

    static const TypeInfo* Find(const std::string& name);
    static const TypeInfo* FindByType(std::type_index type);
    template <class T>
    static const TypeInfo* Get() {
        return FindByType(typeid(T));
    }
    // Every registered type, by name.
    static std::vector<const TypeInfo*> All();

    // Registry internals: adds a type; null (asserting) when its name or C++ type is taken.
    static TypeInfo* Add(std::unique_ptr<TypeInfo> info);
    static TypeInfo* Mutable(std::type_index type);

private:
    template <class T>
    static TypeBuilder<T> Register(const std::string& name, TypeInfo::Kind kind);
};

namespace registry_detail {

template <class T, class = void>
struct HasReflect : std::false_type {};
template <class T>
struct HasReflect<T, std::void_t<decltype(T::Reflect(std::declval<TypeBuilder<T>&>()))>>
    : std::true_type {};

template <class T>
std::unique_ptr<Object> CreateObject() {
    if constexpr (std::is_base_of_v<Component, T>) NoteHooksOnce<T>();
    return std::make_unique<T>();
}

template <class T>
void* CastObject(Object& object) {
    return static_cast<void*>(dynamic_cast<T*>(&object));
}

// A default-constructed T, to read defaults from; null for a type that cannot be made.
template <class T>
std::shared_ptr<T> MakeSample() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        return std::make_shared<T>();
    } else {
        return nullptr;
    }
}

bool ArgumentAs(JsonView argument, int& out);
bool ArgumentAs(JsonView argument, float& out);
bool ArgumentAs(JsonView argument, bool& out);
bool ArgumentAs(JsonView argument, std::string& out);

}  // namespace registry_detail

// Declares the fields and methods of a type being registered; T::Reflect receives one.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo* info) : info_(info) {}

    // An editor-set field; its default is the member initialiser. The member may belong to a
    // base class of T.
    template <class M, class C>
    TypeBuilder& Field(const std::string& name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to T or a base of T");
        if (info_ == nullptr) return *this;
        assert(info_->FindField(name) == nullptr && "field registered twice");
        if (info_->FindField(name) != nullptr) return *this;
        FieldInfo f;
        f.name = name;
        f.codec = std::make_shared<FieldTypeOf<M>>();
        f.address = [member](void* instance) -> void* {
            return &(static_cast<C*>(static_cast<T*>(instance))->*member);
        };
        f.defaultValue = DefaultOf(f);
        info_->fields.push_back(std::move(f));
        return *this;
    }

    // A click-bindable method; several of one name with different arguments may be added.
    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*method)()) {
        return AddMethod<C>(name, MethodInfo::Argument::None, [method](C& c, JsonView argument) {
            if (!argument.IsNull()) return false;
            (c.*method)();
            return true;
        });
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*method)(int)) {
        return AddTyped<C, int>(name, MethodInfo::Argument::Int, method);
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*method)(float)) {
        return AddTyped<C, float>(name, MethodInfo::Argument::Float, method);
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*method)(bool)) {
        return AddTyped<C, bool>(name, MethodInfo::Argument::Bool, method);
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*method)(std::string)) {
        return AddTyped<C, std::string>(name, MethodInfo::Argument::String, method);
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*method)(const std::string&)) {
        return AddTyped<C, std::string>(name, MethodInfo::Argument::String, method);
    }

    // A member run when content has set the fields of an instance (see TypeInfo::afterRead).
    template <class C>
    TypeBuilder& AfterRead(void (C::*method)()) {
        static_assert(std::is_base_of_v<C, T>, "the method must belong to T or a base of T");
        if (info_ == nullptr) return *this;
        info_->afterRead.push_back(
            [method](void* instance) { (static_cast<C*>(static_cast<T*>(instance))->*method)(); });
        return *this;
    }

    // Inherits the fields and methods of a registered base B of T, ahead of T's own.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "B must be a base of T");
        if (info_ == nullptr) return *this;
        const TypeInfo* base = TypeRegistry::FindByType(typeid(B));
        assert(base != nullptr && "register the base type first");
        if (base == nullptr) return *this;
        info_->base = base;
        std::vector<FieldInfo> fields;
        for (const FieldInfo& f : base->fields) {
            if (info_->FindField(f.name) != nullptr) continue;
            FieldInfo copy = f;
            copy.address = [inner = f.address](void* instance) -> void* {
                return inner(static_cast<void*>(static_cast<B*>(static_cast<T*>(instance))));
            };
            copy.defaultValue = DefaultOf(copy);
            fields.push_back(std::move(copy));
        }
        info_->fields.insert(info_->fields.begin(), fields.begin(), fields.end());
        std::vector<MethodInfo> methods;
        for (const MethodInfo& m : base->methods) {
            MethodInfo copy = m;
            copy.invoke = [inner = m.invoke](void* instance, JsonView argument) {
                return inner(static_cast<void*>(static_cast<B*>(static_cast<T*>(instance))),
                             argument);
            };
            methods.push_back(std::move(copy));
        }
        info_->methods.insert(info_->methods.begin(), methods.begin(), methods.end());
        return *this;
    }

    // The type being built; null when the registration was refused.
    TypeInfo* info() const { return info_; }

private:
    // The field's value in a default instance of T: the member initialiser.
    JsonValue DefaultOf(const FieldInfo& field) {
        if (!sampled_) {
            sample_ = registry_detail::MakeSample<T>();
            sampled_ = true;
        }
        if (sample_ == nullptr) return JsonValue();
        return field.codec->Write(field.address(static_cast<void*>(sample_.get())));
    }

    template <class C, class F>
    TypeBuilder& AddMethod(const std::string& name, MethodInfo::Argument argument, F call) {
        static_assert(std::is_base_of_v<C, T>, "the method must belong to T or a base of T");
        if (info_ == nullptr) return *this;
        MethodInfo m;
        m.name = name;
        m.argument = argument;
        m.invoke = [call](void* instance, JsonView arg) {
            return call(*static_cast<C*>(static_cast<T*>(instance)), arg);
        };
        info_->methods.push_back(std::move(m));
        return *this;
    }

    template <class C, class A, class Method>
    TypeBuilder& AddTyped(const std::string& name, MethodInfo::Argument argument, Method method) {
        return AddMethod<C>(name, argument, [method](C& c, JsonView arg) {
            A value{};
            if (!registry_detail::ArgumentAs(arg, value)) return false;
            (c.*method)(value);
            return true;
        });
    }

    TypeInfo* info_;
    std::shared_ptr<T> sample_;
    bool sampled_ = false;
};

template <class T>
TypeBuilder<T> TypeRegistry::Register(const std::string& name, TypeInfo::Kind kind) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->kind = kind;
    info->type = typeid(T);
    if constexpr (std::is_base_of_v<Object, T>) {
        info->cast_ = &registry_detail::CastObject<T>;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            if (kind == TypeInfo::Kind::Component || kind == TypeInfo::Kind::Asset) {
                info->create_ = &registry_detail::CreateObject<T>;
            }
        }
    }
    TypeBuilder<T> builder(Add(std::move(info)));
    if constexpr (registry_detail::HasReflect<T>::value) {
        if (builder.info() != nullptr) T::Reflect(builder);
    }
    return builder;
}

template <class T>
TypeBuilder<T> TypeRegistry::Component(const std::string& name) {
    static_assert(std::is_base_of_v<engine::Component, T>, "a component type derives Component");
    static_assert(!std::is_same_v<T, Transform>, "every object already has a Transform");
    static_assert(std::is_default_constructible_v<T> && !std::is_abstract_v<T>,
                  "a component type can be made; register an abstract base with Abstract");
    return Register<T>(name, TypeInfo::Kind::Component);
}

template <class T>
TypeBuilder<T> TypeRegistry::Abstract(const std::string& name) {
    static_assert(std::is_base_of_v<engine::Component, T>, "an abstract base derives Component");
    return Register<T>(name, TypeInfo::Kind::Abstract);
}

template <class T>
TypeBuilder<T> TypeRegistry::Asset(const std::string& name) {
    static_assert(std::is_base_of_v<DataAsset, T>, "a data asset derives DataAsset");
    static_assert(std::is_default_constructible_v<T> && !std::is_abstract_v<T>,
                  "a data asset type can be made");
    return Register<T>(name, TypeInfo::Kind::Asset);
}

template <class T>
TypeBuilder<T> TypeRegistry::Struct(const std::string& name) {
    static_assert(!std::is_base_of_v<Object, T>, "objects are components or assets, not structs");
    static_assert(std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>,
                  "a struct field type is default constructible and copyable");
    return Register<T>(name, TypeInfo::Kind::Struct);
}

template <class T>
void TypeRegistry::Enum(const std::string& name,
                        std::initializer_list<std::pair<std::string, T>> enumerators) {
    static_assert(std::is_enum_v<T>, "Enum registers an enum type");
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->kind = TypeInfo::Kind::Enum;
    info->type = typeid(T);
    for (const auto& e : enumerators) {
        info->enumerators.emplace_back(e.first, static_cast<std::int64_t>(e.second));
    }
    Add(std::move(info));
}

}  // namespace engine
