#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

class JsonValue;

namespace json_detail {
// Tells the JSON library's value type apart from everything else without naming the library:
// only its values answer is_discarded().
template <class J, class = void>
struct IsLibraryJson : std::false_type {};
template <class J>
struct IsLibraryJson<J, std::void_t<decltype(std::declval<const J&>().is_discarded())>>
    : std::true_type {};
}  // namespace json_detail

// A read-only view of one JSON value of a document the content layer holds; valid while that
// document lives. A default view reads as null. Codecs and registered methods read content
// through it, so that headers a component includes need no JSON library.
class JsonView {
public:
    JsonView() = default;
    // A view of a value of the content layer's JSON library (engine .cpp files only).
    template <class J, std::enable_if_t<json_detail::IsLibraryJson<J>::value, int> = 0>
    JsonView(const J& json) : value_(static_cast<const void*>(&json)) {}
    // A view of an owned value.
    JsonView(const JsonValue& value);  // NOLINT(google-explicit-constructor)

    bool IsNull() const;
    bool IsBool() const;
    bool IsNumber() const;
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;
    // Elements of an array, members of an object, 0 for anything else.
    std::size_t Size() const;
    // Element i of an array; a null view when this is no array or i is out of range.
    JsonView operator[](std::size_t i) const;

    // The library's value, for the content layer; null for a default view.
    const void* raw() const { return value_; }

private:
    const void* value_ = nullptr;
};

// An owned JSON value: what a codec writes (field defaults, written-back fields). Copyable.
class JsonValue {
public:
    JsonValue();                // null
    JsonValue(std::nullptr_t);  // NOLINT(google-explicit-constructor)
    // Scalars, as click-listener arguments and written fields take them.
    JsonValue(bool value);                // NOLINT(google-explicit-constructor)
    JsonValue(int value);                 // NOLINT(google-explicit-constructor)
    JsonValue(double value);              // NOLINT(google-explicit-constructor)
    JsonValue(const char* value);         // NOLINT(google-explicit-constructor)
    JsonValue(const std::string& value);  // NOLINT(google-explicit-constructor)
    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept;
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue();

    // An empty array.
    static JsonValue Array();
    // Appends to an array (a null value becomes an array first).
    void PushBack(JsonValue element);

    // A copy as the content layer's JSON library type (engine .cpp files and tests only).
    template <class J, std::enable_if_t<json_detail::IsLibraryJson<J>::value, int> = 0>
    operator J() const {  // NOLINT(google-explicit-constructor)
        return *static_cast<const J*>(raw());
    }

    // The library's value, for the content layer.
    const void* raw() const;
    void* raw();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
