#include "engine/content/Json.h"

#include "engine/content/JsonAccess.h"

namespace engine {

namespace {
const nlohmann::json& Null() {
    static const nlohmann::json null;
    return null;
}
}  // namespace

const nlohmann::json& Raw(JsonView view) {
    return view.raw() != nullptr ? *static_cast<const nlohmann::json*>(view.raw()) : Null();
}

const nlohmann::json& Raw(const JsonValue& value) {
    return *static_cast<const nlohmann::json*>(value.raw());
}

nlohmann::json& Raw(JsonValue& value) {
    return *static_cast<nlohmann::json*>(value.raw());
}

JsonValue ToJsonValue(nlohmann::json json) {
    JsonValue out;
    Raw(out) = std::move(json);
    return out;
}

JsonView::JsonView(const JsonValue& value) : value_(value.raw()) {}

bool JsonView::IsNull() const {
    return Raw(*this).is_null();
}
bool JsonView::IsBool() const {
    return Raw(*this).is_boolean();
}
bool JsonView::IsNumber() const {
    return Raw(*this).is_number();
}
bool JsonView::IsString() const {
    return Raw(*this).is_string();
}
bool JsonView::IsArray() const {
    return Raw(*this).is_array();
}
bool JsonView::IsObject() const {
    return Raw(*this).is_object();
}

std::size_t JsonView::Size() const {
    const nlohmann::json& j = Raw(*this);
    return j.is_array() || j.is_object() ? j.size() : 0;
}

JsonView JsonView::operator[](std::size_t i) const {
    const nlohmann::json& j = Raw(*this);
    if (!j.is_array() || i >= j.size()) return JsonView();
    return JsonView(j[i]);
}

JsonValue::JsonValue() : impl_(std::make_unique<Impl>()) {}
JsonValue::JsonValue(std::nullptr_t) : JsonValue() {}
JsonValue::JsonValue(bool value) : JsonValue() {
    impl_->value = value;
}
JsonValue::JsonValue(int value) : JsonValue() {
    impl_->value = value;
}
JsonValue::JsonValue(double value) : JsonValue() {
    impl_->value = value;
}
JsonValue::JsonValue(const char* value) : JsonValue() {
    impl_->value = value != nullptr ? nlohmann::json(value) : nlohmann::json();
}
JsonValue::JsonValue(const std::string& value) : JsonValue() {
    impl_->value = value;
}
JsonValue::JsonValue(const JsonValue& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
// A moved-from value stays a valid null.
JsonValue::JsonValue(JsonValue&& other) noexcept : impl_(std::make_unique<Impl>()) {
    impl_->value.swap(other.impl_->value);
}
JsonValue& JsonValue::operator=(const JsonValue& other) {
    if (this != &other) impl_->value = other.impl_->value;
    return *this;
}
JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
    if (this != &other) {
        impl_->value = nullptr;
        impl_->value.swap(other.impl_->value);
    }
    return *this;
}
JsonValue::~JsonValue() = default;

JsonValue JsonValue::Array() {
    return ToJsonValue(nlohmann::json::array());
}

void JsonValue::PushBack(JsonValue element) {
    impl_->value.push_back(std::move(element.impl_->value));
}

const void* JsonValue::raw() const {
    return &impl_->value;
}
void* JsonValue::raw() {
    return &impl_->value;
}

}  // namespace engine
