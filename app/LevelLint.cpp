/*
 * Finds mistakes in level templates that still load. LintLevels gathers the levels that scenes
 * list, loads each template and hands those with a Level at the root to a LevelLinter, together
 * with the parsed document. The linter's constructor prepares what the checks share: a JSON
 * pointer for each object, a flat list of the objects and the holes the level digs at its start.
 * Run then makes three passes over that data, which append to the caller's error list. Geometry is
 * compared in x and y alone; z matters just for the depth of bodies.
 */
#include "app/LevelLint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>

#include "engine/content/AssetCache.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/eating/Eatable.h"
#include "game/eating/PlayerBall.h"
#include "game/hazards/BeeController3D.h"
#include "game/hazards/Bomb.h"
#include "game/hazards/FanController.h"
#include "game/hazards/HurdleDeath.h"
#include "game/hazards/TunnelEntrance.h"
#include "game/sand/Level.h"
#include "game/sand/PlaneDeformer.h"
#include "game/sand/SandSurface.h"

namespace app {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using engine::ContentError;
using engine::GameObject;
using engine::JsonPointerAppend;
using engine::Vector2;
using engine::Vector3;

// Depth of characters and props behind the level's origin (the sand's surface), half way to
// the floor of its 4 m trenches.
constexpr float kPlayDepth = 2.0f;
// A body may differ from the play depth by this much, so rounding in nested transforms is not
// reported: a depth of 2.005 passes, 2.5 does not.
constexpr float kDepthTolerance = 0.01f;
// The hole the level digs under each listed ball and enemy.
constexpr float kBallHoleRadius = 1.5f;
// What a moving body must have frozen. It can then still slide in x and y and turn about z, but
// not drift out of the play depth.
constexpr auto kPlayAxes = engine::RigidbodyConstraints::FreezePositionZ |
                           engine::RigidbodyConstraints::FreezeRotationX |
                           engine::RigidbodyConstraints::FreezeRotationY;

// Lists the .json files at any depth below root/folder, relative to root and with forward slashes,
// such as "templates/a/b.json". The error_code overloads keep file system errors from throwing: a
// missing folder gives an empty list, and an error during the walk ends it with what was found so
// far.
std::vector<std::string> JsonFiles(const fs::path& root, const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(root / folder, ec)) return out;
    for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            out.push_back(it->path().lexically_relative(root).generic_string());
    }
    // Directory order differs between systems; sorting makes the files come in the same order
    // everywhere.
    std::sort(out.begin(), out.end());
    return out;
}

// The document of a file; null when it does not parse (loading reports that).
json Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, a parse failure gives a discarded value, for which is_object()
    // is false; both callers test that before they look inside.
    return json::parse(text.str(), nullptr, false);
}

// A format may hold up to three conversions, all for doubles such as %g; arguments it does not use
// are ignored. The result is cut at 159 characters, so callers join names and paths to it as
// strings instead of formatting them.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// The asset paths every LevelController of every scene lists.
std::set<std::string> ListedLevels(const fs::path& root) {
    std::set<std::string> listed;
    // Objects still to visit, as pointers into doc, so nested children need no recursion. They are
    // good for one turn of the file loop, since doc is destroyed at its end.
    std::vector<const json*> stack;
    for (const std::string& file : JsonFiles(root, "scenes")) {
        const json doc = Read(root / file);
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) continue;
        stack.clear();
        for (const json& o : doc["objects"])
            stack.push_back(&o);
        while (!stack.empty()) {
            const json& o = *stack.back();
            stack.pop_back();
            if (!o.is_object()) continue;
            // Children are pushed before the components are looked at, because an object without
            // components skips the rest of the turn and may still have a LevelController below it.
            if (const auto children = o.find("children");
                children != o.end() && children->is_array()) {
                for (const json& c : *children)
                    stack.push_back(&c);
            }
            const auto components = o.find("components");
            if (components == o.end() || !components->is_array()) continue;
            for (const json& c : *components) {
                // A component without a type compares as null, which equals no string, so it is
                // skipped like one of another type.
                if (!c.is_object() || c.value("type", json()) != "LevelController") continue;
                const json fields = c.value("fields", json::object());
                if (!fields.is_object() || !fields.contains("levels") ||
                    !fields["levels"].is_array())
                    continue;
                for (const json& level : fields["levels"]) {
                    if (level.is_object() && level.contains("asset") && level["asset"].is_string())
                        listed.insert(level["asset"].get<std::string>());
                }
            }
        }
    }
    return listed;
}

// The JSON pointer of every object of a loaded template: its own, or for the inside of a
// template instance the instance's (the instance's own children follow the template's).
void MapPointers(const json& node, const GameObject& go, const std::string& pointer,
                 std::map<const GameObject*, std::string>& out) {
    out[&go] = pointer;
    const json* children = nullptr;
    if (node.is_object() && node.contains("children") && node["children"].is_array())
        children = &node["children"];
    const std::size_t count = go.transform().childCount();
    // Capped at the real number of children, so count - own below cannot wrap around.
    const std::size_t own = children != nullptr ? std::min(children->size(), count) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const GameObject& child = go.transform().GetChild(i).gameObject();
        // The node's own children are the last ones of the object. With 5 children of which the
        // node lists 2, indices 0 to 2 came from the template and keep the instance's pointer,
        // while 3 and 4 map to /children/0 and /children/1.
        if (i + own >= count) {
            const std::size_t j = i - (count - own);
            MapPointers((*children)[j], child, JsonPointerAppend(pointer + "/children", j), out);
        } else {
            // A null node lists no children, so everything further down inherits this pointer too.
            MapPointers(json(), child, pointer, out);
        }
    }
}

// Appends go and then what lies below it, parents before children.
void Descendants(const GameObject& go, std::vector<const GameObject*>& out) {
    out.push_back(&go);
    for (std::size_t i = 0; i < go.transform().childCount(); ++i)
        Descendants(go.transform().GetChild(i).gameObject(), out);
}

// The path of an object below the level's root, for messages.
std::string PathOf(const GameObject& go, const GameObject& root) {
    // The walk upwards stops at root without adding its name, so the path of root itself is empty.
    std::string path;
    for (const engine::Transform* t = &go.transform(); t != nullptr && &t->gameObject() != &root;
         t = t->parent()) {
        path = path.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + path;
    }
    return path;
}

// An axis-aligned rectangle in x and y; with min equal to max it stands for a single point.
struct Box {
    Vector2 min, max;
};

// Each axis gives the gap to the nearer side, or 0 between the sides, so a point inside is at
// distance 0. From the box (0, 0) to (2, 1), the point (5, 5) has gaps 3 and 4 and so distance 5.
float Distance(Vector2 p, const Box& b) {
    const float dx = std::max({b.min.x - p.x, 0.0f, p.x - b.max.x});
    const float dy = std::max({b.min.y - p.y, 0.0f, p.y - b.max.y});
    return std::sqrt(dx * dx + dy * dy);
}

// The least distance from a segment to a box, to a few centimetres.
float Distance(Vector2 a, Vector2 b, const Box& box) {
    const float length = (b - a).Magnitude();
    // Samples lie about 2 cm apart: 3 m take some 150 steps. The lower limit keeps the division
    // valid for a segment without length, as a circle's hole has, and the upper one bounds the
    // work, so the spacing grows beyond about 82 m.
    const int steps = std::clamp(static_cast<int>(length / 0.02f), 1, 4096);
    float best = Distance(a, box);
    for (int i = 1; i <= steps; ++i)
        best = std::min(best, Distance(Vector2::Lerp(a, b, static_cast<float>(i) / steps), box));
    return best;
}

Vector2 XY(Vector3 v) {
    return {v.x, v.y};
}

// What a hazard covers in x, y: its colliders' boxes; without any, the line through its direct
// parts (an arc's beam runs between the posts at its two ends), or its position.
std::vector<Box> Footprint(const GameObject& go) {
    // Starts inside out, so the first point sets both corners. When no collider is found, min
    // stays above max, which the test after the loop relies on.
    Box box{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    const auto grow = [&](Vector3 p) {
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
    };
    std::vector<const GameObject*> all;
    Descendants(go, all);
    for (const GameObject* g : all) {
        const engine::Transform& t = g->transform();
        for (const auto* c : g->GetComponents<engine::BoxCollider>()) {
            // All eight corners are transformed, since in a turned box any of them can be
            // outermost in x or y. Colliders of the whole subtree grow the one box, so gaps
            // between them count as covered.
            for (int corner = 0; corner < 8; ++corner) {
                const Vector3 half = c->size * 0.5f;
                grow(t.TransformPoint(c->center + Vector3((corner & 1) ? half.x : -half.x,
                                                          (corner & 2) ? half.y : -half.y,
                                                          (corner & 4) ? half.z : -half.z)));
            }
        }
        for (const auto* c : g->GetComponents<engine::SphereCollider>()) {
            const Vector3 s = t.lossyScale();
            // The largest scale axis sets the radius: 0.5 under a scale of (1, -3, 2) becomes 1.5.
            const float r = c->radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
            const Vector3 centre = t.TransformPoint(c->center);
            grow(centre - Vector3(r, r, 0));
            grow(centre + Vector3(r, r, 0));
        }
    }
    if (box.min.x <= box.max.x) return {box};
    const engine::Transform& t = go.transform();
    std::vector<Vector2> parts;
    for (std::size_t i = 0; i < t.childCount(); ++i)
        parts.push_back(XY(t.GetChild(i).position()));
    if (parts.empty()) parts.push_back(XY(t.position()));
    // A row of points about 5 cm apart, not one box, since the box around a slanting line would
    // also cover the corners beside it. The line joins the direct children in their order; with
    // one child or none it is a single point.
    std::vector<Box> line{{parts.front(), parts.front()}};
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const int steps =
            std::clamp(static_cast<int>((parts[i] - parts[i - 1]).Magnitude() / 0.05f), 1, 4096);
        for (int k = 1; k <= steps; ++k) {
            const Vector2 p = Vector2::Lerp(parts[i - 1], parts[i], static_cast<float>(k) / steps);
            line.push_back({p, p});
        }
    }
    return line;
}

// Looks at go's own components alone, so a hazard nested in another is checked by itself as well
// as within the outer one's footprint.
bool IsHazard(const GameObject& go) {
    return go.GetComponent<game::HurdleDeath>() != nullptr ||
           go.GetComponent<game::Bomb>() != nullptr ||
           go.GetComponent<game::BeeController3D>() != nullptr ||
           go.GetComponent<game::FanController>() != nullptr ||
           go.GetComponent<game::TunnelEntrance>() != nullptr;
}

// The x, y rectangle a sand plane covers.
bool SandRectangle(const game::PlaneDeformer& plane, Box& out) {
    const GameObject& go = plane.gameObject();
    // The plane's extent in its own space, where it lies flat in x and z. The size of a
    // SandSurface is preferred to the bounds of the mesh.
    Vector3 lo, hi;
    if (const auto* surface = go.GetComponent<game::SandSurface>(); surface != nullptr) {
        lo = Vector3(-surface->size.x / 2, 0, -surface->size.y / 2);
        hi = Vector3(surface->size.x / 2, 0, surface->size.y / 2);
    } else if (const auto* filter = go.GetComponent<engine::MeshFilter>();
               filter != nullptr && filter->sharedMesh() != nullptr) {
        lo = filter->sharedMesh()->bounds().min();
        hi = filter->sharedMesh()->bounds().max();
    } else {
        return false;
    }
    out = Box{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    // The corners go through the transform, so a plane stood upright covers x and y. One that is
    // also turned about z gets the rectangle around it, which is larger than the plane.
    for (int corner = 0; corner < 4; ++corner) {
        const Vector3 p = go.transform().TransformPoint(
            Vector3((corner & 1) ? hi.x : lo.x, 0, (corner & 2) ? hi.z : lo.z));
        out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y)};
        out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y)};
    }
    return true;
}

// A start hole: the points within radius of the segment from a to b, where a circle has a equal to
// b. Errors about the hole are reported at pointer, the JSON entry that digs it.
struct Hole {
    Vector2 a, b;
    float radius;
    std::string pointer;
    // The objects the shape is drawn through; null for the holes under listed characters.
    const engine::Transform* from = nullptr;
    const engine::Transform* to = nullptr;
};

// Whether t is the hazard's own transform or one below it.
bool Within(const engine::Transform* t, const GameObject& hazard) {
    // A null t falls straight through to false, so a hole under a listed character never counts as
    // the hazard's own.
    for (; t != nullptr; t = t->parent()) {
        if (t == &hazard.transform()) return true;
    }
    return false;
}

// Runs the checks on one loaded template. It keeps references to the root and to the caller's
// error list, so both must outlive it; the document is read in the constructor alone.
class LevelLinter {
public:
    LevelLinter(std::string file, const json& doc, const GameObject& root,
                std::vector<ContentError>& errors)
        : file_(std::move(file)), root_(root), errors_(errors) {
        MapPointers(doc, root, "", pointers_);
        Descendants(root, all_);
        // Finds the place of the Level among the root's components, so errors about its fields can
        // point there, as in /components/2/fields.
        if (const auto components = doc.find("components");
            components != doc.end() && components->is_array()) {
            for (std::size_t i = 0; i < components->size(); ++i) {
                if ((*components)[i].value("type", json()) == "Level")
                    levelFields_ = "/components/" + std::to_string(i) + "/fields";
            }
        }
        level_ = root.GetComponent<game::Level>();
        // Reads levelFields_ and level_, so it has to come after both are set.
        CollectHoles();
    }

    void Run() {
        Bodies();
        HolesOverHazards();
        Buried();
    }

private:
    // pointers_ and all_ both cover the whole tree from the root down, so the lookup finds an
    // entry for each object the checks pass in.
    void Fail(const GameObject& go, const std::string& message) {
        errors_.push_back({file_, pointers_[&go], message});
    }
    // Measured from the root, so a level placed away from z 0 gives the same depths.
    float Depth(const GameObject& go) const {
        return go.transform().position().z - root_.transform().position().z;
    }

    void Bodies() {
        // The bodies inside one template instance share its pointer: the first names them all.
        std::set<std::string> offDepth, free;
        for (const GameObject* go : all_) {
            const auto* body = go->GetComponent<engine::Rigidbody>();
            if (body == nullptr) continue;
            const std::string name = "\"" + PathOf(*go, root_) + "\"";
            const float z = Depth(*go);
            // The insert stands last in the condition, so a pointer is marked as reported only
            // when a body really is off depth. Separate sets let the same body get both messages.
            if (std::fabs(z - kPlayDepth) > kDepthTolerance &&
                offDepth.insert(pointers_[go]).second) {
                Fail(*go, "the body " + name +
                              Format(" is at z = %g, off the play depth %g behind the level's "
                                     "origin",
                                     z, kPlayDepth));
            }
            // Kinematic bodies are exempt, since forces do not move them; their depth is still
            // checked above.
            if (!body->isKinematic && !engine::HasFlags(body->constraints, kPlayAxes) &&
                free.insert(pointers_[go]).second) {
                Fail(*go,
                     "the body " + name +
                         Format(" may leave the play depth: constraints %g, expected "
                                "position z and rotation x and y frozen (%g)",
                                static_cast<int>(body->constraints), static_cast<int>(kPlayAxes)));
            }
        }
    }

    // Turns the start shapes and the listed characters into holes_, which HolesOverHazards and
    // Buried both read. A shape that is neither a circle nor a line adds nothing.
    void CollectHoles() {
        if (level_ == nullptr) return;
        for (std::size_t i = 0; i < level_->holesTomake.size(); ++i) {
            const game::ShapeData& shape = level_->holesTomake[i];
            const std::string pointer = levelFields_ + "/holesTomake/" + std::to_string(i);
            const auto& points = shape.pointsInfo;
            if (shape.shapeType == game::ShapeType::Circle) {
                // Each point of a circle shape digs a hole of its own; a point that refers to
                // nothing is passed over.
                for (const auto& p : points) {
                    if (const engine::Transform* t = p.get(); t != nullptr)
                        holes_.push_back({XY(t->position()), XY(t->position()), shape.radiusOfShape,
                                          pointer, t, t});
                }
            } else if (shape.shapeType == game::ShapeType::Line) {
                // Neighbouring points make one hole each pair, so three points give two. Comparing
                // j + 1 instead of subtracting from size() keeps an empty list from wrapping
                // around. A missing point drops the pieces on both its sides.
                for (std::size_t j = 0; j + 1 < points.size(); ++j) {
                    const engine::Transform* a = points[j].get();
                    const engine::Transform* b = points[j + 1].get();
                    if (a != nullptr && b != nullptr)
                        holes_.push_back({XY(a->position()), XY(b->position()), shape.radiusOfShape,
                                          pointer, a, b});
                }
            }
        }
        // field is the JSON name of the list, so the pointer names the entry itself, for example
        // /components/0/fields/playerBalls/1.
        const auto listed = [&](const std::vector<engine::Ref<GameObject>>& list,
                                const char* field) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (const GameObject* go = list[i].get(); go != nullptr)
                    holes_.push_back({XY(go->transform().position()),
                                      XY(go->transform().position()), kBallHoleRadius,
                                      levelFields_ + "/" + field + "/" + std::to_string(i)});
            }
        };
        listed(level_->playerBalls, "playerBalls");
        listed(level_->pinkBallEnemies, "pinkBallEnemies");
    }

    void HolesOverHazards() {
        for (const GameObject* go : all_) {
            if (!IsHazard(*go)) continue;
            const std::vector<Box> boxes = Footprint(*go);
            for (const Hole& h : holes_) {
                // The hole has to come closer than its radius to at least one box; one that ends
                // exactly at the edge passes.
                if (std::none_of(boxes.begin(), boxes.end(), [&](const Box& box) {
                        return Distance(h.a, h.b, box) < h.radius;
                    }))
                    continue;
                // A pocket drawn through the hazard's own points shows it; it is meant.
                if (Within(h.from, *go) && Within(h.to, *go)) continue;
                // Reported at the hole's entry, with the hazard named in the text. A line of
                // several pieces can give one error for each piece that reaches the hazard.
                errors_.push_back({file_, h.pointer,
                                   Format("the start hole of radius %g at (%g, ", h.radius, h.a.x) +
                                       Format("%g) reaches the hazard \"", h.a.y) +
                                       PathOf(*go, root_) + "\" (" + pointers_[go] + ")"});
            }
        }
    }

    void Buried() {
        std::vector<Box> sand;
        // A plane whose size cannot be found adds no rectangle, so nothing counts as buried under
        // it.
        for (const GameObject* go : all_) {
            Box box;
            if (const auto* plane = go->GetComponent<game::PlaneDeformer>();
                plane != nullptr && SandRectangle(*plane, box))
                sand.push_back(box);
        }
        for (const GameObject* go : all_) {
            if (go->GetComponent<game::PlayerBall>() == nullptr &&
                go->GetComponent<game::Eatable>() == nullptr)
                continue;
            const Vector2 p = XY(go->transform().position());
            // Depth is not compared here, and the edges of a rectangle count as under the sand.
            const bool under = std::any_of(sand.begin(), sand.end(), [&](const Box& b) {
                return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y;
            });
            if (!under) continue;
            const Box at{p, p};
            // Any hole will do, not just the character's own, but the centre must lie nearer than
            // the radius: at radius 1.5, a ball 1 away is uncovered and one 1.5 away is not. A
            // listed character is at distance 0 from its own hole and so passes.
            const bool uncovered = std::any_of(holes_.begin(), holes_.end(), [&](const Hole& h) {
                return Distance(h.a, h.b, at) < h.radius;
            });
            if (uncovered) continue;
            Fail(*go, "\"" + PathOf(*go, root_) +
                          Format("\" lies under the sand at (%g, %g) and no start hole "
                                 "uncovers it: list it in playerBalls or pinkBallEnemies, or "
                                 "dig a start shape there",
                                 p.x, p.y));
        }
    }

    std::string file_;
    const GameObject& root_;
    std::vector<ContentError>& errors_;
    std::map<const GameObject*, std::string> pointers_;
    std::vector<const GameObject*> all_;
    // Keeps this default when the document's component list has no entry of type "Level".
    std::string levelFields_ = "/components/0/fields";
    // Null when the root has no Level, which leaves holes_ empty; LintLevels hands over no such
    // root.
    const game::Level* level_ = nullptr;
    std::vector<Hole> holes_;
};

}  // namespace

std::vector<ContentError> LintLevels(const std::string& rootText) {
    const fs::path root(rootText);
    std::vector<ContentError> errors;
    std::vector<ContentError> loadErrors;  // reported by loading already
    const std::set<std::string> listed = ListedLevels(root);
    engine::AssetCache cache;
    engine::ContentLoader loader(root, cache, loadErrors);
    for (const std::string& file : JsonFiles(root, "templates")) {
        // Drops the 5 characters of ".json", which JsonFiles guarantees are there:
        // "templates/a.json" becomes "templates/a", the form looked up among the scenes' asset
        // entries.
        const std::string asset = file.substr(0, file.size() - 5);
        // Comparing the count before and after shows whether this very load added errors; those of
        // earlier templates do not matter.
        const std::size_t before = loadErrors.size();
        const auto* go = dynamic_cast<const GameObject*>(loader.LoadAsset(asset));
        if (go == nullptr || loadErrors.size() != before) continue;
        if (go->GetComponent<game::Level>() == nullptr) continue;
        const json doc = Read(root / file);
        if (!doc.is_object()) continue;
        // An unlisted level is reported with an empty pointer, which means the whole document, and
        // still goes through the other checks.
        if (listed.count(asset) == 0) {
            errors.push_back({file, "",
                              "a level template that no LevelController of scenes/ lists: it "
                              "can never be played"});
        }
        LevelLinter(file, doc, *go, errors).Run();
    }
    // Errors arrive template by template and check by check; sorting puts them in ContentError's
    // own order.
    std::sort(errors.begin(), errors.end());
    return errors;
}

}  // namespace app
