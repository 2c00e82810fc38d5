/*
 * Keeps the project's settings in one process-wide State and fills it from project.json. Load
 * resets everything, parses the file, takes the layer names first and then walks the other keys;
 * problems go through Errors into the caller's list and reading goes on where it can, so a false
 * result may still leave the valid parts applied. Layer names end up in LayerMask, not in State.
 * The collision matrix holds two mirrored bits per pair of layers, and a version counter tells
 * readers when their copy is out of date.
 */
#include "engine/content/ProjectSettings.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/content/FieldCodec.h"
#include "engine/content/JsonAccess.h"
#include "engine/core/LayerMask.h"

namespace engine {

namespace {

constexpr const char* kFile = "project.json";

struct State {
    std::string firstScene;
    std::vector<std::string> tags;
    // Bit b of ignore[a]: layers a and b do not collide.
    std::array<std::uint32_t, LayerMask::kLayerCount> ignore{};
};

// Built on the first call, so static initialisers elsewhere can use the settings whatever order
// they run in.
State& S() {
    static State state;
    return state;
}

// Kept outside State: a reset is a change of the matrix too.
std::uint64_t g_matrixVersion = 0;

// Guards both the row index and the shift by a layer number in the matrix code.
bool InRange(int layer) {
    return layer >= 0 && layer < LayerMask::kLayerCount;
}

// Collects errors of project.json with their pointers.
class Errors {
public:
    explicit Errors(std::vector<ContentError>& out) : out_(out) {}
    void Add(const std::string& pointer, const std::string& message) {
        out_.push_back(ContentError{kFile, pointer, message});
        ++count_;
    }
    // Counts what this object added; the list it appends to may already hold other errors.
    int count() const { return count_; }

private:
    std::vector<ContentError>& out_;
    int count_ = 0;
};

// Edits a copy of the current names, so layers the file leaves out keep theirs, and LayerMask is
// written only once duplicates are gone.
void ReadLayers(const nlohmann::json& j, Errors& errors) {
    if (!j.is_object()) {
        errors.Add("/layers", Expected("an object of layer numbers to names", j));
        return;
    }
    std::array<std::string, LayerMask::kLayerCount> names;
    std::array<std::string, LayerMask::kLayerCount> pointers;
    for (int i = 0; i < LayerMask::kLayerCount; ++i) {
        names[static_cast<std::size_t>(i)] = LayerMask::LayerToName(i);
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string at = JsonPointerAppend("/layers", it.key());
        int layer = -1;
        const std::string& key = it.key();
        // At most two digits, so stoi can neither throw nor overflow: "8" gives 8, "-1" and "100"
        // leave layer at -1, and "32" then fails the range check.
        if (!key.empty() && key.size() <= 2 &&
            std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            layer = std::stoi(key);
        }
        if (!InRange(layer)) {
            errors.Add(at, "a layer number is 0..31, got \"" + key + "\"");
        } else if (!it->is_string()) {
            errors.Add(at, Expected("a layer name", *it));
        } else {
            names[static_cast<std::size_t>(layer)] = it->get<std::string>();
            pointers[static_cast<std::size_t>(layer)] = at;
        }
    }
    // Names are checked once all are set, so that a renamed built-in layer frees its name.
    for (std::size_t a = 0; a < names.size(); ++a) {
        // The lowest layer keeps a shared name. With 3, 7 and 9 all named "Wall", 7 and 9 are each
        // reported against 3 and cleared, and the cleared name keeps 7 from being matched with 9
        // later. Unnamed layers are no duplicates.
        for (std::size_t b = a + 1; b < names.size(); ++b) {
            if (names[a].empty() || names[a] != names[b]) continue;
            // Without a pointer, layer b was not named by the file, so the entry to report is the
            // one that gave layer a its name.
            const std::string& at = pointers[b].empty() ? pointers[a] : pointers[b];
            errors.Add(at, "layer name \"" + names[a] + "\" is used by layers " +
                               std::to_string(a) + " and " + std::to_string(b));
            names[b].clear();
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        LayerMask::SetLayerName(static_cast<int>(i), names[i]);
    }
}

// Returns -1 after reporting the error. Names resolve through LayerMask, so ReadLayers has to run
// before this.
int LayerOf(const nlohmann::json& j, const std::string& at, Errors& errors) {
    if (j.is_string()) {
        const int layer = LayerMask::NameToLayer(j.get<std::string>());
        if (layer < 0) errors.Add(at, "unknown layer \"" + j.get<std::string>() + "\"");
        return layer;
    }
    if (j.is_number_integer() && j.get<std::int64_t>() >= 0 &&
        j.get<std::int64_t>() < LayerMask::kLayerCount) {
        return j.get<int>();
    }
    errors.Add(at, Expected("a layer name or number 0..31", j));
    return -1;
}

void ReadCollisionMatrix(const nlohmann::json& j, Errors& errors) {
    const std::string at = "/collisionMatrix";
    if (!j.is_object()) {
        errors.Add(at, Expected("an object", j));
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "ignore") {
            errors.Add(JsonPointerAppend(at, it.key()), "unknown key \"" + it.key() + "\"");
        }
    }
    const auto ignore = j.find("ignore");
    if (ignore == j.end()) return;
    if (!ignore->is_array()) {
        errors.Add(at + "/ignore", Expected("an array of layer pairs", *ignore));
        return;
    }
    for (std::size_t i = 0; i < ignore->size(); ++i) {
        const nlohmann::json& pair = (*ignore)[i];
        const std::string pairAt = JsonPointerAppend(at + "/ignore", i);
        if (!pair.is_array() || pair.size() != 2) {
            errors.Add(pairAt, Expected("a pair of layers", pair));
            continue;
        }
        const int a = LayerOf(pair[0], pairAt + "/0", errors);
        const int b = LayerOf(pair[1], pairAt + "/1", errors);
        // Both entries are resolved before this test, so two bad layers give two errors, and a
        // pair with one bad layer changes nothing.
        if (a >= 0 && b >= 0) ProjectSettings::SetLayersCollide(a, b, false);
    }
}

}  // namespace

void ProjectSettings::Reset() {
    // Assigns into the same object: references handed out by firstScene() and tags() stay valid
    // but show the new contents.
    S() = State{};
    ++g_matrixVersion;
    LayerMask::ResetLayerNames();
}

bool ProjectSettings::Load(const std::filesystem::path& root, std::vector<ContentError>& out) {
    Reset();
    Errors errors(out);
    const std::filesystem::path file = root / kFile;
    std::error_code ec;
    // This overload does not throw; a file whose status cannot be read counts as missing, and the
    // defaults stand.
    if (!std::filesystem::exists(file, ec)) return true;
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    nlohmann::json j;
    std::string where;
    std::string why;
    if (!ParseJson(text, j, where, why)) {
        errors.Add(where, "bad JSON: " + why);
        return false;
    }
    if (!j.is_object()) {
        errors.Add("", Expected("an object", j));
        return false;
    }
    // Layers first: the collision matrix names them.
    if (const auto it = j.find("layers"); it != j.end()) ReadLayers(*it, errors);
    // The library's default object iterates in key order, where "collisionMatrix" precedes
    // "layers"; hence the separate lookup above and the skip below.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string at = JsonPointerAppend("", it.key());
        if (it.key() == "layers") continue;
        if (it.key() == "firstScene") {
            if (it->is_string()) {
                S().firstScene = it->get<std::string>();
            } else {
                errors.Add(at, Expected("a scene name", *it));
            }
        } else if (it.key() == "tags") {
            if (!it->is_array()) {
                errors.Add(at, Expected("an array of tag names", *it));
                continue;
            }
            for (std::size_t i = 0; i < it->size(); ++i) {
                const nlohmann::json& tag = (*it)[i];
                if (!tag.is_string() || tag.get<std::string>().empty()) {
                    errors.Add(JsonPointerAppend(at, i), Expected("a tag name", tag));
                } else if (!HasTag(tag.get<std::string>())) {
                    // The HasTag test drops repeats and the implied tag: ["Enemy", "Untagged",
                    // "Enemy"] stores just "Enemy".
                    S().tags.push_back(tag.get<std::string>());
                }
            }
        } else if (it.key() == "collisionMatrix") {
            ReadCollisionMatrix(*it, errors);
        } else {
            errors.Add(at, "unknown key \"" + it.key() + "\"");
        }
    }
    return errors.count() == 0;
}

const std::string& ProjectSettings::firstScene() {
    return S().firstScene;
}

const std::vector<std::string>& ProjectSettings::tags() {
    return S().tags;
}

bool ProjectSettings::HasTag(const std::string& tag) {
    if (tag == "Untagged") return true;
    const auto& tags = S().tags;
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

bool ProjectSettings::LayersCollide(int a, int b) {
    if (!InRange(a) || !InRange(b)) return true;
    return (S().ignore[static_cast<std::size_t>(a)] & (1u << static_cast<unsigned>(b))) == 0;
}

std::uint64_t ProjectSettings::layerMatrixVersion() {
    return g_matrixVersion;
}

// Writes both halves of the pair, which LayersCollide relies on since it reads row a alone.
// SetLayersCollide(8, 9, false) sets bit 9 (512) in row 8 and bit 8 (256) in row 9.
void ProjectSettings::SetLayersCollide(int a, int b, bool collide) {
    if (!InRange(a) || !InRange(b)) {
        assert(false && "layers are 0..31");
        return;
    }
    auto& ignore = S().ignore;
    const auto ua = static_cast<unsigned>(a);
    const auto ub = static_cast<unsigned>(b);
    // Rises even when the bits already have the wanted value: a reader may copy once too often but
    // does not miss a change.
    ++g_matrixVersion;
    if (collide) {
        ignore[ua] &= ~(1u << ub);
        ignore[ub] &= ~(1u << ua);
    } else {
        ignore[ua] |= 1u << ub;
        ignore[ub] |= 1u << ua;
    }
}

}  // namespace engine
