/*
 * Wraps nlohmann::json behind JsonView and JsonValue and parses text into it with errors that name
 * the failing value. ParseJson drives the library's SAX parser through PointerSax, which forwards
 * each event to the library's DOM builder and tracks the current position in a stack of levels.
 * The Raw overloads are the one way from the wrappers to the library value, and the view methods
 * go through them. A view without a value reads as null, while a JsonValue always owns an Impl, so
 * its methods use it unchecked.
 */
#include "engine/content/Json.h"

#include "engine/content/JsonAccess.h"

#include <vector>

#include "engine/content/ContentError.h"

namespace engine {

namespace {

// One shared null that outlives its callers, so Raw can return a reference even for a view that
// holds nothing.
const nlohmann::json& Null() {
    static const nlohmann::json null;
    return null;
}

// Builds the document through the library's own DOM builder and keeps, beside it, where in the
// document the parser is, so that a failure can name the value it happened in.
class PointerSax {
public:
    using json = nlohmann::json;
    // The false turns off exceptions in the DOM builder; failures are reported through parse_error
    // and a false return instead.
    explicit PointerSax(json& out) : dom_(out, false) {}

    bool null() { return Scalar(dom_.null()); }
    bool boolean(bool v) { return Scalar(dom_.boolean(v)); }
    bool number_integer(json::number_integer_t v) { return Scalar(dom_.number_integer(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return Scalar(dom_.number_unsigned(v)); }
    bool number_float(json::number_float_t v, const json::string_t& s) {
        return Scalar(dom_.number_float(v, s));
    }
    bool string(json::string_t& v) { return Scalar(dom_.string(v)); }
    bool binary(json::binary_t& v) { return Scalar(dom_.binary(v)); }
    // Open runs first, so a container that is too deep never reaches the DOM builder.
    bool start_object(std::size_t n) { return Open(false) && dom_.start_object(n); }
    bool key(json::string_t& k) {
        levels_.back().key = k;
        levels_.back().hasKey = true;
        return dom_.key(k);
    }
    bool end_object() { return Close() && dom_.end_object(); }
    bool start_array(std::size_t n) { return Open(true) && dom_.start_array(n); }
    bool end_array() { return Close() && dom_.end_array(); }
    // The parser also reports numbers out of range here, and those keep their pointer. For {"a":
    // [1, 1e999]} the levels are an object at key a and an array whose index the 1 moved on to 1,
    // giving /a/1.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // A syntax error has no value to point at: its message gives the line and column.
        const bool syntax = dynamic_cast<const nlohmann::detail::parse_error*>(&e) != nullptr;
        Fail(e.what());
        if (syntax) pointer_.clear();
        return false;
    }

    const std::string& pointer() const { return pointer_; }
    const std::string& message() const { return message_; }

private:
    // One open array or object. An array uses index, the position of the element being read; an
    // object uses key, which counts only while hasKey is set, from the key event until its value
    // ends.
    struct Level {
        bool array = false;
        std::size_t index = 0;
        bool hasKey = false;
        std::string key;
    };

    // The pointer of the value being read now.
    std::string Here() const {
        std::string p;
        for (const Level& l : levels_) {
            if (l.array) {
                p = JsonPointerAppend(p, l.index);
            } else if (l.hasKey) {
                p = JsonPointerAppend(p, l.key);
            }
        }
        return p;
    }
    void Fail(const std::string& what) {
        // The first failure wins; a later one must not replace its pointer and message.
        if (!message_.empty()) return;
        pointer_ = Here();
        // Drop the library's "[json.exception.parse_error.101] " prefix: the rest says it all.
        const std::size_t p = what.find("] ");
        message_ = p != std::string::npos ? what.substr(p + 2) : what;
    }
    bool Scalar(bool ok) {
        // The value is finished, so the position moves on whether or not the builder accepted it.
        Advance();
        return ok;
    }
    void Advance() {
        if (!levels_.empty()) {
            Level& top = levels_.back();
            if (top.array) ++top.index;
            top.hasKey = false;
        }
    }
    bool Open(bool array) {
        // Exactly kMaxJsonDepth levels may be open at once. The refused container has not been
        // pushed yet, so Here names that container itself.
        if (levels_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
            Fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " arrays and objects");
            return false;
        }
        levels_.push_back({array, 0, false, {}});
        return true;
    }
    bool Close() {
        // The closed container was itself one value of its parent, so after the pop the parent
        // advances just as it does for a scalar.
        levels_.pop_back();
        Advance();
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::vector<Level> levels_;
    std::string pointer_;
    std::string message_;
};

}  // namespace

// On success out holds the document, and pointer and message are left untouched. On failure out is
// reset to null, dropping whatever the builder had already stored in it, and pointer is empty for
// a syntax error or a failure at the root.
bool ParseJson(const std::string& text, nlohmann::json& out, std::string& pointer,
               std::string& message) {
    out = nullptr;
    PointerSax sax(out);
    const bool ok = nlohmann::json::sax_parse(text, &sax);
    if (ok && sax.message().empty()) return true;
    out = nullptr;
    pointer = sax.pointer();
    message = sax.message().empty() ? "invalid JSON" : sax.message();
    return false;
}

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

// The view only borrows the address of the value inside the Impl, so the JsonValue must outlive
// it.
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
    // The library reports a size of 1 for a scalar, so anything but an array or object is answered
    // with 0 here.
    return j.is_array() || j.is_object() ? j.size() : 0;
}

JsonView JsonView::operator[](std::size_t i) const {
    const nlohmann::json& j = Raw(*this);
    // The library's const operator[] does not check its index, so a wrong type or an index past
    // the end becomes a null view here.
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
    // A null pointer becomes JSON null, as a string cannot be built from it.
    impl_->value = value != nullptr ? nlohmann::json(value) : nlohmann::json();
}
JsonValue::JsonValue(const std::string& value) : JsonValue() {
    impl_->value = value;
}
JsonValue::JsonValue(const JsonValue& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
// A moved-from value stays a valid null.
JsonValue::JsonValue(JsonValue&& other) noexcept : impl_(std::make_unique<Impl>()) {
    // The contents are swapped, not the Impl pointers, so other keeps its own Impl, now holding
    // null.
    impl_->value.swap(other.impl_->value);
}
JsonValue& JsonValue::operator=(const JsonValue& other) {
    if (this != &other) impl_->value = other.impl_->value;
    return *this;
}
JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
    if (this != &other) {
        // Cleared before the swap so that other ends up null rather than with this value's old
        // contents. Without the self check, assigning a value to itself would erase it.
        impl_->value = nullptr;
        impl_->value.swap(other.impl_->value);
    }
    return *this;
}
JsonValue::~JsonValue() = default;

// Starts as an empty array rather than null, so an empty vector is written as [].
JsonValue JsonValue::Array() {
    return ToJsonValue(nlohmann::json::array());
}

void JsonValue::PushBack(JsonValue element) {
    // The library turns a null into an array on the first push_back, and throws a type error for
    // any other value that is not an array.
    impl_->value.push_back(std::move(element.impl_->value));
}

const void* JsonValue::raw() const {
    return &impl_->value;
}
void* JsonValue::raw() {
    return &impl_->value;
}

}  // namespace engine
