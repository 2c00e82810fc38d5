/*
 * Converts between JSON values and the value types a field can have: numbers, text, vectors,
 * rotations, colors and layer masks. A Read first checks the JSON kind, then the size or range
 * where the type has one, and assigns only when all of it passed, so after an error the field
 * keeps the value it had before. Problems go to the FieldReader together with the JSON pointer of
 * the offending value. Write produces a form that the Read of the same type accepts, though not
 * always the form that was authored.
 */
#include "engine/content/FieldCodec.h"

#include <cmath>
#include <limits>

#include "engine/content/ContentError.h"
#include "engine/content/JsonAccess.h"

namespace engine {

using nlohmann::json;

// The wording completes the "got ..." half of Expected. Arrays include their size, because a wrong
// length is a common mismatch: "expected an array of 3 numbers, got an array of 2".
std::string JsonKind(JsonView view) {
    const json& value = Raw(view);
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array of " + std::to_string(value.size());
        case json::value_t::object:
            return "an object";
        // The library keeps signed and unsigned integers as separate types; to someone editing
        // content they are the same thing.
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a number";
        default:
            return "something else";
    }
}

std::string Expected(const std::string& what, JsonView value) {
    return "expected " + what + ", got " + JsonKind(value);
}

namespace {

// A JSON number as a float; false when it does not fit one.
bool AsFloat(const json& j, float& out) {
    // The range is tested while the number is still a double, since converting one beyond the
    // float range is undefined. 1e39 is refused, while 1e-50 passes and becomes 0.
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// Reads an array of exactly one of the allowed sizes of finite numbers into out.
bool ReadNumbers(const json& j, std::initializer_list<std::size_t> sizes, const std::string& what,
                 float* out, FieldReader& reader, const std::string& pointer) {
    // Stays false for anything that is not an array, so a wrong kind and a wrong length share one
    // message.
    bool sizeOk = false;
    if (j.is_array()) {
        for (std::size_t s : sizes)
            sizeOk = sizeOk || j.size() == s;
    }
    // This check also bounds the writes below: out must have room for the largest size in sizes.
    if (!sizeOk) {
        reader.Error(pointer, Expected(what, j));
        return false;
    }
    // Stops at the first bad element, and out may be partly filled by then. Callers therefore pass
    // a scratch array and copy from it only on true.
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            // The pointer is extended by the index so that the message names the element and not
            // the whole array.
            reader.Error(JsonPointerAppend(pointer, i), Expected("a number", j[i]));
            return false;
        }
        if (!AsFloat(j[i], out[i])) {
            reader.Error(JsonPointerAppend(pointer, i), "number out of range for float");
            return false;
        }
    }
    return true;
}

}  // namespace

std::string FieldCodec<bool>::Describe() {
    return "bool";
}
void FieldCodec<bool>::Read(bool& value, JsonView view, FieldReader& reader,
                            const std::string& pointer) {
    const json& j = Raw(view);
    // There is no conversion from other kinds: 0, 1 and "true" are errors.
    if (!j.is_boolean()) {
        reader.Error(pointer, Expected("a boolean", j));
        return;
    }
    value = j.get<bool>();
}
JsonValue FieldCodec<bool>::Write(const bool& value) {
    return ToJsonValue(json(value));
}

std::string FieldCodec<int>::Describe() {
    return "int";
}
void FieldCodec<int>::Read(int& value, JsonView view, FieldReader& reader,
                           const std::string& pointer) {
    const json& j = Raw(view);
    // A double holds every 32-bit int exactly, so all three number forms can share one range
    // check. Large 64-bit values may be rounded here, but those are far out of range anyway.
    double d = 0.0;
    // is_number_integer is also true for unsigned values, hence the second test; a huge unsigned
    // value read as int64 could turn negative.
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        d = static_cast<double>(j.get<std::int64_t>());
    } else if (j.is_number_unsigned()) {
        d = static_cast<double>(j.get<std::uint64_t>());
    } else if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>()) {
        // 3.0 is an integer written by a tool that only knows doubles.
        d = j.get<double>();
    } else {
        reader.Error(pointer, Expected("an integer", j));
        return;
    }
    // Must come before the cast, which is undefined for a value outside int. 3000000000 ends here,
    // and so would an infinity, which passes the trunc test above.
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
        reader.Error(pointer, "integer out of range for int");
        return;
    }
    value = static_cast<int>(d);
}
JsonValue FieldCodec<int>::Write(const int& value) {
    return ToJsonValue(json(value));
}

std::string FieldCodec<float>::Describe() {
    return "float";
}
void FieldCodec<float>::Read(float& value, JsonView view, FieldReader& reader,
                             const std::string& pointer) {
    const json& j = Raw(view);
    // Integers are accepted too, so 3 reads as 3.0.
    if (!j.is_number()) {
        reader.Error(pointer, Expected("a number", j));
        return;
    }
    if (!AsFloat(j, value)) reader.Error(pointer, "number out of range for float");
}
JsonValue FieldCodec<float>::Write(const float& value) {
    // The float is widened to a double, so 0.1f is stored as about 0.100000001490116. It reads
    // back as the same float.
    return ToJsonValue(json(value));
}

std::string FieldCodec<double>::Describe() {
    return "double";
}
void FieldCodec<double>::Read(double& value, JsonView view, FieldReader& reader,
                              const std::string& pointer) {
    const json& j = Raw(view);
    if (!j.is_number()) {
        reader.Error(pointer, Expected("a number", j));
        return;
    }
    value = j.get<double>();
}
JsonValue FieldCodec<double>::Write(const double& value) {
    return ToJsonValue(json(value));
}

std::string FieldCodec<std::string>::Describe() {
    return "string";
}
void FieldCodec<std::string>::Read(std::string& value, JsonView view, FieldReader& reader,
                                   const std::string& pointer) {
    const json& j = Raw(view);
    if (!j.is_string()) {
        reader.Error(pointer, Expected("a string", j));
        return;
    }
    value = j.get<std::string>();
}
JsonValue FieldCodec<std::string>::Write(const std::string& value) {
    return ToJsonValue(json(value));
}

std::string FieldCodec<Vector2>::Describe() {
    return "Vector2";
}
void FieldCodec<Vector2>::Read(Vector2& value, JsonView view, FieldReader& reader,
                               const std::string& pointer) {
    const json& j = Raw(view);
    float v[2];
    // The scratch array keeps value whole: with [1, "a"] the first number is read, but value.x
    // does not change.
    if (ReadNumbers(j, {2}, "an array of 2 numbers", v, reader, pointer)) value = {v[0], v[1]};
}
JsonValue FieldCodec<Vector2>::Write(const Vector2& value) {
    return ToJsonValue(json({value.x, value.y}));
}

std::string FieldCodec<Vector3>::Describe() {
    return "Vector3";
}
void FieldCodec<Vector3>::Read(Vector3& value, JsonView view, FieldReader& reader,
                               const std::string& pointer) {
    const json& j = Raw(view);
    float v[3];
    if (ReadNumbers(j, {3}, "an array of 3 numbers", v, reader, pointer)) {
        value = {v[0], v[1], v[2]};
    }
}
JsonValue FieldCodec<Vector3>::Write(const Vector3& value) {
    return ToJsonValue(json({value.x, value.y, value.z}));
}

std::string FieldCodec<Vector4>::Describe() {
    return "Vector4";
}
void FieldCodec<Vector4>::Read(Vector4& value, JsonView view, FieldReader& reader,
                               const std::string& pointer) {
    const json& j = Raw(view);
    float v[4];
    if (ReadNumbers(j, {4}, "an array of 4 numbers", v, reader, pointer)) {
        value = {v[0], v[1], v[2], v[3]};
    }
}
JsonValue FieldCodec<Vector4>::Write(const Vector4& value) {
    return ToJsonValue(json({value.x, value.y, value.z, value.w}));
}

std::string FieldCodec<Quaternion>::Describe() {
    return "Quaternion";
}
void FieldCodec<Quaternion>::Read(Quaternion& value, JsonView view, FieldReader& reader,
                                  const std::string& pointer) {
    const json& j = Raw(view);
    float v[4];
    if (!ReadNumbers(j, {3, 4}, "an array of 3 Euler angles in degrees or 4 numbers x, y, z, w", v,
                     reader, pointer)) {
        return;
    }
    // The length alone selects the meaning: [0, 90, 0] is Euler angles in degrees, [0, 0, 0, 1] is
    // the identity quaternion.
    if (j.size() == 3) {
        value = Quaternion::Euler(v[0], v[1], v[2]);
        return;
    }
    const Quaternion q(v[0], v[1], v[2], v[3]);
    // The dot product is the squared length, so this refuses lengths below about 0.00001, which
    // cannot be normalized meaningfully.
    if (Quaternion::Dot(q, q) < 1e-10f) {
        reader.Error(pointer, "a rotation quaternion must not be zero");
        return;
    }
    // Authored components need not have unit length: [0, 0, 0, 2] becomes [0, 0, 0, 1].
    value = q.Normalized();
}
JsonValue FieldCodec<Quaternion>::Write(const Quaternion& value) {
    // Always the four-number form, even if the rotation was authored as Euler angles.
    return ToJsonValue(json({value.x, value.y, value.z, value.w}));
}

std::string FieldCodec<Color>::Describe() {
    return "Color";
}
void FieldCodec<Color>::Read(Color& value, JsonView view, FieldReader& reader,
                             const std::string& pointer) {
    const json& j = Raw(view);
    // ReadNumbers fills only as many elements as the array has, so with three numbers the alpha
    // set here survives: [1, 0, 0] gives an opaque red.
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (ReadNumbers(j, {3, 4}, "an array of 3 or 4 numbers r, g, b[, a] in 0..1", v, reader,
                    pointer)) {
        value = {v[0], v[1], v[2], v[3]};
    }
}
JsonValue FieldCodec<Color>::Write(const Color& value) {
    return ToJsonValue(json({value.r, value.g, value.b, value.a}));
}

std::string FieldCodec<LayerMask>::Describe() {
    return "LayerMask";
}
void FieldCodec<LayerMask>::Read(LayerMask& value, JsonView view, FieldReader& reader,
                                 const std::string& pointer) {
    const json& j = Raw(view);
    if (j.is_number_integer()) {
        // Both spellings of a 32-bit pattern are allowed, from -2147483648 up to 4294967295. For
        // example, -1 and 4294967295 both set all the bits.
        const bool negative = !j.is_number_unsigned() && j.get<std::int64_t>() < 0;
        const std::int64_t v = negative ? j.get<std::int64_t>() : 0;
        if ((negative && v < std::numeric_limits<int>::min()) ||
            (!negative && j.get<std::uint64_t>() > 0xFFFFFFFFull)) {
            reader.Error(pointer, "layer mask out of range for 32 bits");
            return;
        }
        // Bit 31 set reads as a negative int: the mask is the bit pattern.
        value.value = negative
                          ? static_cast<int>(v)
                          : static_cast<int>(static_cast<std::uint32_t>(j.get<std::uint64_t>()));
        return;
    }
    if (!j.is_array()) {
        reader.Error(pointer, Expected("a mask integer or an array of layer names", j));
        return;
    }
    // An empty array is valid and yields the mask 0, no layers.
    std::uint32_t mask = 0;
    // A bad entry does not end the loop, so one pass reports each wrong name in the array.
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string at = JsonPointerAppend(pointer, i);
        if (!j[i].is_string()) {
            reader.Error(at, Expected("a layer name", j[i]));
            ok = false;
            continue;
        }
        const int layer = LayerMask::NameToLayer(j[i].get<std::string>());
        if (layer < 0) {
            reader.Error(at, "unknown layer \"" + j[i].get<std::string>() + "\"");
            ok = false;
            continue;
        }
        // Layers 0 and 3 give 1 | 8 = 9, and a repeated name changes nothing. The shift needs a
        // layer below 32, and is done unsigned so that bit 31 can be set.
        mask |= 1u << static_cast<unsigned>(layer);
    }
    // One bad entry discards the whole mask; a partial one would silently leave layers out.
    if (ok) value.value = static_cast<int>(mask);
}
JsonValue FieldCodec<LayerMask>::Write(const LayerMask& value) {
    // Written as the integer, not as layer names. A mask with bit 31 set comes out negative, which
    // Read accepts.
    return ToJsonValue(json(value.value));
}

}  // namespace engine
